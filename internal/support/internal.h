// The pieces of support generation shared by its source files and tests:
// the triangle grid and point hash of the spatial queries, the island starts,
// the candidate points, column placement, the column and brace solids and the
// base. Nothing here is used outside the component.
#pragma once

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <span>
#include <unordered_map>
#include <vector>

#include "mesh/mesh.h"
#include "support/support.h"

namespace support {

// Generate on `workers` threads (0: one per logical processor); the result
// does not depend on the count.
Result generate(const mesh::Mesh& m, const Options& options, Stages* stages, int workers);

inline constexpr float kInf = std::numeric_limits<float>::infinity();

// Clamps a cell coordinate (any float, NaN included) to 0..n-1 and truncates.
inline int clampCell(float f, int n) {
  if (!(f >= 0)) return 0;
  if (f >= static_cast<float>(n - 1)) return n - 1;
  return static_cast<int>(f);
}

// Möller–Trumbore: the ray o + t·d against triangle (t0, t1, t2), both faces.
bool rayTri(Vec o, Vec d, Vec t0, Vec t1, Vec t2, float& t);

// The triangles of a mesh bucketed by their XY footprint. Read-only after
// construction, so many threads may query it at once.
struct grid {
  const mesh::Mesh* m = nullptr;
  float lo[2] = {0, 0};
  float cell = 2;
  int nx = 1, ny = 1;
  // Cell k (ix + iy * nx) holds ids[first[k] .. first[k + 1]), the triangles
  // whose XY box touches it in ascending order.
  std::vector<size_t> first{0, 0};
  std::vector<uint32_t> ids;

  // The triangles of cell k in ascending order.
  std::span<const uint32_t> in(size_t k) const {
    return {ids.data() + first[k], first[k + 1] - first[k]};
  }

  // Highest surface straight below (x, y) more than 0.001 mm below z; -inf.
  float zAt(float x, float y, float z) const;
  // Lowest surface straight above (x, y) strictly above z; +inf.
  float zAbove(float x, float y, float z) const;
  // The surface zAt finds faces up (material below it): something to stand
  // on. Below the underside of a shell that overlaps another, the highest
  // surface below a point inside the model faces down, and a foot there
  // would stick out under the model.
  bool restsOn(float x, float y, float z) const;
  // Centre height and the highest of centre and 24 ring samples of radius r.
  bool below(float r, float x, float y, float z, float& centre, float& top) const;
  // Nothing of the model under the disc of radius r.
  bool clearDown(float r, float x, float y, float z) const;
  // The open segment a→b crosses a triangle.
  bool hitBetween(Vec a, Vec b) const;
  // A tube of radius r from a to b is free of the model.
  bool clearPath(float r, Vec a, Vec b) const;

 private:
  // The one cell (x, y) falls in, or -1 when it lies off the grid.
  int cellOf(float x, float y) const;
};

// Builds the grid on `workers` threads (0: one per logical processor; the
// grid does not depend on the count); a grid of absurd size doubles its cell
// until it holds at most 4 million cells (the queries' answers do not depend
// on the cell).
grid newGrid(const mesh::Mesh& m, float cell, int workers = 0);

// Support points near a position, while candidates are chosen.
struct hash {
  explicit hash(float cell) : cell(cell) {}
  float cell;

  void add(int32_t i, Vec p);
  // Some point lies closer than r to p.
  bool near(float r, Vec p) const;
  // The point closest to p of those closer than r (the first added of a
  // cell, the lowest cell in z, y, x order on a tie), or -1.
  int32_t nearest(float r, Vec p) const;
  // The distance from p to the closest point other than `self` when it is
  // below r, else r.
  float clearance(int32_t self, float r, Vec p) const;

  struct key {
    int32_t x, y, z;
    bool operator==(const key&) const = default;
  };
  struct keyHash {
    size_t operator()(const key& k) const {
      uint64_t h = uint64_t(uint32_t(k.x)) * 0x9E3779B97F4A7C15ull;
      h ^= uint64_t(uint32_t(k.y)) * 0xC2B2AE3D27D4EB4Full + (h >> 29);
      h ^= uint64_t(uint32_t(k.z)) * 0x165667B19E3779F9ull + (h >> 31);
      return size_t(h);
    }
  };
  std::unordered_map<key, std::vector<int32_t>, keyHash> cells;
  std::vector<Vec> pos;

