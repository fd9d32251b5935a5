// Hollowing: describes the inside of a solid model on a voxel grid so that
// the slicer prints only a shell of the chosen wall thickness, with drain and
// vent holes, an optional inner lattice and pillars under inner overhangs.
// No new mesh is built. Used by the preparation pipeline (slicing clip,
// support queries), projects (drills, removed holes) and the workspace.
//
// Glossary:
//   inside voxel  a voxel whose centre lies inside the model
//   core          inside voxels deeper than the wall (plus half a voxel)
//   cavity        a six-connected component of the core that is kept hollow;
//                 smaller ones are filled solid
//   hole          a capsule (cylinder with a ball at each end) cut out of
//                 every layer: automatic drains (bottom) and vents (top), and
//                 hand-placed drills
//   lattice       square bars along x, y and z anchored at the grid origin,
//                 left solid inside cavities
//   pillar        a vertical column of solid voxels carved from a cavity under
//                 a solid part that would otherwise start in mid-air
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

#include "core/result.h"
#include "mesh/mesh.h"
#include "slicer/slicer.h"

namespace hollow {

using mesh::Vec;

// A hand-placed hole.
struct Drill {
  Vec P;        // picked point on the model surface, mesh coordinates
  Vec N;        // outward surface normal there (any length); the bore goes against it
  float D = 0;  // diameter, mm; 0 or less means Options::HoleMM
};

// An automatic hole the user removed: the drain or vent of cavity Cav (index
// in Result::Cavities, valid while the cavities stay the same).
struct Auto {
  int Cav = 0;
  bool Drain = false;
};

// The hollowing request. The field defaults are the program's defaults.
struct Options {
  float WallMM = 1.5f;        // wall thickness, mm
  float HoleMM = 3;           // hole diameter, mm; <= 0: no automatic holes
  bool HoleAuto = false;      // automatic holes sized from the cavity volume
  double MinCavity = 0.5;     // mL; smaller cavities are filled solid
  int MaxVoxels = 30000000;   // voxel budget; below 1,000,000 counts as 1,000,000
  float GroundMM = 0;         // no automatic hole opens below this height, mm
  bool NoAuto = false;        // no automatic holes at all
  float LatticeMM = 0;        // lattice cell pitch, mm; <= 0: no lattice
  float StrutMM = 0;          // lattice bar thickness, mm; <= 0 means 1.2
  std::vector<Drill> Drills;  // manual holes in placing order
  std::vector<Auto> Skip;     // automatic holes the user removed
  bool NoPillars = false;     // build no pillars
  std::vector<uint8_t> Mask;  // paint value per triangle; non-zero = painted
};

// The default options (the same as a default-constructed Options).
Options DefaultHollow();

// The wall thicknesses a user may ask for: thinner walls break when the part
// is washed and cured, thicker ones save next to no resin.
inline constexpr double kMinWallMM = 0.8;
inline constexpr double kMaxWallMM = 10;

// One kept cavity. Coordinates are those of the mesh given to Build.
struct Cavity {
  double VolumeML = 0;   // voxel count x Voxel³ / 1000, less pillar voxels
  double LatticeML = 0;  // resin the lattice adds inside it, mL
  Vec Low;               // centre of the bottom voxel (nearest the lowest layer's centroid)
  Vec High;              // the same on its highest layer
  Vec Min, Max;          // box of its voxels
};

// One drilled hole: a capsule from A to B of radius R.
struct Hole {
  Vec A;                 // inner end of the bore
  Vec B;                 // outer end, 1 mm beyond the surface
  float R = 0;           // radius, mm
  bool Drain = false;    // automatic drain (false: vent or manual)
  int Drill = 0;         // 0 automatic; i + 1 for Options::Drills[i]
  bool Blind = false;    // manual hole that reaches no cavity
  int Cav = -1;          // index of the cavity it opens; -1 for none
  bool Painted = false;  // automatic hole that could only pass a painted area
  float Bore = 0;        // automatic: distance from A to where the bore leaves the model

