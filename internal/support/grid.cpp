// The spatial queries of support generation: the triangle grid (heights
// below and above a point, segment and tube tests) and the point hash used
// while support points are chosen. All geometry is single precision.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>
#include <numbers>

#include "core/parallel.h"
#include "support/internal.h"

namespace support {

bool rayTri(Vec o, Vec d, Vec t0, Vec t1, Vec t2, float& t) {
  Vec e1 = t1 - t0, e2 = t2 - t0;
  Vec p = d.Cross(e2);
  float det = e1.Dot(p);
  if (det > -1e-9f && det < 1e-9f) return false;
  Vec s = o - t0;
  float u = s.Dot(p) / det;
  if (u < 0 || u > 1) return false;
  Vec q = s.Cross(e1);
  float v = d.Dot(q) / det;
  if (v < 0 || u + v > 1) return false;
  t = e2.Dot(q) / det;
  return true;
}

namespace {

// Triangles and cells per task of the parallel passes.
constexpr int64_t kBlock = 1 << 14;

int64_t blocks(size_t n) { return (int64_t(n) + kBlock - 1) / kBlock; }

// The cells [x0, x1] x [y0, y1] a triangle's XY box touches.
struct cellRange {
  int32_t x0, x1, y0, y1;
};

}  // namespace

grid newGrid(const mesh::Mesh& m, float cell, int workers) {
  grid g;
  g.m = &m;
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
  if (!(cell > 0)) cell = 2;
  // A grid beyond a few million cells (a model metres wide) would only cost
  // memory; a coarser cell answers every query the same.
  auto count = [&](float c, int axis) {
    double n = std::trunc((double(hi[axis]) - lo[axis]) / c) + 1;
    return std::isfinite(n) ? n : 1e18;
  };
  while (count(cell, 0) * count(cell, 1) > 4e6) cell *= 2;
  g.cell = cell;
  g.nx = static_cast<int>(std::trunc((hi[0] - lo[0]) / cell)) + 1;
  g.ny = static_cast<int>(std::trunc((hi[1] - lo[1]) / cell)) + 1;
  const size_t ncell = size_t(g.nx) * size_t(g.ny), nt = m.T.size();

  // 1. Each triangle's cells, and how many triangles each cell gets.
  std::unique_ptr<cellRange[]> range(new cellRange[nt]);
  std::vector<std::atomic<uint32_t>> fill(ncell);
  (void)core::ParallelFor(blocks(nt), workers, {}, [&](int64_t b) {
    const size_t end = std::min(nt, size_t(b + 1) * kBlock);
    for (size_t i = size_t(b) * kBlock; i < end; ++i) {
      auto [a, p, c] = m.Tri(i);
      float x0 = std::min({a.X, p.X, c.X}), x1 = std::max({a.X, p.X, c.X});
      float y0 = std::min({a.Y, p.Y, c.Y}), y1 = std::max({a.Y, p.Y, c.Y});
      cellRange& r = range[i];
      r.x0 = clampCell((x0 - g.lo[0]) / cell, g.nx), r.x1 = clampCell((x1 - g.lo[0]) / cell, g.nx);
      r.y0 = clampCell((y0 - g.lo[1]) / cell, g.ny), r.y1 = clampCell((y1 - g.lo[1]) / cell, g.ny);
      for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix)
          fill[size_t(ix) + size_t(iy) * size_t(g.nx)].fetch_add(1, std::memory_order_relaxed);
    }
  });

  // 2. Where each cell's list starts; the counters restart as fill positions.
  g.first.assign(ncell + 1, 0);
  for (size_t k = 0; k < ncell; ++k) {
    g.first[k + 1] = g.first[k] + fill[k].load(std::memory_order_relaxed);
    fill[k].store(0, std::memory_order_relaxed);
  }

  // 3. The lists, filled in any order, then each put in ascending order.
  g.ids.resize(g.first[ncell]);
  (void)core::ParallelFor(blocks(nt), workers, {}, [&](int64_t b) {
    const size_t end = std::min(nt, size_t(b + 1) * kBlock);
    for (size_t i = size_t(b) * kBlock; i < end; ++i) {
      const cellRange& r = range[i];
      for (int iy = r.y0; iy <= r.y1; ++iy)
        for (int ix = r.x0; ix <= r.x1; ++ix) {
          size_t k = size_t(ix) + size_t(iy) * size_t(g.nx);
          g.ids[g.first[k] + fill[k].fetch_add(1, std::memory_order_relaxed)] = uint32_t(i);
        }
    }
  });
  constexpr size_t kSortBlock = 64;  // cells
  (void)core::ParallelFor(int64_t((ncell + kSortBlock - 1) / kSortBlock), workers, {},
                          [&](int64_t b) {
                            const size_t end = std::min(ncell, size_t(b + 1) * kSortBlock);
                            for (size_t k = size_t(b) * kSortBlock; k < end; ++k) {
                              auto s = g.ids.begin() + std::ptrdiff_t(g.first[k]);
                              auto e = g.ids.begin() + std::ptrdiff_t(g.first[k + 1]);
                              if (!std::is_sorted(s, e)) std::sort(s, e);
                            }
                          });
  return g;
}

