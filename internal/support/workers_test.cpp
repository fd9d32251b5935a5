// Support generation gives the same result whatever the number of worker
// threads, and its parallel parts (the triangle grid, the face pass, the
// point hash's reduced search and the pad rasters) give exactly what the
// plain serial versions kept here give.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <map>
#include <numbers>
#include <numeric>
#include <random>
#include <set>

#include "core/parallel.h"
#include "mesh/models.h"
#include "support/internal.h"
#include "support/testmodels.h"

namespace support {
namespace {

using mesh::XY;

// 1, 3 and one worker per logical processor.
const int kWorkers[] = {1, 3, 0};

// Compares bits, not values: == would let -0 pass for 0 and would fail two identical NaNs. The
// tests ask for exactly the serial result, so no tolerance is allowed either.
bool same(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }
bool same(Vec a, Vec b) { return same(a.X, b.X) && same(a.Y, b.Y) && same(a.Z, b.Z); }

// Shifts the whole model by one offset so that its lowest vertex lies at height `to`. The offset
// is read once, before the loop starts moving vertices.
mesh::Mesh lifted(int64_t triangles, float to) {
  mesh::Mesh m = mesh::DenseModel(triangles);
  float lo = m.Bounds().Lo.Z;
  for (Vec& v : m.V.mut()) v.Z += to - lo;
  return m;
}

// The grid as a vector per cell, every triangle pushed in order.
struct refGrid {
  // Low corner of cell (0, 0) in X and Y. Cell (ix, iy) is stored at ix + iy * nx, and its list
  // keeps the triangle indices in ascending order.
  float lo[2] = {0, 0};
  float cell = 2;
  int nx = 1, ny = 1;
  std::vector<std::vector<uint32_t>> cells;
};

// Sizes the grid from the XY bounds of all vertices, then lists each triangle in every cell its XY
// bounding box touches, even where the triangle itself misses the cell. A mesh without vertices
// gets bounds of zero and so a single cell.
refGrid serialGrid(const mesh::Mesh& m, float cell) {
  refGrid g;
  float lo[2] = {0, 0}, hi[2] = {0, 0};
  if (!m.V.empty()) {
    lo[0] = hi[0] = m.V[0].X;
    lo[1] = hi[1] = m.V[0].Y;
    for (const Vec& v : m.V) {
      lo[0] = std::min(lo[0], v.X), hi[0] = std::max(hi[0], v.X);
      lo[1] = std::min(lo[1], v.Y), hi[1] = std::max(hi[1], v.Y);
    }
  }
  g.lo[0] = lo[0], g.lo[1] = lo[1];
  // Written as a negation so that a NaN cell size falls back to 2 as well, along with zero and
  // negative ones.
  if (!(cell > 0)) cell = 2;
  // Counts in double so that a huge extent over a small cell cannot overflow an int. The cell
  // doubles until the grid has at most 4 million cells: an extent of about 8996 by 6996 mm gives
  // some 15.7 million at 2 mm and 3.9 million at 4 mm, so 4 mm is kept.
  auto count = [&](float c, int axis) {
    double n = std::trunc((double(hi[axis]) - lo[axis]) / c) + 1;
    return std::isfinite(n) ? n : 1e18;
  };
  while (count(cell, 0) * count(cell, 1) > 4e6) cell *= 2;
  // Stored only after the doubling, because the cell counts and the triangle ranges below must use
  // the final size.
  g.cell = cell;
  g.nx = static_cast<int>(std::trunc((hi[0] - lo[0]) / cell)) + 1;
  g.ny = static_cast<int>(std::trunc((hi[1] - lo[1]) / cell)) + 1;
  g.cells.assign(size_t(g.nx) * size_t(g.ny), {});
  // The outer loop runs in triangle order, which is what leaves each cell's list ascending; the
  // grid test compares the lists element by element.
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [a, b, c] = m.Tri(i);
    float x0 = std::min({a.X, b.X, c.X}), x1 = std::max({a.X, b.X, c.X});
    float y0 = std::min({a.Y, b.Y, c.Y}), y1 = std::max({a.Y, b.Y, c.Y});
    int cx0 = clampCell((x0 - g.lo[0]) / cell, g.nx), cx1 = clampCell((x1 - g.lo[0]) / cell, g.nx);
    int cy0 = clampCell((y0 - g.lo[1]) / cell, g.ny), cy1 = clampCell((y1 - g.lo[1]) / cell, g.ny);
    for (int iy = cy0; iy <= cy1; ++iy)
      for (int ix = cx0; ix <= cx1; ++ix)
        g.cells[size_t(ix) + size_t(iy) * size_t(g.nx)].push_back(static_cast<uint32_t>(i));
  }
  return g;
}

// The face pass as one loop over the triangles in order, then the lowest
// vertices' filter.
struct refFaces {
  // Triangles that overhang. Those facing down less steeply go to `slopes`, which stays empty for
  // a model on the plate.
  std::vector<face> faces;
  double overArea = 0;
  std::vector<lowVertex> lows;
  std::vector<face> slopes;
};

// The first loop sorts the triangles and gathers a normal, the lowest neighbour and the highest
// paint class for each vertex. The second can only run after it, since a vertex is judged by all
// the triangles around it.
refFaces serialFaces(const mesh::Mesh& m, const std::vector<uint8_t>& mask, float cosOver,
                     bool onPlate, float bottom) {
  refFaces out;
  const size_t nv = m.V.size();
  std::vector<Vec> vn(nv);
  // Infinity means no neighbour seen yet. A vertex used by no triangle with area passes the height
  // check below, but its summed normal is zero, so the normal check drops it.
  std::vector<float> lowN(nv, kInf);
  std::vector<uint8_t> vc(nv, 0);
  for (size_t i = 0; i < m.T.size(); ++i) {
    const mesh::Triangle& t = m.T[i];
    Vec a = m.V[t[0]], b = m.V[t[1]], c = m.V[t[2]];
    Vec cross = mesh::TriCross(a, b, c);
    float E = cross.Len();
    // A triangle without area has no normal to divide out. It is left out entirely, so its paint
    // and its corners' heights do not reach the vertices either.
    if (E == 0) continue;
    Vec n{cross.X / E, cross.Y / E, cross.Z / E};
    // The mask may be shorter than the triangle list; triangles past its end count as unpainted.
    uint8_t cls = i < mask.size() ? mask[i] : 0;
    for (int k = 0; k < 3; ++k) {
      uint32_t v = t[k];
      vc[v] = std::max(vc[v], cls);
      // The cross product is added at full length, twice the triangle's area, so large triangles
      // weigh more in the vertex normal than small ones.
      vn[v] = vn[v] + cross;
      lowN[v] = std::min({lowN[v], m.V[t[(k + 1) % 3]].Z, m.V[t[(k + 2) % 3]].Z});
    }
    // With a 45° limit cosOver is about 0.707: a normal with Z of -0.8 is an overhang, one with
    // -0.6 a slope. On the plate, a triangle whose corners all lie below 0.05 mm rests on it and
    // is neither.
    if (n.Z < -cosOver && !(onPlate && a.Z < 0.05f && b.Z < 0.05f && c.Z < 0.05f)) {
      out.faces.push_back({a, b, c, n, E / 2, cls});
      out.overArea += E / 2;
    } else if (!onPlate && n.Z < 0 && !(n.Z < -cosOver)) {
      out.slopes.push_back({a, b, c, n, E / 2, cls});
    }
  }
  for (size_t v = 0; v < nv; ++v) {
    Vec q = m.V[v];
    // Only a strictly lower neighbour rules a vertex out, so all corners of a flat underside stay
    // in the list.
    if (q.Z > lowN[v]) continue;
    // For a model on the plate, vertices within 0.05 mm of its bottom already stand on the plate
    // and need nothing beneath them.
    if (onPlate && std::fabs(q.Z - bottom) <= 0.05f) continue;
    Vec n = vn[v].Normalize();
    // The vertex must face down by more than a trace. The negated form also rejects a NaN normal.
    if (!(n.Z <= -0.2f)) continue;
    out.lows.push_back({uint32_t(v), n, vc[v]});
  }
  return out;
}

// The point hash's queries over the whole cube of cells within
// ceil(r / cell) of p's.
struct refHash {
  float cell;
  std::vector<Vec> pos;
  std::map<std::array<int32_t, 3>, std::vector<int32_t>> cells;

