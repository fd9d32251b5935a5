// Column placement: for each point a tip cone down to an elbow, then a
// straight shaft (possibly slid sideways), a bent arm out to free space, or a
// shaft standing on a lower part of the model; short gaps get a pin. Points
// inside cavities get columns down to the cavity floor. All points are placed
// in parallel, each worker writing only the records of the indices it takes.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "core/parallel.h"
#include "support/internal.h"

namespace support {

std::vector<Vec> slideOffsets(float T) {
  std::vector<Vec> out{{0, 0, 0}};
  for (float f : {0.35f, 0.7f, 1.0f})
    for (int k = 0; k < 8; ++k) {
      double a = k * std::numbers::pi / 4;
      out.push_back(Vec{float(std::cos(a)), float(std::sin(a)), 0}.Scale(f).Scale(T));
    }
  return out;
}

std::vector<Vec> armEnds(float reach, Vec from, Vec n) {
  std::vector<float> reaches;
  for (float r : {2.5f, 4.0f, 6.0f, 8.5f, 12.0f, 16.0f})
    if (r < reach - 0.5f) reaches.push_back(r);
  if (reach >= 1) reaches.push_back(reach);
  double phi = (n.X * n.X + n.Y * n.Y < 1e-4f) ? 0 : std::atan2(double(n.Y), double(n.X));
  std::vector<Vec> out;
  for (float R : reaches) {
    for (int j = 0; j < 16; ++j) {
      // k = 0, +1, -1, +2, -2, ..., +7, -7, +8
      int k = (j + 1) / 2 * (j % 2 == 1 ? 1 : -1);
      if (j == 15) k = 8;
      double a = phi + k * std::numbers::pi / 8;
      out.push_back({from.X + R * float(std::cos(a)), from.Y + R * float(std::sin(a)), from.Z - R});
    }
  }
  return out;
}

namespace {

struct router {
  const grid& g;
  float base, clear;
  const Options& o;
  Size sz;
  float T, r, L;
  bool pastEdge = false;
  bool inHole = false;  // some route was stopped only by a drilled hole

  // No drilled hole comes within rad of the segment a→b. A support's
  // contact and its foot on the model lie on material the hole left; the
  // axes of its cones, shaft and arm never enter a hole, so no support
  // stands in one (it may reach over the rim of a mouth it holds).
  bool clearOfHoles(Vec a, Vec b, float rad = 0) {
    if (o.Holes.empty() || !crossesBore(o.Holes, a, b, rad)) return true;
    inHole = true;
    return false;
  }

