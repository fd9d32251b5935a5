// The solids of a placed column (tip cone, arm, foot cone, shaft, or a pin)
// and the diagonal braces between tall neighbouring columns. Every solid is a
// truncated cone appended to the support mesh; they overlap and the slicer
// fills their union.
#include <algorithm>
#include <cmath>
#include <stop_token>

#include "core/parallel.h"

#include "support/internal.h"

namespace support {

void build(const column& c, mesh::Mesh& m) {
  const float rt = c.sz.TipD / 2, rs = c.sz.ShaftD / 2;
  const int sides = c.sz.Sides;
  const Vec P = c.p.P;
  if (c.pin) {
    Vec mid = (P + c.foot).Scale(0.5f);
    m.Frustum(c.foot - Vec{0, 0, 0.2f}, mid, rt, rs, sides);
    m.Frustum(mid - Vec{0, 0, 0.05f}, P + Vec{0, 0, kTipDepth}, rs, rt, sides);
    return;
  }
  Vec u = (P - c.elbow).Normalize();
  m.Frustum(c.elbow, P + u.Scale(kTipDepth), rs, rt, sides);
  if (c.arm) {
    Vec v = (c.elbow - c.tip).Normalize();
    m.Frustum(c.tip - v.Scale(0.05f), c.elbow + v.Scale(0.05f), rs, rs, sides);
  }
  float start;
  if (c.p.OnBody) {
    float top = std::max(c.foot.Z + std::min((c.tip.Z - c.foot.Z) / 2, c.sz.TipLen), c.rest + 0.3f);
    m.Frustum(c.foot - Vec{0, 0, 0.2f}, {c.foot.X, c.foot.Y, top}, rt, rs, sides);
    start = top;
  } else {
    float h = std::min((c.tip.Z - c.foot.Z) / 3, 1.2f);
    const float rb = c.footR > 0 ? c.footR : c.sz.BaseD / 2;
    m.Frustum(c.foot - Vec{0, 0, 0.1f}, c.foot + Vec{0, 0, h}, rb, rs, sides);
    start = c.foot.Z;
  }
  m.Frustum({c.foot.X, c.foot.Y, start}, c.tip + Vec{0, 0, 0.05f}, rs, rs, sides);
}

namespace {

// The gap left between the foot cones of neighbouring columns, mm: a few
// pixels of the printer, so that the space between them stays open.
constexpr float kFootGap = 0.1f;

}  // namespace

void fitFeet(std::vector<column>& cols) {
  float widest = 0;
  for (const column& c : cols) widest = std::max(widest, c.sz.BaseD);
  if (!(widest > 0)) return;
  // Every column on the base with its foot, pins too (their lower cone
  // stands there as well).
  hash feet(widest + kFootGap);
  for (size_t i = 0; i < cols.size(); ++i)
    if (!cols[i].p.OnBody) feet.add(int32_t(i), cols[i].foot);
  for (size_t i = 0; i < cols.size(); ++i) {
    column& c = cols[i];
    if (c.p.OnBody || c.pin) continue;
    const float want = c.sz.BaseD / 2;
    const float d = feet.clearance(int32_t(i), 2 * want + kFootGap, c.foot);
    c.footR = std::max(std::min(want, (d - kFootGap) / 2), c.sz.ShaftD / 2);
  }
}

void brace(const grid& g, mesh::Mesh& m, const std::vector<column>& cols, float base, float clear,
           int workers) {
  auto braceable = [](const column& c) { return !c.p.OnBody && c.tip.Z - c.foot.Z >= 10; };
  struct pair {
    size_t i, j;
    float d;
  };
  // The pairs in building order: each column with its two nearest later
  // neighbours.
  std::vector<pair> pairs, near;
  for (size_t i = 0; i < cols.size(); ++i) {
    const column& a = cols[i];
    if (!braceable(a)) continue;
    near.clear();
    for (size_t j = i + 1; j < cols.size(); ++j) {
      const column& b = cols[j];
      if (!braceable(b)) continue;
      float dx = b.foot.X - a.foot.X, dy = b.foot.Y - a.foot.Y;
      float d = std::sqrt(dx * dx + dy * dy);
      if (d > 1.5f && d < 10) near.push_back({i, j, d});
    }
    std::stable_sort(near.begin(), near.end(),
                     [](const pair& x, const pair& y) { return x.d < y.d; });
    if (near.size() > 2) near.resize(2);
    pairs.insert(pairs.end(), near.begin(), near.end());
  }
  // The clear heights of every pair, tested in parallel, each pair in its
  // own slot; the braces are then built in order.
  std::vector<std::vector<float>> heights(pairs.size());
  (void)core::ParallelFor(int64_t(pairs.size()), workers, std::stop_token{}, [&](int64_t k) {
    const pair& n = pairs[size_t(k)];
    const column &a = cols[n.i], &b = cols[n.j];
    float rb = 0.3f * std::min(a.sz.ShaftD, b.sz.ShaftD);
    float top = std::min(a.tip.Z, b.tip.Z) - 1.5f;
    for (int h = 0;; ++h) {
      float z = base + 2 + 6 * float(h);
      if (!(z + n.d < top)) break;
      if (g.clearPath(rb + clear, {a.foot.X, a.foot.Y, z}, {b.foot.X, b.foot.Y, z + n.d}))
        heights[size_t(k)].push_back(z);
    }
  });
  for (size_t k = 0; k < pairs.size(); ++k) {
    const column &a = cols[pairs[k].i], &b = cols[pairs[k].j];
    float rb = 0.3f * std::min(a.sz.ShaftD, b.sz.ShaftD);
    for (float z : heights[k])
      m.Frustum({a.foot.X, a.foot.Y, z}, {b.foot.X, b.foot.Y, z + pairs[k].d}, rb, rb, 6);
  }
}

}  // namespace support
