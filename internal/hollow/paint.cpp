// The index of painted triangles that automatic holes keep away from.
#include <algorithm>
#include <cmath>

#include "hollow/work.h"

namespace hollow::detail {

namespace {

// floor(x), clamped to the int32 range (NaN gives the lowest value).
int32_t cellOf(float x) {
  double f = std::floor(double(x));
  // The negated test also catches NaN; casting NaN or an out-of-range value to int32_t would be
  // undefined.
  if (!(f >= INT32_MIN)) return INT32_MIN;
  if (f > INT32_MAX) return INT32_MAX;
  return int32_t(f);
}

}  // namespace

// The index keeps a pointer to m, so the mesh must outlive it with its triangles unchanged.
// Triangles past the end of mask count as unpainted.
std::optional<PaintGrid> newPaintGrid(const mesh::Mesh& m, std::span<const uint8_t> mask) {
  PaintGrid g;
  g.m = &m;
  g.lo = m.Bounds().Lo;
  const size_t n = std::min(m.T.size(), mask.size());
  bool any = false;
  for (size_t j = 0; j < n; ++j) {
    if (mask[j] == 0) continue;
    auto t = m.Tri(j);
    Vec lo = t[0], hi = t[0];
    for (Vec p : {t[1], t[2]}) {
      lo = {std::min(lo.X, p.X), std::min(lo.Y, p.Y), std::min(lo.Z, p.Z)};
      hi = {std::max(hi.X, p.X), std::max(hi.Y, p.Y), std::max(hi.Z, p.Z)};
    }
    std::array<int32_t, 3> a{cellOf((lo.X - g.lo.X) / g.cell), cellOf((lo.Y - g.lo.Y) / g.cell),
                             cellOf((lo.Z - g.lo.Z) / g.cell)};
    std::array<int32_t, 3> b{cellOf((hi.X - g.lo.X) / g.cell), cellOf((hi.Y - g.lo.Y) / g.cell),
                             cellOf((hi.Z - g.lo.Z) / g.cell)};
    // Enters the triangle in every cell its bounding box touches: one reaching from 3 to 9 mm in x
    // gets cells 0 to 2.
    for (int32_t x = a[0]; x <= b[0]; ++x)
      for (int32_t y = a[1]; y <= b[1]; ++y)
        for (int32_t z = a[2]; z <= b[2]; ++z) g.idx[{x, y, z}].push_back(uint32_t(j));
    // The first painted triangle replaces the zero-filled range, since merging with it would
    // stretch the range to cell 0.
    for (int k = 0; k < 3; ++k) {
      g.kmin[k] = any ? std::min(g.kmin[k], a[k]) : a[k];
      g.kmax[k] = any ? std::max(g.kmax[k], b[k]) : b[k];
    }
    any = true;
  }
  if (!any) return std::nullopt;
  return g;
}

bool PaintGrid::near(float r, Vec p) const {
  std::array<int32_t, 3> a{cellOf((p.X - r - lo.X) / cell), cellOf((p.Y - r - lo.Y) / cell),
                           cellOf((p.Z - r - lo.Z) / cell)};
  std::array<int32_t, 3> b{cellOf((p.X + r - lo.X) / cell), cellOf((p.Y + r - lo.Y) / cell),
                           cellOf((p.Z + r - lo.Z) / cell)};
  // Only cells that can hold triangles are visited, which also bounds the
  // loops for a huge radius.
  for (int k = 0; k < 3; ++k) {
    // A query box wholly outside the painted range ends up with a > b on some axis, so the loops
    // do not run and the answer is false.
    a[k] = std::max(a[k], kmin[k]);
    b[k] = std::min(b[k], kmax[k]);
  }
  for (int32_t x = a[0]; x <= b[0]; ++x)
    for (int32_t y = a[1]; y <= b[1]; ++y)
      for (int32_t z = a[2]; z <= b[2]; ++z) {
        auto it = idx.find({x, y, z});
        if (it == idx.end()) continue;
        for (uint32_t j : it->second) {
          auto t = m->Tri(j);
          if ((p - closest(p, t[0], t[1], t[2])).Len() <= r) return true;
        }
      }
  return false;
}

Vec closest(Vec p, Vec a, Vec b, Vec c) {
  Vec ab = b - a, ac = c - a, ap = p - a;
  float d1 = ab.Dot(ap), d2 = ac.Dot(ap);
  if (d1 <= 0 && d2 <= 0) return a;
  Vec bp = p - b;
  float d3 = ab.Dot(bp), d4 = ac.Dot(bp);
  if (d3 >= 0 && d4 <= d3) return b;
  float vc = d1 * d4 - d3 * d2;
  // For a = (0,0,0), b = (4,0,0), c = (0,4,0) and p = (1,-2,0), d1 = 4, d3 = -12 and vc = -128, so
  // the result is a quarter of the way along ab, at (1,0,0).
  if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
  Vec cp = p - c;
  float d5 = ab.Dot(cp), d6 = ac.Dot(cp);
  if (d6 >= 0 && d5 <= d6) return c;
  float vb = d5 * d2 - d1 * d6;
  if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
  float va = d3 * d6 - d5 * d4;
  if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0)
    return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
  // Reached when no corner or edge claimed p. va, vb and vc are the weights of a, b and c before
  // scaling; dividing by their sum makes them add up to 1, so a's weight need not appear.
  float denom = 1 / (va + vb + vc);
  return a + ab * (vb * denom) + ac * (vc * denom);
}

}  // namespace hollow::detail