  // The x ranges [x0, x1] (mm) where the row at height y, layer height z
  // crosses the capsule: at most three, possibly overlapping.
  std::vector<std::array<float, 2>> intervals(float y, float z) const;
};

// A half-open range [x0, x1) of cavity voxel columns of one grid row.
struct run {
  int32_t x0 = 0, x1 = 0;
};

// One layer of the core as a mask (CoreSlice).
struct CoreLayer {
  std::vector<uint8_t> Mask;  // nx*ny bytes, row after row; 255 core, 0 elsewhere
  int NX = 0, NY = 0;
  std::array<float, 2> Origin{};  // grid origin x, y, mm
  float Voxel = 0;                // voxel edge, mm
};

// The hollowing of one model; read-only once built, safe to query from many
// threads. Hold it by shared_ptr: the slicing clip keeps it alive.
struct Result : std::enable_shared_from_this<Result> {
  float Voxel = 0;               // voxel edge, mm
  std::vector<Cavity> Cavities;  // kept cavities in scan order (lowest first)
  int Filled = 0;                // cavities filled for holding less than MinCavity
  std::vector<Hole> Holes;       // automatic (per cavity, drain then vent), then manual
  double SavedML = 0;            // resin saved, mL (lattice and pillars deducted)
  int Pillars = 0;               // pillars built

  Vec origin;                          // lower corner of the grid, mm
  int nx = 0, ny = 0, nz = 0;          // grid size, voxels
  std::vector<std::vector<run>> runs;  // cavity runs per row y + ny*z
  std::map<int32_t, int> cavOf;        // component label -> index in Cavities
  float lat = 0, strut = 0;            // lattice pitch and bar in use (0: none)

  // Centre of the voxel with linear index idx.
  Vec center(int64_t idx) const;
  // Box (Min, Max) of a list of voxel indices.
  std::pair<Vec, Vec> box(std::span<const int32_t> members) const;

  // Lattice: coordinate c of axis a (0 x, 1 y, 2 z) lies in a bar band.
  bool band(int axis, float c) const;
  // The point lies in a bar (in the bands of at least two axes).
  bool inStrut(Vec p) const;
  // The horizontal distance from p to the nearest vertical bar axis is below r.
  bool strutNear(float r, Vec p) const;

  // Indices of the cavities no hole opens, increasing. A hole of no positive
  // radius cuts nothing and opens nothing.
  std::vector<int> Sealed() const;

  // The slicer clip that removes the cavities (minus lattice bars) and every
  // hole from the rows of a mesh sliced in this result's frame; empty when
  // there are neither cavities nor holes. It keeps the result alive.
  slicer::Clip Clip(const slicer::Raster& raster) const;
  // The point lies in a cavity and not in a lattice bar.
  bool InCavity(Vec p) const;
  // Height of the cavity floor (or lattice bar top) under p; -inf when p is
  // not in a cavity.
  float FloorBelow(Vec p) const;
  // Support points under flat cavity roofs, at least d mm apart, lowest first.
  std::vector<Vec> CeilingPoints(float d) const;
  // The core layer at height z; zero values when there is none.
  CoreLayer CoreSlice(float z) const;
};

// Wall-clock seconds of the stages of one Build, for benchmarks.
struct Stages {
  double Voxelise = 0, Distance = 0, Label = 0, Holes = 0, Lattice = 0, Runs = 0;
};

// Hollows a model (millimetres, plate coordinates). Fails only on
// cancellation, a slicing or decoding error, an invalid wall thickness,
// non-finite coordinates or a grid beyond 2^31 - 1 cells (or memory).
core::Result<std::shared_ptr<const Result>> Build(std::stop_token stop, const mesh::Mesh& m,
                                                  const Options& opt, Stages* stages = nullptr);

// Removes pixel columns [a, b) from spans (a new list; the input is kept).
std::vector<slicer::Span> subtract(const std::vector<slicer::Span>& spans, int32_t a, int32_t b);
// The first pixel column whose centre lies at or beyond x: ceil(x/size - 0.5),
// clamped to the int32 range (NaN gives 0).
int32_t pix(double x, double size);

}  // namespace hollow