  // Clamps before the cast, since converting an out-of-range double to int32_t is undefined; NaN
  // goes to the low end. The limit of 2 billion leaves room for the search to add up to 64 to a
  // key without overflow.
  std::array<int32_t, 3> keyOf(Vec p) const {
    auto f = [&](float v) {
      double q = std::floor(double(v) / double(cell));
      if (!(q > -2e9)) return int32_t(-2000000000);
      if (!(q < 2e9)) return int32_t(2000000000);
      return static_cast<int32_t>(q);
    };
    return {f(p.X), f(p.Y), f(p.Z)};
  }
  void add(Vec p) {
    cells[keyOf(p)].push_back(int32_t(pos.size()));
    pos.push_back(p);
  }
  // Visits whole cells, so it also hands over points farther away than r; the callers check the
  // distance. With r of 1.75 cells, e is 2 and 5 x 5 x 5 cells are searched; with r of 0 only p's
  // own cell is.
  template <class F>
  void each(float r, Vec p, F&& visit) const {
    double ed = std::ceil(double(r) / double(cell));
    int e = ed > 64 ? 64 : (ed > 0 ? int(ed) : 0);
    auto k = keyOf(p);
    for (int dz = -e; dz <= e; ++dz)
      for (int dy = -e; dy <= e; ++dy)
        for (int dx = -e; dx <= e; ++dx) {
          auto it = cells.find({k[0] + dx, k[1] + dy, k[2] + dz});
          if (it == cells.end()) continue;
          for (int32_t i : it->second) visit(i, pos[size_t(i)]);
        }
  }
  // The distance must be strictly below r, so a radius of 0 finds nothing, not even a point at p
  // itself.
  bool near(float r, Vec p) const {
    bool found = false;
    each(r, p, [&](int32_t, Vec q) {
      if (!found && (q - p).Len() < r) found = true;
    });
    return found;
  }
  // Returns -1 when no point is closer than r. Only a strictly closer point replaces the best, so
  // among equally near ones the first visited wins: lower cells first by Z, then Y, then X, and
  // within a cell the one added earlier. The tested hash must settle ties the same way.
  int32_t nearest(float r, Vec p) const {
    int32_t best = -1;
    float bd = 0;
    each(r, p, [&](int32_t i, Vec q) {
      float d = (q - p).Len();
      if (d < r && (best < 0 || d < bd)) best = i, bd = d;
    });
    return best;
  }
};

// The pads drawn cell by cell, every level one after another.
struct refDisc {
  float x, y, r;
};

// The pads' cell raster with one label per cell.
struct refRaster {
  float lo[2] = {0, 0};
  float cell = 0.2f;
  int W = 0, H = 0;
  // 0 for an empty cell, otherwise the group index plus 1, so that group 0 can be told from empty.
  // Each draw starts from a cleared raster.
  std::vector<int32_t> label;

