// The base under the columns that stand on it: a raft (one chamfered slab
// over the convex outline of all feet, clipped to the printable area) or
// pads (a chamfered disc per column, merged into one slab over their outline
// where their union encloses a gap, so no resin pocket is left), with the
// polygon helpers they need: convex hull, inward offset and rectangle clip.
#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>
#include <numeric>
#include <set>

#include "core/parallel.h"
#include "support/internal.h"

namespace support {

using mesh::XY;

polygon convexHull(std::vector<XY> pts) {
  if (pts.size() < 3) return {};
  std::sort(pts.begin(), pts.end(),
            [](XY a, XY b) { return a.X < b.X || (a.X == b.X && a.Y < b.Y); });
  auto cross = [](XY o, XY a, XY b) {
    return (a.X - o.X) * (b.Y - o.Y) - (a.Y - o.Y) * (b.X - o.X);
  };
  polygon h;
  for (XY p : pts) {
    while (h.size() >= 2 && cross(h[h.size() - 2], h.back(), p) <= 0) h.pop_back();
    h.push_back(p);
  }
  const size_t lower = h.size() + 1;
  for (size_t i = pts.size() - 1; i-- > 0;) {
    XY p = pts[i];
    while (h.size() >= lower && cross(h[h.size() - 2], h.back(), p) <= 0) h.pop_back();
    h.push_back(p);
  }
  h.pop_back();
  return h;
}

polygon inset(const polygon& poly, float d) {
  const size_t n = poly.size();
  while (d > 0.05f) {
    polygon out(n);
    bool ok = true;
    for (size_t i = 0; i < n && ok; ++i) {
      XY a = poly[(i + n - 1) % n], b = poly[i], c = poly[(i + 1) % n];
      auto normal = [](XY p, XY q, double& nx, double& ny) {
        double dx = double(q.X) - p.X, dy = double(q.Y) - p.Y, l = std::hypot(dx, dy);
        if (l == 0) return false;
        nx = -dy / l, ny = dx / l;
        return true;
      };
      double m1x = 0, m1y = 0, m2x = 0, m2y = 0;
      bool h1 = normal(a, b, m1x, m1y), h2 = normal(b, c, m2x, m2y);
      if (!h1) m1x = m2x, m1y = m2y;
      if (!h2) m2x = m1x, m2y = m1y;
      double den = 1 + m1x * m2x + m1y * m2y;
      if (!(den > 1e-9)) {
        ok = false;
        break;
      }
      out[i] = {float(b.X + (m1x + m2x) * d / den), float(b.Y + (m1y + m2y) * d / den)};
    }
    for (size_t i = 0; i < n && ok; ++i) {
      size_t j = (i + 1) % n;
      double ox = double(poly[j].X) - poly[i].X, oy = double(poly[j].Y) - poly[i].Y;
      double nx = double(out[j].X) - out[i].X, ny = double(out[j].Y) - out[i].Y;
      if (!(ox * nx + oy * ny >= 0)) ok = false;
    }
    if (ok) return out;
    d /= 2;
  }
  return poly;
}

polygon clipRect(const polygon& poly, const std::array<float, 4>& rect) {
  polygon cur = poly;
  for (int side = 0; side < 4 && !cur.empty(); ++side) {
    auto inside = [&](XY p) {
      switch (side) {
        case 0:
          return p.X >= rect[0];
        case 1:
          return p.X <= rect[2];
        case 2:
          return p.Y >= rect[1];
        default:
          return p.Y <= rect[3];
      }
    };
    auto cross = [&](XY p, XY q) {
      if (side < 2) {
        float X = side == 0 ? rect[0] : rect[2];
        return XY{X, p.Y + (q.Y - p.Y) * (X - p.X) / (q.X - p.X)};
      }
      float Y = side == 2 ? rect[1] : rect[3];
      return XY{p.X + (q.X - p.X) * (Y - p.Y) / (q.Y - p.Y), Y};
    };
    polygon out;
    for (size_t i = 0; i < cur.size(); ++i) {
      XY q = cur[i], p = cur[(i + cur.size() - 1) % cur.size()];
      bool pi = inside(p), qi = inside(q);
      if (pi && qi) {
        out.push_back(q);
      } else if (pi) {
        out.push_back(cross(p, q));
      } else if (qi) {
        out.push_back(cross(p, q));
        out.push_back(q);
      }
    }
    cur = std::move(out);
  }
  return cur;
}

void raft(mesh::Mesh& m, const std::vector<column>& cols, const Options& o, float thickness) {
  std::vector<XY> pts;
  for (const column& c : cols) {
    if (c.p.OnBody) continue;
    float r = c.sz.BaseD / 2 + 1.5f;
    for (int k = 0; k < 8; ++k) {
      double a = k * std::numbers::pi / 4;
      pts.push_back({c.foot.X + r * float(std::cos(a)), c.foot.Y + r * float(std::sin(a))});
    }
  }
  polygon outline = convexHull(std::move(pts));
  if (o.Bed[2] > o.Bed[0]) outline = clipRect(outline, o.Bed);
  if (outline.size() >= 3) m.Slab(inset(outline, thickness), outline, 0, thickness);
}

namespace {

struct disc {
  float x, y, r;
};

// The pads' cell raster with one label per cell.
struct padRaster {
  float lo[2] = {0, 0};
  float cell = 0.2f;
  int W = 0, H = 0;
  std::vector<int32_t> label;