 private:
  int32_t keyAt(double v) const;
  key keyOf(Vec p) const;
  // Calls visit(i, position) for the points of the cells within
  // ceil(r / cell) of p's (at most 64) that a point closer than r can lie
  // in, cell by cell in z, y, x order, until visit returns true.
  template <class F>
  void each(float r, Vec p, F&& visit) const;
};

// The 128-bit PCG generator with the DXSM output the point sampler draws from.
struct pcg {
  unsigned __int128 state = (static_cast<unsigned __int128>(1) << 64) | 2;
  uint64_t next();
  // A uniform float in [0, 1) from the next output.
  float uniform();
};

// The lit runs [x0, x1) of one layer in row-major order, with the index of
// the first run of each row (rowStart[H] = the run count).
struct span {
  int32_t y = 0, x0 = 0, x1 = 0;
};
struct layerRuns {
  std::vector<span> runs;
  std::vector<int32_t> rowStart;
  void read(int H);  // fills rowStart from runs
};

// The island starts of one layer of a W x H raster with origin (ox, oy)
// against the layer before it, from runs; and the same by labelling the
// decoded images pixel by pixel (the reference the runs must match).
void startsFromRuns(int W, int H, float ox, float oy, const grid& g, float zi,
                    const layerRuns& prev, const layerRuns& cur, std::vector<Vec>& out);
void startsFromPixels(int W, int H, float ox, float oy, const grid& g, float zi,
                      const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur,
                      std::vector<Vec>& out);

// The island starts of a mesh (layer order, scan order within a layer).
// Layers are labelled in parallel on `workers` threads (0: one per logical
// processor); the result does not depend on the count.
std::vector<Vec> islandStarts(const grid& g, const mesh::Mesh& m, bool onPlate, float bottom,
                              int workers = 0);

// A face that hangs over: corners, unit normal, area and paint class.
struct face {
  Vec a, b, c, n;
  float area = 0;
  uint8_t mask = 0;
};

// Triangle i of m as a face with the paint class of `mask` (0 past its end).
face faceOf(const mesh::Mesh& m, const std::vector<uint8_t>& mask, uint32_t i);

// A vertex no higher than its neighbours whose normal points down.
struct lowVertex {
  uint32_t v = 0;
  Vec n;             // unit vertex normal
  uint8_t mask = 0;  // highest paint class of its triangles
};

// What the candidate points need of the triangles of a mesh.
struct faceData {
  std::vector<uint32_t> faces;  // the overhanging triangles in ascending order
  std::vector<float> areas;     // their areas (faceOf's)
  double overArea = 0;          // their area, summed in that order
  std::vector<lowVertex> lows;  // the lowest vertices in ascending order
  // Without onPlate, the sloping underside: the triangles that face down
  // but less steeply than an overhang, in ascending order, and their areas.
  std::vector<uint32_t> slopes;
  std::vector<float> slopeAreas;
};

// The face pass: the triangles (with a non-zero cross product) that hang
// over more steeply than cosOver (cosine of the angle from straight down;
// with onPlate, faces lying on the plate do not hang), without onPlate the
// other triangles that face down (the sloping underside), and the vertices no
// higher than any other corner of their triangles whose normal (the sum of
// those triangles' cross products in triangle order) points down at least
// 0.2, except on the plate (onPlate, within 0.05 of bottom). Runs on
// `workers` threads (0: one per logical processor) with the same result.
faceData faceScan(const mesh::Mesh& m, const std::vector<uint8_t>& mask, float cosOver,
                  bool onPlate, float bottom, int workers = 0);

// A copy of a mesh (sharing its storage) with its grid and lowest height.
struct meshGrid {
  mesh::Mesh m;
  grid g;  // over m
  float bottom = 0;
};

// What Result::Cache holds: the mesh with its grid, and the face pass.
struct MeshCache {
  std::shared_ptr<const meshGrid> mesh;
  // The face pass and the request it was made for.
  float cosOver = 0;
  bool onPlate = false;
  std::vector<uint8_t> mask;
  std::shared_ptr<const faceData> faces;
};

// The candidate support points of a request. Extra points that cannot be
// supported (inside a removed region or a drilled hole) go to `kept` as
// island drops; `extra` receives how many Extra points were added (they
// follow the hand-added points). The face pass (unless `faces` gives it),
// the island starts (without o.Starts) and the sampling run on `workers`
// threads (0: one per logical processor) with the same points.
std::vector<Point> candidates(const grid& g, const mesh::Mesh& m, float bottom, float cosOver,
                              float sp, const Options& o, double* islandSeconds = nullptr,
                              std::vector<Drop>* kept = nullptr, size_t* extra = nullptr,
                              int workers = 0, const faceData* faces = nullptr);

// The segment a→b comes closer than r to the axis of a drilled hole, plus
// that hole's radius.
bool crossesBore(const std::vector<Bore>& holes, Vec a, Vec b, float r);
// Why an island point at p cannot be supported (Removed, InHole), or false.
bool keptOutIsland(const Options& o, Vec p, DropReason& why);
// Moves a point that lies within margin of a drilled hole straight away from
// the hole's axis onto the model's underside beside it, as far as needed to
// clear every hole by margin; false (p unchanged) when there is no such
// place within a few steps.
bool moveOutOfHoles(const grid& g, const std::vector<Bore>& holes, Vec& p, float margin);

// The size class of a candidate from its area, kind and paint (before the
// raise of tall columns).
int sizeClass(const Point& p, float sp, int minSize);

// One placed support.
struct column {
  Point p;
  Size sz;
  Vec elbow;
  bool arm = false;
  Vec tip;
  bool pin = false;
  float rest = 0;
  Vec foot;
  float footR = 0;  // radius of the foot cone on the base; 0: BaseD / 2
};

struct placed {
  column c;
  DropReason why = NoWayDown;
  bool ok = false;
  bool within = false;  // the point lies inside the model (a face of a shell inside
                        // another): the printed layers hold it, it needs no support
};

// How far a contact tip reaches into the model, mm.
inline constexpr float kTipDepth = 0.2f;

// How far a contact beside a drilled hole keeps from the hole's wall, mm:
// the rim of a hole that opens on an underside hangs from its very edge, so
// the tip reaches over the rim to hold it.
inline constexpr float kRimMargin = 0.05f;

// The contact point of pt moved inward, up to a few steps of its tip's
// radius, until the part of its tip inside the model's layers lies under
// the model (at a bottom edge it would stand out past the side wall); the
// point itself when it already does or no such place is near.
Vec tipInside(const grid& g, const Point& pt, const Size& sz);

placed placeColumn(const grid& g, float base, float clear, const Point& pt, const Options& o);
std::vector<Vec> slideOffsets(float T);
std::vector<Vec> armEnds(float reach, Vec from, Vec n);
// Columns down to the cavity floor under cavity tops; tops from `islands`
// on are island points, which Avoid does not stop and which become drops
// when they cannot be supported.
void innerColumns(const std::vector<Vec>& tops, std::vector<column>& cols, std::vector<Drop>& drops,
                  const Options& o, size_t islands = SIZE_MAX);
// Places every point on `workers` threads (0: one per logical processor),
// record i for point i.
std::vector<placed> placeAll(const std::vector<Point>& pts, const grid& g, float base, float clear,
                             const Options& o, int workers = 0);

// Narrows the foot cones of the columns standing on the base (footR) where
// neighbours stand so close that their cones would meet: cones that meet
// all round a group of columns close a ring over the pad, a pocket that is
// sealed towards the plate and open upwards (a suction cup). A cone keeps at
// least the shaft's radius.
void fitFeet(std::vector<column>& cols);
// Appends the column's solids.
void build(const column& c, mesh::Mesh& m);
// Appends the braces between the given columns; the clearance tests run on
// `workers` threads (0: one per logical processor) with the same result.
void brace(const grid& g, mesh::Mesh& m, const std::vector<column>& cols, float base, float clear,
           int workers = 0);

using polygon = std::vector<mesh::XY>;
polygon convexHull(std::vector<mesh::XY> pts);
polygon inset(const polygon& poly, float d);
polygon clipRect(const polygon& poly, const std::array<float, 4>& rect);
void raft(mesh::Mesh& m, const std::vector<column>& cols, const Options& o, float thickness);
// Appends the pads and returns their volume; the gap and volume rasters are
// drawn on `workers` threads (0: one per logical processor) with the same
// result.
double pads(mesh::Mesh& m, const std::vector<column>& cols, const Options& o, float padD,
            float thickness, int workers = 0);

}  // namespace support