  // Draws the discs whose group passes the filter at level f; returns the
  // number of newly labelled cells.
  template <class Filter>
  int64_t draw(const std::vector<refDisc>& ds, const std::vector<int>& group, float thickness,
               float f, Filter&& pass, float shrink = 0) {
    std::fill(label.begin(), label.end(), 0);
    int64_t count = 0;
    for (size_t i = 0; i < ds.size(); ++i) {
      if (!pass(group[i])) continue;
      const refDisc& d = ds[i];
      // The radius at level f. A pad of radius 6 and thickness 1 goes from 6 at the top to 5 at
      // the foot; one of radius 1.5 narrows only to 0.75, because the taper is held to half the
      // radius.
      float rho = d.r - std::min(thickness, d.r / 2) * f - shrink;
      int c0 = clampCell((d.x - rho - lo[0]) / cell, W),
          c1 = clampCell((d.x + rho - lo[0]) / cell, W);
      int r0 = clampCell((d.y - rho - lo[1]) / cell, H),
          r1 = clampCell((d.y + rho - lo[1]) / cell, H);
      for (int j = r0; j <= r1; ++j)
        for (int k = c0; k <= c1; ++k) {
          float cx = lo[0] + (float(k) + 0.5f) * cell, cy = lo[1] + (float(j) + 0.5f) * cell;
          float dx = cx - d.x, dy = cy - d.y;
          int32_t& l = label[size_t(j) * W + k];
          // A cell belongs to a disc when its centre does. The first disc to reach it keeps it, so
          // overlapping discs count a shared cell once and the returned number measures their
          // union.
          if (std::sqrt(dx * dx + dy * dy) <= rho && l == 0) {
            l = group[i] + 1;
            ++count;
          }
        }
    }
    return count;
  }
};

// The levels (0 the pads' top, 1 their foot) at which pads are checked for
// enclosed gaps: nine even steps, so a pocket between the narrowing sides
// of pads is found even where the pads close over it at the top.
constexpr std::array<float, 9> kRefGapLevels = {0,      0.125f, 0.25f,  0.375f, 0.5f,
                                                0.625f, 0.75f,  0.875f, 1};

// Adds to `ring` the groups of the discs that, drawn at level f narrowed by
// shrink, border a gap the outside cannot reach.
void refRingGroups(refRaster& ras, const std::vector<refDisc>& ds, const std::vector<int>& group,
                   float thickness, float f, float shrink, std::set<int>& ring) {
  // Draws every group, floods the empty cells from the raster's border, and takes the empty cells
  // left over as enclosed gaps. Results are added to `ring`, so calls at several levels build up
  // one set.
  const int W = ras.W, H = ras.H;
  ras.draw(
      ds, group, thickness, f, [](int) { return true; }, shrink);
  std::vector<uint8_t> outside(size_t(W) * size_t(H), 0);
  std::vector<int32_t> stack;
  // Marks a cell when it is pushed, not when it is popped, so no cell enters the stack twice.
  auto seed = [&](int k, int j) {
    size_t c = size_t(j) * W + k;
    if (ras.label[c] == 0 && !outside[c]) {
      outside[c] = 1;
      stack.push_back(int32_t(c));
    }
  };
  for (int k = 0; k < W; ++k) seed(k, 0), seed(k, H - 1);
  for (int j = 0; j < H; ++j) seed(0, j), seed(W - 1, j);
  // Spreads to the four side neighbours only. Two pads whose cells meet just at a corner therefore
  // still close a gap.
  while (!stack.empty()) {
    int32_t c = stack.back();
    stack.pop_back();
    int k = c % W, j = c / W;
    if (k > 0) seed(k - 1, j);
    if (k + 1 < W) seed(k + 1, j);
    if (j > 0) seed(k, j - 1);
    if (j + 1 < H) seed(k, j + 1);
  }
  for (int j = 0; j < H; ++j)
    for (int k = 0; k < W; ++k) {
      size_t c = size_t(j) * W + k;
      if (ras.label[c] != 0 || outside[c]) continue;
      // Turns the label back into a group index. Cells off the raster and empty neighbours add
      // nothing.
      auto mark = [&](int kk, int jj) {
        if (kk < 0 || jj < 0 || kk >= W || jj >= H) return;
        int32_t l = ras.label[size_t(jj) * W + kk];
        if (l != 0) ring.insert(l - 1);
      };
      mark(k - 1, j), mark(k + 1, j), mark(k, j - 1), mark(k, j + 1);
    }
}

// Appends the pads to m and returns the volume of their union. Single pads may overlap as separate
// bodies in the mesh, so their volume is counted on the raster instead of being taken from the
// mesh.
double refPads(mesh::Mesh& m, const std::vector<column>& cols, const Options& o, float padD,
               float thickness) {
  // 1. Discs.
  const bool limited = o.Bed[2] > o.Bed[0];
  std::vector<refDisc> ds;
  for (const column& c : cols) {
    // A column that stands on the model itself has no foot on the plate to widen.
    if (c.p.OnBody) continue;
    float x = c.foot.X, y = c.foot.Y;
    float edge =
        limited ? std::min({x - o.Bed[0], y - o.Bed[1], o.Bed[2] - x, o.Bed[3] - y}) : kInf;
    // Half the pad width or 0.5 mm more than the column's base, cut back to 0.1 mm inside the bed,
    // but never narrower than the base. With padD 12 and BaseD 3, a foot 4 mm from the edge gets
    // 3.9, and one 1 mm from it gets 1.5 rather than 0.9.
    float r =
        std::max(std::min(std::max(padD / 2, c.sz.BaseD / 2 + 0.5f), edge - 0.1f), c.sz.BaseD / 2);
    ds.push_back({x, y, r});
  }
  // Must come before the raster is sized: without discs its bounds would stay infinite.
  if (ds.empty()) return 0;

  // 2. Groups of overlapping discs.
  std::vector<int> parent(ds.size());
  std::iota(parent.begin(), parent.end(), 0);
  // Finds the group's representative and shortens the path on the way, which keeps later lookups
  // quick.
  auto root = [&](int i) {
    while (parent[size_t(i)] != i) {
      parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
      i = parent[size_t(i)];
    }
    return i;
  };
  for (size_t i = 0; i < ds.size(); ++i)
    for (size_t j = i + 1; j < ds.size(); ++j) {
      float dx = ds[i].x - ds[j].x, dy = ds[i].y - ds[j].y;
      // Joins on real overlap only; discs that just touch stay apart. Overlap carries through, so
      // two discs that never meet share a group when a third links them.
      if (std::sqrt(dx * dx + dy * dy) < ds[i].r + ds[j].r)
        parent[size_t(root(int(i)))] = root(int(j));
    }
  std::vector<int> group(ds.size());
  for (size_t i = 0; i < ds.size(); ++i) group[i] = root(int(i));

  // 3. Raster over all discs; a plate-sized spread stays near a million
  // cells at 0.2 mm, a wider one coarsens the cell rather than allocate
  // without bound.
  refRaster ras;
  float hi[2];
  ras.lo[0] = ras.lo[1] = kInf, hi[0] = hi[1] = -kInf;
  for (const refDisc& d : ds) {
    // The 1 mm margin leaves empty cells around the outermost discs, so the flood from the border
    // can run round every group.
    ras.lo[0] = std::min(ras.lo[0], d.x - d.r - 1), ras.lo[1] = std::min(ras.lo[1], d.y - d.r - 1);
    hi[0] = std::max(hi[0], d.x + d.r + 1), hi[1] = std::max(hi[1], d.y + d.r + 1);
  }
  while ((std::trunc((hi[0] - ras.lo[0]) / ras.cell) + 1) *
             (std::trunc((hi[1] - ras.lo[1]) / ras.cell) + 1) >
         5e7)
    ras.cell *= 2;
  ras.W = int(std::trunc((hi[0] - ras.lo[0]) / ras.cell)) + 1;
  ras.H = int(std::trunc((hi[1] - ras.lo[1]) / ras.cell)) + 1;
  ras.label.assign(size_t(ras.W) * size_t(ras.H), 0);

  // 4. Enclosed gaps: unlabelled cells the outside fill does not reach, at
  // the pads' top and at heights down to their narrower foot, where discs
  // that cover a gap at the top may leave a pocket between them.
  std::set<int> ring;
  for (float f : kRefGapLevels) refRingGroups(ras, ds, group, thickness, f, 0, ring);
  // One more look at the foot with the discs narrowed by three quarters of a cell, 0.15 mm at 0.2
  // mm. Gaps too thin to contain a cell centre at true size can show up this way.
  refRingGroups(ras, ds, group, thickness, 1, 0.75f * ras.cell, ring);
  // 5. Single pads, and the rim points of the ring groups.
  std::vector<std::pair<int, std::vector<XY>>> rims;
  // A linear search over a vector keeps the groups in the order their first disc appears. The
  // slabs are appended in that order, and the meshes are compared vertex by vertex. A returned
  // reference holds only until the next new group is added.
  auto rimOf = [&](int grp) -> std::vector<XY>& {
    for (auto& [g, pts] : rims)
      if (g == grp) return pts;
    return rims.emplace_back(grp, std::vector<XY>{}).second;
  };
  for (size_t i = 0; i < ds.size(); ++i) {
    const refDisc& d = ds[i];
    if (ring.count(group[i])) {
      std::vector<XY>& pts = rimOf(group[i]);
      // Sixteen rim points, 22.5° apart, stand for the disc in the hull of its group.
      for (int k = 0; k < 16; ++k) {
        double a = k * std::numbers::pi / 8;
        pts.push_back({d.x + d.r * float(std::cos(a)), d.y + d.r * float(std::sin(a))});
      }
    } else {
      // The foot and top radii are the ones draw() uses at levels 1 and 0, so the raster measures
      // the same shape the mesh gets.
      m.Frustum({d.x, d.y, 0}, {d.x, d.y, thickness}, d.r - std::min(thickness, d.r / 2), d.r, 32);
    }
  }

  // 6. One slab per ring group.
  double vol = 0;
  for (auto& [grp, pts] : rims) {
    polygon hull = convexHull(pts);
    if (hull.size() < 3) continue;
    mesh::Mesh slab;
    // The hull spans the enclosed gap, so one solid slab replaces the whole ring of pads. Its foot
    // is drawn in by the thickness, like the sides of a single pad.
    slab.Slab(inset(hull, thickness), hull, 0, thickness);
    vol += slab.Volume();
    m.Append(slab);
  }

  // 7. The single pads' volume from four height steps of their union.
  for (float f : {0.875f, 0.625f, 0.375f, 0.125f}) {
    int64_t n = ras.draw(ds, group, thickness, f, [&](int g) { return ring.count(g) == 0; });
    vol += double(n) * ras.cell * ras.cell * thickness / 4;
  }
  return vol;
}

// The sizes are asserted first so that the loops can index both meshes. A failed ASSERT leaves
// only this helper, and the calling test goes on.
void expectSameMesh(const mesh::Mesh& a, const mesh::Mesh& b, const std::string& what) {
  ASSERT_EQ(a.V.size(), b.V.size()) << what;
  ASSERT_EQ(a.T.size(), b.T.size()) << what;
  for (size_t i = 0; i < a.V.size(); ++i)
    ASSERT_TRUE(same(a.V[i], b.V[i])) << what << " vertex " << i;
  for (size_t i = 0; i < a.T.size(); ++i) ASSERT_EQ(a.T[i], b.T[i]) << what << " triangle " << i;
}

void expectSameResult(const Result& a, const Result& b, const std::string& what) {
  ASSERT_EQ(a.Points.size(), b.Points.size()) << what;
  for (size_t i = 0; i < a.Points.size(); ++i) {
    const Point &p = a.Points[i], &q = b.Points[i];
    EXPECT_TRUE(same(p.P, q.P) && same(p.N, q.N) && p.Size == q.Size && p.Min == q.Min &&
                same(p.Area, q.Area) && same(p.Foot, q.Foot) && p.OnBody == q.OnBody &&
                p.Manual == q.Manual && p.Mask == q.Mask && p.Inside == q.Inside)
        << what << " point " << i;
  }
  EXPECT_EQ(a.Dropped, b.Dropped) << what;
  ASSERT_EQ(a.Drops.size(), b.Drops.size()) << what;
  for (size_t i = 0; i < a.Drops.size(); ++i)
    EXPECT_TRUE(same(a.Drops[i].P, b.Drops[i].P) && a.Drops[i].Why == b.Drops[i].Why &&
                a.Drops[i].Island == b.Drops[i].Island)
        << what << " drop " << i;
  EXPECT_EQ(a.DroppedIslands, b.DroppedIslands) << what;
  EXPECT_EQ(a.Protected, b.Protected) << what;
  EXPECT_EQ(a.Counts, b.Counts) << what;
  EXPECT_TRUE(same(a.RaftTop, b.RaftTop)) << what;
  EXPECT_EQ(std::memcmp(&a.VolumeMM3, &b.VolumeMM3, sizeof(double)), 0) << what;
  // Both results must carry their island starts, as the lines below dereference them.
  ASSERT_TRUE(a.Starts() && b.Starts()) << what;
  ASSERT_EQ(a.Starts()->size(), b.Starts()->size()) << what;
  for (size_t i = 0; i < a.Starts()->size(); ++i)
    EXPECT_TRUE(same((*a.Starts())[i], (*b.Starts())[i])) << what << " start " << i;
  expectSameMesh(*a.Mesh, *b.Mesh, what);
}

// Meshes with what the passes must keep apart: a dense model lifted off the
// plate, the support test shapes on the plate, and a mesh whose triangles
// include a degenerate one, one naming a vertex twice and one off in the
// distance (so the grid's cell grows).
std::vector<testing::Model> models() {
  std::vector<testing::Model> out;
  out.push_back({"dense", lifted(120000, 6)});
  for (testing::Model& md : testing::Shapes(0)) out.push_back(std::move(md));
  mesh::Mesh odd = mesh::Sphere({10, 10, 8}, 6, 32, 16);
  // Index of the first vertex added below: n and n + 1 lie at the same place and n + 2 is the
  // distant one.
  const uint32_t n = uint32_t(odd.V.size());
  odd.V.mut().push_back({30, 30, 4});
  odd.V.mut().push_back({30, 30, 4});
  odd.V.mut().push_back({9000, 7000, 2});
  odd.T.mut().push_back({n, n + 1, 0});  // two corners at one place
  odd.T.mut().push_back({n, n, 1});      // a vertex named twice
  odd.T.mut().push_back({0, n + 2, 1});  // reaching far out
  odd.T.mut().push_back({2, 3, n + 2});
  out.push_back({"odd", odd});
  return out;
}

TEST(SupportWorkers, GridListsEveryCellsTrianglesInOrder) {
  std::vector<testing::Model> ms = models();
  // Without vertices the grid must still come out as one empty cell.
  ms.push_back({"empty", mesh::Mesh{}});
  for (const testing::Model& md : ms) {
    for (float cell : {2.0f, 0.5f}) {
      refGrid want = serialGrid(md.mesh, cell);
      for (int w : kWorkers) {
        grid g = newGrid(md.mesh, cell, w);
        ASSERT_TRUE(same(g.lo[0], want.lo[0]) && same(g.lo[1], want.lo[1]) &&
                    same(g.cell, want.cell) && g.nx == want.nx && g.ny == want.ny)
            << md.name << " " << w;
        // Checked before the cells are read one by one, since `first` needs one entry more than
        // there are cells.
        ASSERT_EQ(g.first.size(), want.cells.size() + 1) << md.name;
        for (size_t k = 0; k < want.cells.size(); ++k) {
          std::span<const uint32_t> got = g.in(k);
          ASSERT_TRUE(
              std::equal(got.begin(), got.end(), want.cells[k].begin(), want.cells[k].end()))
              << md.name << " workers " << w << " cell " << k;
        }
      }
    }
  }
}

TEST(SupportWorkers, FacePassMatchesOnePassInTriangleOrder) {
  const float cosOver = float(std::cos(std::numbers::pi * 45 / 180));
  for (const testing::Model& md : models()) {
    const mesh::Mesh& m = md.mesh;
    // Covers only about the first two thirds of the triangles, 7 of 10 for example, so the pass
    // also meets indices beyond the mask. The class changes every 7 triangles and runs through 0
    // to 3.
    std::vector<uint8_t> painted(m.T.size() - m.T.size() / 3);
    for (size_t i = 0; i < painted.size(); ++i) painted[i] = uint8_t((i / 7) % 4);
    const float bottom = m.Bounds().Lo.Z;
    for (const auto& mask : {std::vector<uint8_t>{}, painted})
      for (bool onPlate : {true, false}) {
        refFaces want = serialFaces(m, mask, cosOver, onPlate, bottom);
        for (int w : kWorkers) {
          faceData got = faceScan(m, mask, cosOver, onPlate, bottom, w);
          std::string what = md.name + " workers " + std::to_string(w);
          // A floating-point sum depends on the order of its additions, so equal bits show that
          // the total does not vary with how the triangles were shared out.
          EXPECT_EQ(std::memcmp(&got.overArea, &want.overArea, sizeof(double)), 0) << what;
          ASSERT_EQ(got.faces.size(), want.faces.size()) << what;
          ASSERT_EQ(got.areas.size(), want.faces.size()) << what;
          for (size_t k = 0; k < want.faces.size(); ++k) {
            face f = faceOf(m, mask, got.faces[k]);
            const face& e = want.faces[k];
            ASSERT_TRUE(same(f.a, e.a) && same(f.b, e.b) && same(f.c, e.c) && same(f.n, e.n) &&
                        same(f.area, e.area) && same(got.areas[k], e.area) && f.mask == e.mask)
                << what << " face " << k;
          }
          ASSERT_EQ(got.slopes.size(), want.slopes.size()) << what;
          ASSERT_EQ(got.slopeAreas.size(), want.slopes.size()) << what;
          for (size_t k = 0; k < want.slopes.size(); ++k) {
            face f = faceOf(m, mask, got.slopes[k]);
            const face& e = want.slopes[k];
            ASSERT_TRUE(same(f.a, e.a) && same(f.b, e.b) && same(f.c, e.c) &&
                        same(got.slopeAreas[k], e.area) && f.mask == e.mask)
                << what << " slope " << k;
          }
          ASSERT_EQ(got.lows.size(), want.lows.size()) << what;
          for (size_t k = 0; k < want.lows.size(); ++k)
            ASSERT_TRUE(got.lows[k].v == want.lows[k].v && same(got.lows[k].n, want.lows[k].n) &&
                        got.lows[k].mask == want.lows[k].mask)
                << what << " low " << k;
        }
      }
  }
}

TEST(SupportWorkers, HashSearchesOnlyWhereANearPointCanBe) {
  // A fixed seed repeats the same points on every run, so a failure can be reproduced.
  std::mt19937 rng(11);
  for (float cell : {0.5f, 1.0f, 3.5f}) {
    // Eight cells along each axis, so 400 points fall into roughly 512 cells on both sides of
    // zero, where keys must be rounded down and not towards zero.
    std::uniform_real_distribution<float> u(-4 * cell, 4 * cell);
    hash h(cell);
    refHash want{cell, {}, {}};
    for (int32_t i = 0; i < 400; ++i) {
      // Points on cell borders and repeated points test the edges and ties.
      Vec p{u(rng), u(rng), u(rng)};
      if (i % 5 == 0) p.X = std::round(p.X / cell) * cell;
      if (i % 5 == 1) p.Y = std::round(p.Y / cell) * cell;
      if (i % 5 == 2) p.Z = std::round(p.Z / cell) * cell;
      // Repeats an earlier point exactly, for example point 14 repeats point 7. Both are then
      // equally near any query, and the two hashes must name the same index.
      if (i % 7 == 0 && i > 0) p = want.pos[size_t(i / 2)];
      h.add(i, p);
      want.add(p);
    }
    for (int q = 0; q < 3000; ++q) {
      Vec p{u(rng), u(rng), u(rng)};
      // Exactly one cell from a stored point, apart from rounding, so that the radius equal to the
      // cell size tests the strict comparison.
      if (q % 3 == 0) p = want.pos[size_t(q) % want.pos.size()] + Vec{cell, 0, 0};
      for (float r : {0.0f, 0.3f, 0.999f * cell, cell, 1.75f * cell, 2 * cell, 3 * cell}) {
        ASSERT_EQ(h.near(r, p), want.near(r, p)) << cell << " " << r << " query " << q;
        ASSERT_EQ(h.nearest(r, p), want.nearest(r, p)) << cell << " " << r << " query " << q;
        // Just within r of a point on a cell border, along one axis.
        Vec t = want.pos[size_t(q * 5) % want.pos.size()], d{};
        // Offsets one axis only, by just under r and in either direction, so the nearest hit can
        // lie in the outermost cell that still has to be searched.
        float* axis = q % 3 == 0 ? &d.X : q % 3 == 1 ? &d.Y : &d.Z;
        *axis = (q % 2 ? 0.995f : -0.9999f) * r;
        ASSERT_EQ(h.near(r, t + d), want.near(r, t + d)) << cell << " " << r << " border " << q;
        ASSERT_EQ(h.nearest(r, t + d), want.nearest(r, t + d))
            << cell << " " << r << " border " << q;
      }
    }
  }
}

// A column with only what the pads need: a foot position and the measures of a size class.
column foot(float x, float y, int cls) {
  column c;
  c.foot = {x, y, 1};
  c.sz = Sizes[size_t(cls)];
  return c;
}

TEST(SupportWorkers, PadsMatchTheCellByCellDrawing) {
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> u(0, 60);
  struct {
    std::string name;
    std::vector<column> cols;
    std::array<float, 4> bed;
  } cases[] = {
      {"ring", {}, {}}, {"scatter", {}, {}}, {"edge", {}, {0, 0, 40, 30}}, {"one", {}, {}}};
  // Twelve pads round a gap they enclose, beside pads standing alone.
  for (int k = 0; k < 12; ++k) {
    // Neighbours on the 14 mm circle are about 7.2 mm apart. With 12 mm pads the radius is at
    // least 6, so they overlap all the way round and leave a hole in the middle.
    double a = k * std::numbers::pi / 6;
    cases[0].cols.push_back(
        foot(20 + 14 * float(std::cos(a)), 20 + 14 * float(std::sin(a)), k % 3));
  }
  cases[0].cols.push_back(foot(60, 20, 1));
  cases[0].cols.push_back(foot(80, 25, 2));
  for (int k = 0; k < 300; ++k) cases[1].cols.push_back(foot(u(rng), u(rng), k % 3));
  // X reaches 42 on a bed that ends at 40, so besides pads trimmed at the edge there can be feet
  // beyond it, whose pads fall back to the column's base radius.
  for (int k = 0; k < 40; ++k) cases[2].cols.push_back(foot(u(rng) * 0.7f, u(rng) * 0.5f, 1));
  cases[3].cols.push_back(foot(5, 5, 0));
  // One column on the model among the others, which both versions must pass over.
  cases[1].cols[7].p.OnBody = true;
  for (const auto& c : cases) {
    Options o;
    o.Bed = c.bed;
    for (float padD : {12.0f, 3.0f}) {
      mesh::Mesh want;
      double wantVol = refPads(want, c.cols, o, padD, 1);
      for (int w : kWorkers) {
        mesh::Mesh got;
        double vol = pads(got, c.cols, o, padD, 1, w);
        std::string what = c.name + " " + std::to_string(padD) + " workers " + std::to_string(w);
        EXPECT_EQ(std::memcmp(&vol, &wantVol, sizeof vol), 0)
            << what << " " << vol << " " << wantVol;
        expectSameMesh(got, want, what);
      }
    }
  }
}

TEST(SupportWorkers, GenerateGivesTheSameResultWithAnyWorkerCount) {
  struct request {
    std::string name;
    const mesh::Mesh* m;
    Options o;
  };
  const mesh::Mesh dense = lifted(150000, 6);
  std::vector<testing::Model> shapes = testing::Shapes(6);
  std::vector<request> rs;
  Options pads = DefaultSupport();
  pads.Bed = {0, 0, 223.6f, 126.5f};
  rs.push_back({"dense", &dense, pads});
  Options raft = pads;
  raft.Base = BaseRaft;
  raft.Spacing = 2.5f;
  raft.Mask.resize(dense.T.size());
  // Paint in runs of 997 triangles, cycling through classes 0 to 3.
  for (size_t i = 0; i < raft.Mask.size(); ++i) raft.Mask[i] = uint8_t((i / 997) % 4);
  rs.push_back({"dense painted raft", &dense, raft});
  for (const testing::Model& md : shapes) rs.push_back({md.name, &md.mesh, Options{}});
  for (const request& r : rs) {
    // The run with one worker is the reference for the runs with three and with one per processor.
    Result first = generate(*r.m, r.o, nullptr, 1);
    for (int w : {3, 0}) expectSameResult(generate(*r.m, r.o, nullptr, w), first, r.name);
    // A later round with island points and the starts of the first.
    Options again = r.o;
    mesh::Box b = r.m->Bounds();
    again.Extra = {b.Lo + Vec{3, 3, 0.2f},
                   {(b.Lo.X + b.Hi.X) / 2, (b.Lo.Y + b.Hi.Y) / 2, b.Lo.Z + 1},
                   b.Lo + Vec{1, 2, 0.5f}};
    again.Starts = first.Starts();
    Result later = generate(*r.m, again, nullptr, 1);
    EXPECT_EQ(later.Extra().size(), 3u);
    for (int w : {3, 0})
      expectSameResult(generate(*r.m, again, nullptr, w), later, r.name + " with extra points");
    // Taking over what the first round worked out about the mesh changes
    // nothing, nor does a cache of another mesh or request.
    again.Cache = first.Cache();
    ASSERT_TRUE(again.Cache);
    const mesh::Mesh copy = *r.m;  // shares the storage
    expectSameResult(generate(copy, again, nullptr, 0), later, r.name + " with the cache");
    Options steeper = r.o;
    steeper.OverhangDeg = 30;
    steeper.Cache = first.Cache();
    // The same request without a cache is the control: the cached faces belong to another overhang
    // angle and must not leak into the result.
    Options fresh = steeper;
    fresh.Cache = nullptr;
    expectSameResult(generate(*r.m, steeper, nullptr, 0), generate(*r.m, fresh, nullptr, 0),
                     r.name + " with the cache of another angle");
  }
}

TEST(SupportWorkers, TheCacheIsTakenOnlyForTheSameMeshStorage) {
  mesh::Mesh m = lifted(20000, 6);
  Options o;
  Result first = Generate(m, o);
  ASSERT_TRUE(first.Cache());
  // Comparing addresses tells a grid taken over from an equal one built again. `first` stays alive
  // throughout, so a new grid cannot land at the same address by chance.
  const grid* g = &first.Cache()->mesh->g;
  o.Cache = first.Cache();
  mesh::Mesh shared = m;
  Result again = Generate(shared, o);
  EXPECT_EQ(&again.Cache()->mesh->g, g);  // taken over
  EXPECT_EQ(again.Cache()->faces, first.Cache()->faces);
  // Paint enters the face pass but not the grid, so only the faces have to be worked out again.
  o.Mask.assign(m.T.size(), 1);
  Result painted = Generate(shared, o);
  EXPECT_EQ(&painted.Cache()->mesh->g, g);  // same mesh, other paint
  EXPECT_NE(painted.Cache()->faces, first.Cache()->faces);
  o.Mask.clear();
  // A mesh changed in place gets storage of its own, and so a grid of its
  // own.
  for (Vec& v : m.V.mut()) v.Z -= 3;
  EXPECT_FALSE(m.V.SharesWith(shared.V));
  // o still offers the cache of the unmoved mesh here. The result must match a run without a
  // cache, which the last check confirms.
  Result moved = Generate(m, o);
  EXPECT_NE(&moved.Cache()->mesh->g, g);
  Options none;
  expectSameResult(moved, Generate(m, none), "moved");
}

}  // namespace
}  // namespace support