  // Draws the discs whose group passes the filter at level f, each narrowed
  // by shrink; returns the number of newly labelled cells.
  template <class Filter>
  int64_t draw(const std::vector<disc>& ds, const std::vector<int>& group, float thickness, float f,
               Filter&& pass, float shrink = 0) {
    std::fill(label.begin(), label.end(), 0);
    int64_t count = 0;
    for (size_t i = 0; i < ds.size(); ++i) {
      if (!pass(group[i])) continue;
      const disc& d = ds[i];
      float rho = d.r - std::min(thickness, d.r / 2) * f - shrink;
      int c0 = clampCell((d.x - rho - lo[0]) / cell, W),
          c1 = clampCell((d.x + rho - lo[0]) / cell, W);
      int r0 = clampCell((d.y - rho - lo[1]) / cell, H),
          r1 = clampCell((d.y + rho - lo[1]) / cell, H);
      for (int j = r0; j <= r1; ++j) {
        float cy = lo[1] + (float(j) + 0.5f) * cell;
        float dy = cy - d.y;
        auto inside = [&](int k) {
          float cx = lo[0] + (float(k) + 0.5f) * cell;
          float dx = cx - d.x;
          return std::sqrt(dx * dx + dy * dy) <= rho;
        };
        // Along a row the distance to the centre only falls, then only
        // rises, so the cells inside are one run between the first and the
        // last found from either end.
        int a = c0;
        while (a <= c1 && !inside(a)) ++a;
        if (a > c1) continue;
        int b = c1;
        while (!inside(b)) --b;
        int32_t* row = label.data() + size_t(j) * W;
        for (int k = a; k <= b; ++k)
          if (row[k] == 0) {
            row[k] = group[i] + 1;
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
constexpr std::array<float, 9> kGapLevels = {0,      0.125f, 0.25f,  0.375f, 0.5f,
                                             0.625f, 0.75f,  0.875f, 1};

// The levels at which the single pads' volume is measured: the middles of
// four even height steps.
constexpr std::array<float, 4> kVolumeLevels = {0.875f, 0.625f, 0.375f, 0.125f};

// A raster of its own with the buffers of the outside fill, one per thread.
struct padScratch {
  padRaster ras;
  std::vector<uint8_t> outside;
  std::vector<int32_t> stack;

  // The raster, placed and sized like `shape` (whose labels are not used).
  padRaster& like(const padRaster& shape) {
    const size_t n = size_t(shape.W) * size_t(shape.H);
    if (ras.label.size() != n) {
      ras.lo[0] = shape.lo[0], ras.lo[1] = shape.lo[1];
      ras.cell = shape.cell, ras.W = shape.W, ras.H = shape.H;
      ras.label.assign(n, 0);
      outside.assign(n, 0);
    }
    return ras;
  }
};

// Adds to `ring` the groups of the discs that, drawn at level f, border a gap
// the outside cannot reach.
void ringGroups(padScratch& sc, const std::vector<disc>& ds, const std::vector<int>& group,
                float thickness, float f, float shrink, std::set<int>& ring) {
  padRaster& ras = sc.ras;
  const int W = ras.W, H = ras.H;
  ras.draw(
      ds, group, thickness, f, [](int) { return true; }, shrink);
  std::vector<uint8_t>& outside = sc.outside;
  std::fill(outside.begin(), outside.end(), 0);
  std::vector<int32_t>& stack = sc.stack;
  stack.clear();
  auto seed = [&](int k, int j) {
    size_t c = size_t(j) * W + k;
    if (ras.label[c] == 0 && !outside[c]) {
      outside[c] = 1;
      stack.push_back(int32_t(c));
    }
  };
  for (int k = 0; k < W; ++k) seed(k, 0), seed(k, H - 1);
  for (int j = 0; j < H; ++j) seed(0, j), seed(W - 1, j);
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
      auto mark = [&](int kk, int jj) {
        if (kk < 0 || jj < 0 || kk >= W || jj >= H) return;
        int32_t l = ras.label[size_t(jj) * W + kk];
        if (l != 0) ring.insert(l - 1);
      };
      mark(k - 1, j), mark(k + 1, j), mark(k, j - 1), mark(k, j + 1);
    }
}

}  // namespace

double pads(mesh::Mesh& m, const std::vector<column>& cols, const Options& o, float padD,
            float thickness, int workers) {
  // 1. Discs.
  const bool limited = o.Bed[2] > o.Bed[0];
  std::vector<disc> ds;
  for (const column& c : cols) {
    if (c.p.OnBody) continue;
    float x = c.foot.X, y = c.foot.Y;
    float edge =
        limited ? std::min({x - o.Bed[0], y - o.Bed[1], o.Bed[2] - x, o.Bed[3] - y}) : kInf;
    float r =
        std::max(std::min(std::max(padD / 2, c.sz.BaseD / 2 + 0.5f), edge - 0.1f), c.sz.BaseD / 2);
    ds.push_back({x, y, r});
  }
  if (ds.empty()) return 0;

  // 2. Groups of overlapping discs.
  std::vector<int> parent(ds.size());
  std::iota(parent.begin(), parent.end(), 0);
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
      if (std::sqrt(dx * dx + dy * dy) < ds[i].r + ds[j].r)
        parent[size_t(root(int(i)))] = root(int(j));
    }
  std::vector<int> group(ds.size());
  for (size_t i = 0; i < ds.size(); ++i) group[i] = root(int(i));

  // 3. Raster over all discs; a plate-sized spread stays near a million
  // cells at 0.2 mm, a wider one coarsens the cell rather than allocate
  // without bound.
  padRaster ras;
  float hi[2];
  ras.lo[0] = ras.lo[1] = kInf, hi[0] = hi[1] = -kInf;
  for (const disc& d : ds) {
    ras.lo[0] = std::min(ras.lo[0], d.x - d.r - 1), ras.lo[1] = std::min(ras.lo[1], d.y - d.r - 1);
    hi[0] = std::max(hi[0], d.x + d.r + 1), hi[1] = std::max(hi[1], d.y + d.r + 1);
  }
  while ((std::trunc((hi[0] - ras.lo[0]) / ras.cell) + 1) *
             (std::trunc((hi[1] - ras.lo[1]) / ras.cell) + 1) >
         5e7)
    ras.cell *= 2;
  ras.W = int(std::trunc((hi[0] - ras.lo[0]) / ras.cell)) + 1;
  ras.H = int(std::trunc((hi[1] - ras.lo[1]) / ras.cell)) + 1;
  // Each level is drawn on a raster of its own, as many at once as keep the
  // rasters within about 32 million cells.
  const int64_t budget =
      std::max<int64_t>(1, (int64_t(1) << 25) / (int64_t(ras.W) * int64_t(ras.H)));
  const int levelWorkers =
      int(std::min<int64_t>(core::LoopWorkers(kGapLevels.size() + 1, workers), budget));

  // 4. Enclosed gaps: unlabelled cells the outside fill does not reach, at
  // the pads' top and at heights down to their narrower foot, where discs
  // that cover a gap at the top may leave a pocket between them. A pocket
  // is widest at the foot, on the plate, and only one closed there keeps
  // resin (one open there drains to the side): the foot is also drawn with
  // the discs narrowed by most of a cell, so a pocket narrower than a cell,
  // which the printer's far finer pixels still see, shows as well.
  const float narrowed = 0.75f * ras.cell;
  std::array<std::set<int>, kGapLevels.size() + 1> rings;
  (void)core::ParallelForScratch<padScratch>(
      int64_t(rings.size()), levelWorkers, {}, [&](int64_t l, padScratch& sc) {
        sc.like(ras);
        const bool foot = size_t(l) == kGapLevels.size();
        ringGroups(sc, ds, group, thickness, foot ? 1.0f : kGapLevels[size_t(l)],
                   foot ? narrowed : 0, rings[size_t(l)]);
      });
  std::set<int> ring;
  for (const std::set<int>& r : rings) ring.insert(r.begin(), r.end());
  // 5. Single pads, and the rim points of the ring groups.
  std::vector<std::pair<int, std::vector<XY>>> rims;
  auto rimOf = [&](int grp) -> std::vector<XY>& {
    for (auto& [g, pts] : rims)
      if (g == grp) return pts;
    return rims.emplace_back(grp, std::vector<XY>{}).second;
  };
  for (size_t i = 0; i < ds.size(); ++i) {
    const disc& d = ds[i];
    if (ring.count(group[i])) {
      std::vector<XY>& pts = rimOf(group[i]);
      for (int k = 0; k < 16; ++k) {
        double a = k * std::numbers::pi / 8;
        pts.push_back({d.x + d.r * float(std::cos(a)), d.y + d.r * float(std::sin(a))});
      }
    } else {
      m.Frustum({d.x, d.y, 0}, {d.x, d.y, thickness}, d.r - std::min(thickness, d.r / 2), d.r, 32);
    }
  }

  // 6. One slab per ring group.
  double vol = 0;
  for (auto& [grp, pts] : rims) {
    polygon hull = convexHull(pts);
    if (hull.size() < 3) continue;
    mesh::Mesh slab;
    slab.Slab(inset(hull, thickness), hull, 0, thickness);
    vol += slab.Volume();
    m.Append(slab);
  }

  // 7. The single pads' volume from four height steps of their union.
  std::array<int64_t, kVolumeLevels.size()> covered{};
  (void)core::ParallelForScratch<padScratch>(
      int64_t(kVolumeLevels.size()), levelWorkers, {}, [&](int64_t l, padScratch& sc) {
        covered[size_t(l)] = sc.like(ras).draw(ds, group, thickness, kVolumeLevels[size_t(l)],
                                               [&](int g) { return ring.count(g) == 0; });
      });
  for (int64_t n : covered) vol += double(n) * ras.cell * ras.cell * thickness / 4;
  return vol;
}

}  // namespace support