int grid::cellOf(float x, float y) const {
  if (!(x >= lo[0]) || !(y >= lo[1])) return -1;
  int ix = clampCell((x - lo[0]) / cell, nx);
  int iy = clampCell((y - lo[1]) / cell, ny);
  if (x > lo[0] + float(ix + 1) * cell || y > lo[1] + float(iy + 1) * cell) return -1;
  return ix + iy * nx;
}

namespace {

// The height of triangle (a, b, c) over (x, y), when (x, y) lies inside its
// XY projection (edges included) and the projection is not degenerate.
inline bool heightAt(Vec a, Vec b, Vec c, float x, float y, float& h) {
  float det = (b.Y - c.Y) * (a.X - c.X) + (c.X - b.X) * (a.Y - c.Y);
  if (det == 0) return false;
  float la = ((b.Y - c.Y) * (x - c.X) + (c.X - b.X) * (y - c.Y)) / det;
  float lb = ((c.Y - a.Y) * (x - c.X) + (a.X - c.X) * (y - c.Y)) / det;
  float lc = 1 - la - lb;
  if (la < 0 || lb < 0 || lc < 0) return false;
  h = la * a.Z + lb * b.Z + lc * c.Z;
  return true;
}

}  // namespace

float grid::zAt(float x, float y, float z) const {
  int k = cellOf(x, y);
  if (k < 0) return -kInf;
  float best = -kInf, lim = z - 0.001f;
  for (uint32_t t : in(size_t(k))) {
    auto [a, b, c] = m->Tri(t);
    float h;
    if (heightAt(a, b, c, x, y, h) && h < lim && h > best) best = h;
  }
  return best;
}

bool grid::restsOn(float x, float y, float z) const {
  int k = cellOf(x, y);
  if (k < 0) return false;
  float best = -kInf, lim = z - 0.001f;
  bool up = false;
  for (uint32_t t : in(size_t(k))) {
    auto [a, b, c] = m->Tri(t);
    float h;
    if (!heightAt(a, b, c, x, y, h) || !(h < lim) || h < best) continue;
    // Wound outward: counter-clockwise seen from above faces up.
    const bool faceUp = (b.X - a.X) * (c.Y - a.Y) - (b.Y - a.Y) * (c.X - a.X) > 0;
    up = h > best ? faceUp : (up || faceUp);
    best = h;
  }
  return up;
}

float grid::zAbove(float x, float y, float z) const {
  int k = cellOf(x, y);
  if (k < 0) return kInf;
  float best = kInf;
  for (uint32_t t : in(size_t(k))) {
    auto [a, b, c] = m->Tri(t);
    float h;
    if (heightAt(a, b, c, x, y, h) && h > z && h < best) best = h;
  }
  return best;
}

namespace {

// The 24 ring offsets of below and clearDown for radius 1: 8 at radius 1/2,
// then 16 at radius 1.
struct ring {
  float x[24], y[24];
  ring() {
    for (int k = 0; k < 8; ++k) {
      double a = k * 2 * std::numbers::pi / 8;
      x[k] = 0.5f * float(std::cos(a)), y[k] = 0.5f * float(std::sin(a));
    }
    for (int k = 0; k < 16; ++k) {
      double a = k * 2 * std::numbers::pi / 16;
      x[8 + k] = float(std::cos(a)), y[8 + k] = float(std::sin(a));
    }
  }
};
const ring kRing;

}  // namespace

bool grid::below(float r, float x, float y, float z, float& centre, float& top) const {
  centre = zAt(x, y, z);
  top = centre;
  for (int k = 0; k < 24; ++k) top = std::max(top, zAt(x + r * kRing.x[k], y + r * kRing.y[k], z));
  return top != -kInf;
}

bool grid::clearDown(float r, float x, float y, float z) const {
  if (zAt(x, y, z) != -kInf) return false;
  for (int k = 0; k < 24; ++k)
    if (zAt(x + r * kRing.x[k], y + r * kRing.y[k], z) != -kInf) return false;
  return true;
}

