// The steps of Build after the distance transform: automatic and manual
// holes, the painted-area index, the lattice bookkeeping and pillars. Private
// to the hollow component; in a header so the tests can reach the pieces.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <vector>

#include "hollow/hollow.h"
#include "mesh/mesh.h"

namespace hollow::detail {

// Index of the painted triangles of a mesh in cubic cells of 4 mm.
struct PaintGrid {
  const mesh::Mesh* m = nullptr;
  float cell = 4;
  Vec lo;  // lower corner of the mesh's box
  std::map<std::array<int32_t, 3>, std::vector<uint32_t>> idx;
  std::array<int32_t, 3> kmin{}, kmax{};  // range of the keys in idx

  // Some painted triangle lies within r of p.
  bool near(float r, Vec p) const;
};

// The index of the painted triangles, or none when no triangle is painted.
std::optional<PaintGrid> newPaintGrid(const mesh::Mesh& m, std::span<const uint8_t> mask);
// The point of triangle (a, b, c) closest to p.
Vec closest(Vec p, Vec a, Vec b, Vec c);

// What a bore is for, which decides the directions it may take.
enum class BoreKind {
  Drain,       // downwards and sideways, up to a little upwards
  LevelDrain,  // a drain from the cavity's floor that never rises
  Vent,        // upwards and sideways, up to a little downwards
  LevelVent,   // a vent from the cavity's roof that never falls
};

// Unit directions to bore along, most vertical first.
const std::vector<Vec>& directions(BoreKind kind);

// Voxel look-ups of a point: inside the model (cavity included), and the
// label of its voxel; false and 0 outside the grid.
bool solidAt(const Result& r, std::span<const uint8_t> inside, Vec p);
int32_t labelAt(const Result& r, std::span<const int32_t> labels, Vec p);

// Start points of a cavity's drain or vent: the anchor voxel (bottom or top),
// then the extreme voxels in x and y of the layers within depth of it.
std::vector<Vec> candidates(const Result& r, std::span<const int32_t> members,
                            std::pair<int32_t, int32_t> ends, bool drain, int depth);

// The shortest bore from p out of the model that opens high enough and, when
// paint is given, keeps R + 1 mm away from painted triangles.
std::optional<Hole> drill1(const Result& r, std::span<const uint8_t> inside, BoreKind kind,
                           const PaintGrid* paint, float R, Vec p, const Options& opt);
// drill1 avoiding paint, else through it (marked Painted).
std::optional<Hole> drill(const Result& r, std::span<const uint8_t> inside, BoreKind kind,
                          const PaintGrid* paint, float R, Vec p, const Options& opt);
// The best hole over the candidate points.
std::optional<Hole> drillBest(const Result& r, std::span<const uint8_t> inside,
                              std::span<const Vec> points, BoreKind kind, const PaintGrid* paint,
                              float R, const Options& opt);
// The hole of Drills[i].
Hole place(const Result& r, std::span<const int32_t> labels, int i, const Drill& d,
           const Options& opt);

// Builds the painted-area index on first need.
struct PaintState {
  bool tried = false;
  std::optional<PaintGrid> grid;
};

// Appends the automatic holes of cavity i (members in pop order, volume V mL).
void autoHoles(Result& r, std::span<const uint8_t> inside, std::span<const int32_t> members,
               std::pair<int32_t, int32_t> ends, int i, double V, const mesh::Mesh& m,
               const Options& opt, PaintState& paint);

// Lattice pitch, bar and volume bookkeeping (when LatticeMM > 0).
void applyLattice(Result& r, const Options& opt);
// Pillars under solid regions that start over a cavity.
void pillars(Result& r, std::span<const uint8_t> inside, std::span<int32_t> labels);
// Carves one pillar of radius rad voxels under (x, y) from layer top down.
void column(Result& r, std::span<int32_t> labels, int x, int y, int top, int rad);

}  // namespace hollow::detail