  bool inBed(Vec c) const {
    if (o.Bed[0] >= o.Bed[2]) return true;
    float h = sz.BaseD / 2 + 0.3f;
    return c.X - h >= o.Bed[0] && c.Y - h >= o.Bed[1] && c.X + h <= o.Bed[2] && c.Y + h <= o.Bed[3];
  }
  // Clear below and inside the printable area; a clear top past the edge
  // only sets pastEdge.
  bool usable(Vec c) {
    if (!g.clearDown(L, c.X, c.Y, c.Z)) return false;
    if (inBed(c)) return true;
    pastEdge = true;
    return false;
  }
  // A shaft from c down onto the model.
  bool stand(Vec c, column& col) {
    float centre, top;
    if (!g.below(L, c.X, c.Y, c.Z, centre, top)) return false;
    if (!std::isfinite(centre) || c.Z - top < T + 0.5f || top - centre > 1.5f * T) return false;
    if (!g.restsOn(c.X, c.Y, c.Z)) return false;
    const Vec foot{c.X, c.Y, centre};
    if (!clearOfHoles(c, foot) || !clearOfHoles(foot, foot, r)) return false;
    col.tip = c;
    col.foot = {c.X, c.Y, centre};
    col.rest = top;
    col.p.Foot = col.foot;
    col.p.OnBody = true;
    return true;
  }
};

// The model covers the disc of radius r around p from a height of at most
// top: the model's underside lies over every ring sample of the disc, no
// higher than top.
bool coveredAbove(const grid& g, Vec p, float r, float top) {
  for (int k = 0; k < 8; ++k) {
    const double a = k * std::numbers::pi / 4;
    const float x = p.X + r * float(std::cos(a)), y = p.Y + r * float(std::sin(a));
    if (!(g.zAbove(x, y, p.Z - r - 0.3f) <= top)) return false;
  }
  return true;
}

}  // namespace

Vec tipInside(const grid& g, const Point& pt, const Size& sz) {
  // The tip reaches kTipDepth into the model, leaning from straight up by
  // at most the lean of its cone; within those layers its section must stay
  // inside the model's outline or it prints as a nub on the side wall.
  const Vec dir = (pt.N + Vec{0, 0, -1.5f}).Normalize();
  const float lean = kTipDepth * std::sqrt(dir.X * dir.X + dir.Y * dir.Y);
  const float T = std::max(sz.TipLen, 0.1f);
  const float r = sz.TipD / 2 + (sz.ShaftD - sz.TipD) / 2 * kTipDepth / T + lean + 0.03f;
  // The underside over the disc may rise by its radius (an overhang face is
  // at most 45 degrees from level) plus the tip's depth.
  auto reach = [&](Vec q) { return q.Z + r + kTipDepth; };
  Vec p = pt.P;
  for (int step = 0; step < 4; ++step) {
    if (coveredAbove(g, p, r, reach(p))) return p;
    // Away from the ring samples the model does not cover.
    float dx = 0, dy = 0;
    for (int k = 0; k < 8; ++k) {
      const double a = k * std::numbers::pi / 4;
      const float cx = float(std::cos(a)), cy = float(std::sin(a));
      if (!(g.zAbove(p.X + r * cx, p.Y + r * cy, p.Z - r - 0.3f) <= reach(p))) dx -= cx, dy -= cy;
    }
    const float len = std::sqrt(dx * dx + dy * dy);
    if (!(len > 0)) break;
    const float x = p.X + dx / len * r, y = p.Y + dy / len * r;
    const float z = g.zAbove(x, y, p.Z - r - 0.3f);
    if (!(z <= p.Z + r)) break;  // no underside within reach there
    p = {x, y, z};
  }
  return pt.P;
}

placed placeColumn(const grid& g, float base, float clear, const Point& pt, const Options& o) {
  placed out;
  router rt{g, base, clear, o, SizeFor(pt.Size, o), 0, 0, 0};
  rt.T = rt.sz.TipLen, rt.r = rt.sz.ShaftD / 2, rt.L = rt.r + clear;
  const float T = rt.T;
  column col;
  col.p = pt;
  if (!pt.Manual) col.p.P = tipInside(g, pt, rt.sz);
  const Vec P = col.p.P;
  auto fail = [&](DropReason why) {
    out.why = why;
    out.ok = false;
    return out;
  };
  auto done = [&] {
    out.c = col;
    out.why = NoWayDown;
    out.ok = true;
    return out;
  };
  const DropReason noWay = o.OnModel ? NoWayDown : NotOnModel;
  // Just outside the surface there is material when the face belongs to a
  // shell inside another: the highest surface below faces down.
  if (const Vec out1 = P + pt.N.Scale(0.1f); !pt.Manual &&
                                             std::isfinite(g.zAt(out1.X, out1.Y, out1.Z)) &&
                                             !g.restsOn(out1.X, out1.Y, out1.Z)) {
    out.within = true;
    return fail(NoWayDown);
  }
  if (!rt.clearOfHoles(P, P, kRimMargin)) return fail(InHole);  // on material cut away

  // 1-2. The gap below; short points get a pin where they can.
  float zb = std::max(g.zAt(P.X, P.Y, P.Z - 0.05f), base);
  float gap = P.Z - zb;
  bool isShort = gap < 2 * T + 1;
  if (isShort) {
    if (gap < 0.3f) return fail(TooClose);
    const Vec foot{P.X, P.Y, zb};
    if ((zb <= base || (o.OnModel && g.restsOn(P.X, P.Y, P.Z - 0.05f))) &&
        rt.clearOfHoles(foot, P) && (zb <= base || rt.clearOfHoles(foot, foot, kRimMargin))) {
      col.tip = P;
      col.foot = {P.X, P.Y, zb};
      col.elbow = P;
      col.pin = true;
      col.p.Foot = col.foot;
      col.p.OnBody = zb > base;
      return done();
    }
  }

  // 3. Tip cone leaning from the normal towards straight down; straight down
  // when the leaning cone would cross the model. The straight cone must be
  // clear as well, or the point has no way down.
  Vec start = P + pt.N.Scale(0.1f);
  Vec dir = (pt.N + Vec{0, 0, -1.5f}).Normalize();
  Vec G = P + dir.Scale(T);
  if (g.hitBetween(start, G) || !rt.clearOfHoles(G, P)) {
    G = P - Vec{0, 0, T};
    if (g.hitBetween(start, G)) return fail(noWay);
  }
  // A cone into a hole leaves only the slid columns, whose cones lean away.
  const bool coneClear = rt.clearOfHoles(G, P);
  // 4.
  if (G.Z <= base + 0.5f) return fail(TooLow);

  // 6. Straight columns, slid sideways up to the tip length.
  std::vector<Vec> r1;
  if (!isShort) {
    std::vector<Vec> offsets = slideOffsets(T);
    for (size_t k = 0; k < offsets.size(); ++k) {
      Vec c = G + offsets[k];
      if ((k > 0 || !coneClear) && (g.hitBetween(start, c) || !rt.clearOfHoles(c, P))) continue;
      if (rt.usable(c) && rt.clearOfHoles(c, {c.X, c.Y, base})) {
        col.tip = col.elbow = c;
        col.foot = {c.X, c.Y, base};
        col.p.Foot = col.foot;
        return done();
      }
      r1.push_back(c);
    }
  }
  // 7. Shafts standing on the model.
  if (o.OnModel)
    for (Vec c : r1)
      if (rt.stand(c, col)) {
        col.elbow = c;
        return done();
      }
  // 8. Bent arms.
  std::vector<Vec> r2;
  if (coneClear)
    for (Vec E : armEnds(o.ArmMM, G, pt.N)) {
      if (E.Z < base + 1.5f || !g.clearPath(rt.L, G, E) || !rt.clearOfHoles(G, E)) continue;
      if (rt.usable(E) && rt.clearOfHoles(E, {E.X, E.Y, base})) {
        col.tip = E;
        col.elbow = G;
        col.arm = true;
        col.foot = {E.X, E.Y, base};
        col.p.Foot = col.foot;
        return done();
      }
      r2.push_back(E);
    }
  // 9.
  if (o.OnModel)
    for (Vec E : r2)
      if (rt.stand(E, col)) {
        col.elbow = G;
        col.arm = true;
        return done();
      }
  // 10.
  if (rt.pastEdge) return fail(PastEdge);
  if (rt.inHole) return fail(InHole);
  return fail(noWay);
}

namespace {

// The closest distance between the segments p1→q1 and p2→q2.
float segmentDistance(Vec p1, Vec q1, Vec p2, Vec q2) {
  const Vec d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  const float a = d1.Dot(d1), e = d2.Dot(d2), f = d2.Dot(r);
  float s = 0, t = 0;
  if (a <= 1e-12f && e <= 1e-12f) return r.Len();
  if (a <= 1e-12f) {
    t = std::clamp(f / e, 0.0f, 1.0f);
  } else {
    const float c = d1.Dot(r);
    if (e <= 1e-12f) {
      s = std::clamp(-c / a, 0.0f, 1.0f);
    } else {
      const float b = d1.Dot(d2), den = a * e - b * b;
      s = den > 0 ? std::clamp((b * f - c * e) / den, 0.0f, 1.0f) : 0;
      t = (b * s + f) / e;
      if (t < 0) {
        t = 0, s = std::clamp(-c / a, 0.0f, 1.0f);
      } else if (t > 1) {
        t = 1, s = std::clamp((b - c) / a, 0.0f, 1.0f);
      }
    }
  }
  return ((p1 + d1 * s) - (p2 + d2 * t)).Len();
}

}  // namespace

bool crossesBore(const std::vector<Bore>& holes, Vec a, Vec b, float r) {
  for (const Bore& h : holes)
    if (segmentDistance(a, b, h.A, h.B) < h.R + r) return true;
  return false;
}

namespace {

// The point of segment a→b nearest to p.
Vec nearestOnSegment(Vec a, Vec b, Vec p) {
  const Vec d = b - a;
  const float l2 = d.Dot(d);
  const float t = l2 > 0 ? std::clamp((p - a).Dot(d) / l2, 0.0f, 1.0f) : 0;
  return a + d * t;
}

}  // namespace

bool moveOutOfHoles(const grid& g, const std::vector<Bore>& holes, Vec& p, float margin) {
  Vec q = p;
  for (int step = 0; step < 6; ++step) {
    const Bore* in = nullptr;
    float depth = 0;
    for (const Bore& h : holes) {
      if (!crossesBore({h}, q, q, margin)) continue;
      const float d = (q - nearestOnSegment(h.A, h.B, q)).Len();
      if (in == nullptr || h.R + margin - d > depth) in = &h, depth = h.R + margin - d;
    }
    if (in == nullptr) {
      p = q;
      return true;
    }
    // Straight away from the hole's axis across the plate, onto the
    // underside there.
    const Vec axis = nearestOnSegment(in->A, in->B, q);
    float dx = q.X - axis.X, dy = q.Y - axis.Y, l = std::sqrt(dx * dx + dy * dy);
    if (!(l > 1e-4f)) {
      const Vec along = in->B - in->A;  // on the axis: across it
      dx = -along.Y, dy = along.X, l = std::sqrt(dx * dx + dy * dy);
      if (!(l > 1e-4f)) dx = 1, dy = 0, l = 1;
    }
    const float move = std::max(depth, 0.05f) + 0.05f;
    const float x = q.X + dx / l * move, y = q.Y + dy / l * move;
    const float z = g.zAbove(x, y, q.Z - move - 0.5f);
    if (!(z <= q.Z + move + 0.5f)) return false;  // no underside beside the hole
    q = {x, y, z};
  }
  return false;
}

bool keptOutIsland(const Options& o, Vec p, DropReason& why) {
  for (const Keep& k : o.Remove)
    if ((p - k.C).Len() < k.R) {
      why = Removed;
      return true;
    }
  if (crossesBore(o.Holes, p, p, 0)) {
    why = InHole;
    return true;
  }
  return false;
}

void innerColumns(const std::vector<Vec>& tops, std::vector<column>& cols, std::vector<Drop>& drops,
                  const Options& o, size_t islands) {
  if (!o.CavityFloor) return;
  const Size sz = o.Std.ShaftD > 0 ? o.Std : Sizes[size_t(std::clamp(o.MinSize, 0, 2))];
  const float T = sz.TipLen;
  for (size_t i = 0; i < tops.size(); ++i) {
    const Vec t = tops[i];
    const bool island = i >= islands;
    float floor = -kInf;
    for (float d : {0.05f, 0.25f, 0.5f, 1.0f}) {
      float f = o.CavityFloor(t - Vec{0, 0, d});
      if (std::isfinite(f)) {
        floor = f;
        break;
      }
    }
    if (!std::isfinite(floor)) {
      drops.push_back({t, NoWayDown, island});
      continue;
    }
    if (island) {
      // An island must be held: only a drilled hole in the way, a region
      // removed by hand or a floor too close stop it, and never silently.
      DropReason why = TooClose;
      bool dropped = t.Z - floor < 0.3f;
      if (!dropped && !(dropped = keptOutIsland(o, t, why))) {
        dropped = crossesBore(o.Holes, t, {t.X, t.Y, floor}, sz.ShaftD / 2);
        why = InHole;
      }
      if (dropped) {
        drops.push_back({t, why, true});
        continue;
      }
    } else {
      bool skip = t.Z - floor < 0.3f;
      for (const Keep& k : o.Avoid) {
        float dx = t.X - k.C.X, dy = t.Y - k.C.Y;
        if (k.C.Z - k.R <= t.Z && k.C.Z + k.R >= floor && std::sqrt(dx * dx + dy * dy) < k.R)
          skip = true;
      }
      for (const Keep& k : o.Remove)
        if ((t - k.C).Len() < k.R) skip = true;
      if (skip) continue;
    }
    column c;
    c.p.P = t;
    c.p.N = {0, 0, -1};
    c.p.Size = std::clamp(o.MinSize, 0, 2);
    c.p.Foot = {t.X, t.Y, floor};
    c.p.OnBody = true;
    c.p.Inside = true;
    c.sz = sz;
    c.tip = c.elbow = {t.X, t.Y, t.Z - T};
    c.foot = {t.X, t.Y, floor};
    c.rest = floor;
    c.pin = t.Z - floor < 2 * T + 1;
    cols.push_back(c);
  }
}

std::vector<placed> placeAll(const std::vector<Point>& pts, const grid& g, float base, float clear,
                             const Options& o, int workers) {
  std::vector<placed> out(pts.size());
  const float retry = std::min(clear, 0.5f);
  (void)core::ParallelFor(static_cast<int64_t>(pts.size()), workers, {}, [&](int64_t k) {
    const size_t i = static_cast<size_t>(k);
    placed p = placeColumn(g, base, clear, pts[i], o);
    if (!p.ok && !p.within && clear > retry &&
        (p.why == NoWayDown || p.why == NotOnModel || p.why == PastEdge || p.why == InHole)) {
      placed q = placeColumn(g, base, retry, pts[i], o);
      q.why = p.why;
      if (!q.ok) q.c = column{};
      p = q;
    }
    out[i] = p;
  });
  return out;
}

}  // namespace support