bool grid::hitBetween(Vec a, Vec b) const {
  Vec d = b - a;
  int cx0 = clampCell((std::min(a.X, b.X) - lo[0]) / cell, nx);
  int cx1 = clampCell((std::max(a.X, b.X) - lo[0]) / cell, nx);
  int cy0 = clampCell((std::min(a.Y, b.Y) - lo[1]) / cell, ny);
  int cy1 = clampCell((std::max(a.Y, b.Y) - lo[1]) / cell, ny);
  for (int iy = cy0; iy <= cy1; ++iy)
    for (int ix = cx0; ix <= cx1; ++ix)
      for (uint32_t t : in(size_t(ix) + size_t(iy) * size_t(nx))) {
        auto [p, q, s] = m->Tri(t);
        float tt;
        if (rayTri(a, d, p, q, s, tt) && tt > 0 && tt < 1) return true;
      }
  return false;
}

bool grid::clearPath(float r, Vec a, Vec b) const {
  if (hitBetween(a, b)) return false;
  float L = (b - a).Len();
  if (r >= L) return true;
  Vec ab = b - a;
  Vec d{ab.X / L, ab.Y / L, ab.Z / L};
  Vec h = std::fabs(d.X) > 0.9f ? Vec{0, 1, 0} : Vec{1, 0, 0};
  Vec s = d.Cross(h);
  if (s.Len() > 0) s = s.Normalize();
  Vec w = d.Cross(s);
  for (int i = 0; i < 8; ++i) {
    double th = i * std::numbers::pi / 4;
    Vec o = (s.Scale(float(std::cos(th))) + w.Scale(float(std::sin(th)))).Scale(r);
    if (hitBetween(a + d.Scale(r) + o, b + o)) return false;
  }
  return true;
}

// Point hash.

int32_t hash::keyAt(double v) const {
  double q = std::floor(v / double(cell));
  if (!(q > -2e9)) return int32_t(-2000000000);
  if (!(q < 2e9)) return int32_t(2000000000);
  return static_cast<int32_t>(q);
}

hash::key hash::keyOf(Vec p) const { return {keyAt(p.X), keyAt(p.Y), keyAt(p.Z)}; }

void hash::add(int32_t i, Vec p) {
  cells[keyOf(p)].push_back(i);
  if (size_t(i) >= pos.size()) pos.resize(size_t(i) + 1);
  pos[size_t(i)] = p;
}

template <class F>
void hash::each(float r, Vec p, F&& visit) const {
  double ed = std::ceil(double(r) / double(cell));
  int e = ed > 64 ? 64 : (ed > 0 ? int(ed) : 0);
  key k = keyOf(p);
  // Of the cells within e of p's, only those a point closer than r can lie
  // in: such a point is less than r away on every axis (the margin covers
  // the rounding of its float distance). The cells keep their order, so the
  // points come in the same order as from all cells within e.
  const double rr = double(r) * (1 + 1e-5) + 1e-6;
  auto from = [&](float v, int32_t c) { return std::max<int64_t>(int64_t(c) - e, keyAt(v - rr)); };
  auto to = [&](float v, int32_t c) { return std::min<int64_t>(int64_t(c) + e, keyAt(v + rr)); };
  const int64_t x0 = from(p.X, k.x), x1 = to(p.X, k.x);
  const int64_t y0 = from(p.Y, k.y), y1 = to(p.Y, k.y);
  const int64_t z0 = from(p.Z, k.z), z1 = to(p.Z, k.z);
  for (int64_t z = z0; z <= z1; ++z)
    for (int64_t y = y0; y <= y1; ++y)
      for (int64_t x = x0; x <= x1; ++x) {
        auto it = cells.find({int32_t(x), int32_t(y), int32_t(z)});
        if (it == cells.end()) continue;
        for (int32_t i : it->second)
          if (visit(i, pos[size_t(i)])) return;
      }
}

bool hash::near(float r, Vec p) const {
  bool found = false;
  each(r, p, [&](int32_t, Vec q) { return found = (q - p).Len() < r; });
  return found;
}

int32_t hash::nearest(float r, Vec p) const {
  int32_t best = -1;
  float bd = 0;
  each(r, p, [&](int32_t i, Vec q) {
    float d = (q - p).Len();
    if (d < r && (best < 0 || d < bd)) best = i, bd = d;
    return false;
  });
  return best;
}

float hash::clearance(int32_t self, float r, Vec p) const {
  float best = r;
  each(r, p, [&](int32_t i, Vec q) {
    if (i != self) best = std::min(best, (q - p).Len());
    return false;
  });
  return best;
}

}  // namespace support
