// Mesh repair: finding boundary edges, tracing them into loops, capping the
// loops by ear clipping, and winding every connected part outward. The
// passes over every triangle that find boundary vertices and parts are in
// repair_scan.cpp.
//
// Sections: boundary edges; loops; caps; parts and their winding; Solid.
#include "mesh/repair.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <unordered_map>

#include "mesh/repair_scan.h"

namespace mesh {

namespace {

// ---- Boundary edges ----

// A directed edge a→b.
struct edge {
  uint32_t a = 0, b = 0;
};

uint64_t undirected(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

// The edges only one triangle uses, directed as that triangle runs, in
// triangle order. Every use of an edge touching a flagged vertex is counted
// exactly, and a boundary edge always touches one.
std::vector<edge> boundaryEdges(const Mesh& m, const std::vector<uint8_t>& flag, int workers) {
  const size_t nv = m.V.size();
  // The triangles touching a flagged vertex, found chunk by chunk and
  // joined in chunk order.
  std::vector<std::vector<uint32_t>> nearIn(chunksOf(m.T.size()));
  forChunks(m.T.size(), workers, [&](size_t c, size_t b, size_t e) {
    for (size_t i = b; i < e; ++i) {
      const Triangle& t = m.T[i];
      if (usable(t, nv) && (flag[t[0]] || flag[t[1]] || flag[t[2]])) {
        nearIn[c].push_back(uint32_t(i));
      }
    }
  });
  std::vector<uint32_t> near;
  for (const std::vector<uint32_t>& n : nearIn) near.insert(near.end(), n.begin(), n.end());
  std::unordered_map<uint64_t, uint32_t> uses;
  uses.reserve(near.size() * 3);
  for (uint32_t i : near) {
    const Triangle& t = m.T[i];
    for (int k = 0; k < 3; ++k) ++uses[undirected(t[k], t[(k + 1) % 3])];
  }
  std::vector<edge> out;
  for (uint32_t i : near) {
    const Triangle& t = m.T[i];
    for (int k = 0; k < 3; ++k) {
      uint32_t a = t[k], b = t[(k + 1) % 3];
      if ((flag[a] || flag[b]) && uses[undirected(a, b)] == 1) out.push_back({a, b});
    }
  }
  return out;
}

// ---- Loops ----

// Chains the boundary edges into closed loops of vertices (v0 → v1 → … → v0
// as the mesh runs along them). Where several boundary edges leave one
// vertex, the first unused one in triangle order is followed. Edges of a
// chain that never returns to its start are counted in `open`.
std::vector<std::vector<uint32_t>> traceLoops(const std::vector<edge>& es, int& open) {
  // Outgoing edges per start vertex, as index ranges of a sorted list.
  std::vector<uint32_t> order(es.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t x, uint32_t y) { return es[x].a < es[y].a; });
  auto firstFrom = [&](uint32_t v) {
    return std::lower_bound(order.begin(), order.end(), v,
                            [&](uint32_t e, uint32_t vv) { return es[e].a < vv; });
  };
  std::vector<uint8_t> used(es.size(), 0);
  auto nextFrom = [&](uint32_t v) -> int64_t {
    for (auto it = firstFrom(v); it != order.end() && es[*it].a == v; ++it) {
      if (!used[*it]) return *it;
    }
    return -1;
  };

  std::vector<std::vector<uint32_t>> loops;
  for (size_t s = 0; s < es.size(); ++s) {
    if (used[s]) continue;
    used[s] = 1;
    std::vector<uint32_t> loop{es[s].a};
    uint32_t v = es[s].b;
    bool closed = true;
    while (v != es[s].a) {
      int64_t e = nextFrom(v);
      if (e < 0) {
        closed = false;
        break;
      }
      used[size_t(e)] = 1;
      loop.push_back(v);
      v = es[size_t(e)].b;
    }
    if (closed && loop.size() >= 3) {
      loops.push_back(std::move(loop));
    } else {
      open += int(loop.size());
    }
  }
  return loops;
}

// ---- Caps ----

struct xy {
  double x = 0, y = 0;
};

double orient2(xy a, xy b, xy c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The cap polygon's corners in its best-fitting plane (by the Newell normal),
// so that the polygon runs counter-clockwise; false when it spans no area.
bool project(const Mesh& m, const std::vector<uint32_t>& poly, std::vector<xy>& out) {
  double cx = 0, cy = 0, cz = 0;
  for (uint32_t v : poly) cx += m.V[v].X, cy += m.V[v].Y, cz += m.V[v].Z;
  const double n = double(poly.size());
  cx /= n, cy /= n, cz /= n;
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec p = m.V[poly[i]], q = m.V[poly[(i + 1) % poly.size()]];
    double px = p.X - cx, py = p.Y - cy, pz = p.Z - cz;
    double qx = q.X - cx, qy = q.Y - cy, qz = q.Z - cz;
    nx += py * qz - pz * qy, ny += pz * qx - px * qz, nz += px * qy - py * qx;
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(len > 0)) return false;
  nx /= len, ny /= len, nz /= len;
  // u: any unit vector across the normal; v = n × u, so (u, v, n) is right-handed.
  double ux = 0, uy = 0, uz = 0;
  if (std::fabs(nx) < 0.9) {
    ux = 0, uy = nz, uz = -ny;  // (1, 0, 0) × n
  } else {
    ux = -nz, uy = 0, uz = nx;  // (0, 1, 0) × n
  }
  const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
  ux /= ul, uy /= ul, uz /= ul;
  const double vx = ny * uz - nz * uy, vy = nz * ux - nx * uz, vz = nx * uy - ny * ux;
  out.clear();
  for (uint32_t v : poly) {
    double px = m.V[v].X - cx, py = m.V[v].Y - cy, pz = m.V[v].Z - cz;
    out.push_back({px * ux + py * uy + pz * uz, px * vx + py * vy + pz * vz});
  }
  return true;
}

// Loops longer than this are closed with a fan: ear clipping costs the
// square of the corners in the worst case.
constexpr size_t kEarClipMax = 50000;

// Triangulates a counter-clockwise polygon by ear clipping, appending
// triangles of corner positions. Where no ear is left (a polygon whose
// projection crosses itself), the next convex corner, or else any corner, is
// cut off, so a polygon of k corners always gives k − 2 triangles.
void earClip(const std::vector<xy>& p, std::vector<std::array<uint32_t, 3>>& out) {
  const uint32_t k = uint32_t(p.size());
  std::vector<uint32_t> prev(k), next(k);
  for (uint32_t i = 0; i < k; ++i) prev[i] = (i + k - 1) % k, next[i] = (i + 1) % k;
  auto convex = [&](uint32_t i) { return orient2(p[prev[i]], p[i], p[next[i]]) > 0; };
  std::vector<uint32_t> reflex;
  for (uint32_t i = 0; i < k; ++i) {
    if (!convex(i)) reflex.push_back(i);
  }
  auto inside = [&](xy a, xy b, xy c, xy q) {
    return orient2(a, b, q) >= 0 && orient2(b, c, q) >= 0 && orient2(c, a, q) >= 0;
  };
  auto isEar = [&](uint32_t i) {
    if (!convex(i)) return false;
    const uint32_t a = prev[i], c = next[i];
    for (uint32_t r : reflex) {
      if (r == a || r == i || r == c) continue;
      const xy q = p[r];
      auto same = [&](uint32_t j) { return q.x == p[j].x && q.y == p[j].y; };
      if (same(a) || same(i) || same(c)) continue;
      if (inside(p[a], p[i], p[c], q)) return false;
    }
    return true;
  };
  auto refresh = [&](uint32_t i) {
    auto it = std::find(reflex.begin(), reflex.end(), i);
    const bool is = !convex(i);
    if (is && it == reflex.end()) reflex.push_back(i);
    if (!is && it != reflex.end()) reflex.erase(it);
  };
  auto cut = [&](uint32_t i) {
    const uint32_t a = prev[i], c = next[i];
    out.push_back({a, i, c});
    next[a] = c, prev[c] = a;
    auto it = std::find(reflex.begin(), reflex.end(), i);
    if (it != reflex.end()) reflex.erase(it);
    refresh(a), refresh(c);
    return c;
  };

  uint32_t left = k, i = 0, tries = 0;
  while (left > 3) {
    if (isEar(i)) {
      i = cut(i), --left, tries = 0;
      continue;
    }
    i = next[i];
    if (++tries <= left) continue;
    uint32_t pick = i;
    for (uint32_t j = 0, c = i; j < left; ++j, c = next[c]) {
      if (convex(c)) {
        pick = c;
        break;
      }
    }
    i = cut(pick), --left, tries = 0;
  }
  out.push_back({prev[i], i, next[i]});
}

// The cap of one loop (v0 → … → vk−1 as the mesh runs): the polygon is
// taken the other way round, so every cap edge pairs with a boundary edge.
void capLoop(const Mesh& m, const std::vector<uint32_t>& loop, std::vector<Triangle>& out) {
  std::vector<uint32_t> poly(loop.rbegin(), loop.rend());
  std::vector<xy> flat;
  if (poly.size() > kEarClipMax || !project(m, poly, flat)) {
    for (size_t i = 1; i + 1 < poly.size(); ++i) out.push_back({poly[0], poly[i], poly[i + 1]});
    return;
  }
  std::vector<std::array<uint32_t, 3>> tris;
  earClip(flat, tris);
  for (const auto& t : tris) out.push_back({poly[t[0]], poly[t[1]], poly[t[2]]});
}

// ---- Parts and their winding ----

bool boxWithin(const Box& in, const Box& out) {
  return in.Lo.X >= out.Lo.X && in.Lo.Y >= out.Lo.Y && in.Lo.Z >= out.Lo.Z && in.Hi.X <= out.Hi.X &&
         in.Hi.Y <= out.Hi.Y && in.Hi.Z <= out.Hi.Z;
}

double dot3(const double* x, const double* y) { return x[0] * y[0] + x[1] * y[1] + x[2] * y[2]; }

// The solid angle of one triangle seen from the point, signed by its
// winding.
double solidAngle(const triangles& ts, const Triangle& t, Vec q) {
  double c[3][3];
  for (int k = 0; k < 3; ++k) {
    const Vec v = ts.m.V[t[k]];
    c[k][0] = double(v.X) - q.X, c[k][1] = double(v.Y) - q.Y, c[k][2] = double(v.Z) - q.Z;
  }
  const double *a = c[0], *b = c[1], *d = c[2];
  const double la = std::sqrt(dot3(a, a)), lb = std::sqrt(dot3(b, b)), ld = std::sqrt(dot3(d, d));
  const double bd[3] = {b[1] * d[2] - b[2] * d[1], b[2] * d[0] - b[0] * d[2],
                        b[0] * d[1] - b[1] * d[0]};
  const double den = la * lb * ld + dot3(a, b) * ld + dot3(a, d) * lb + dot3(b, d) * la;
  return 2 * std::atan2(dot3(a, bd), den);
}

// The point lies inside the closed part, whichever way it is wound: the
// part's solid angle seen from the point is a full sphere inside and none
// outside. The triangles' angles are found on all cores into `angle` and
// summed in triangle order, as one thread would.
bool contains(const triangles& ts, const part& p, Vec q, std::vector<double>& angle, int workers) {
  angle.resize(p.tris.size());
  forChunks(p.tris.size(), workers, [&](size_t, size_t from, size_t to) {
    for (size_t k = from; k < to; ++k) angle[k] = solidAngle(ts, ts[p.tris[k]], q);
  });
  double sum = 0;
  for (double a : angle) sum += a;
  return std::fabs(sum / (4 * std::numbers::pi)) > 0.5;
}

// Which parts to turn: a part is turned when the outermost part around it
// (itself when none holds it) encloses a negative volume. Parts are tried as
// containers largest first, so the first part found to hold another is the
// outermost one around it.
std::vector<uint8_t> partsToTurn(const triangles& ts, std::vector<part>& parts,
                                 const std::vector<int32_t>& of, int workers) {
  std::vector<uint8_t> turn(parts.size(), 0);
  if (std::none_of(parts.begin(), parts.end(), [](const part& p) { return p.volume < 0; }))
    return turn;
  if (parts.size() > 1) listTriangles(parts, of, workers);
  std::vector<size_t> bySize(parts.size());
  std::iota(bySize.begin(), bySize.end(), size_t{0});
  std::vector<double> angle;  // reused by every containment test
  std::stable_sort(bySize.begin(), bySize.end(), [&](size_t x, size_t y) {
    return std::fabs(parts[x].volume) > std::fabs(parts[y].volume);
  });
  for (size_t k = 0; k < bySize.size(); ++k) {
    const part& p = parts[bySize[k]];
    size_t outer = bySize[k];
    for (size_t j = 0; j < k; ++j) {
      const part& o = parts[bySize[j]];
      if (boxWithin(p.box, o.box) && contains(ts, o, ts.m.V[p.vertex], angle, workers)) {
        outer = bySize[j];
        break;
      }
    }
    turn[bySize[k]] = parts[outer].volume < 0;
  }
  return turn;
}

// Parts that still enclose no volume with their caps are sheets (a lone
// face, a flat open surface): capping them would only give the sheet a back
// face, so their caps are taken out again and their loops left open. Keeps
// `loopOf` in step with `caps` and counts the loops that stay closed.
void dropSheetCaps(const Mesh& m, const std::vector<part>& parts, const std::vector<int32_t>& of,
                   std::vector<Triangle>& caps, std::vector<uint32_t>& loopOf,
                   const std::vector<size_t>& loopSize, Repair& rep) {
  auto sheet = [&](const part& p) {
    const Vec d = p.box.Hi - p.box.Lo;
    const double e = std::max({d.X, d.Y, d.Z});
    return std::fabs(p.volume) <= 1e-6 * e * e * e;
  };
  std::vector<uint8_t> openLoop(loopSize.size(), 0);
  for (size_t i = 0; i < caps.size(); ++i) {
    const int32_t n = of[m.T.size() + i];
    if (n >= 0 && sheet(parts[size_t(n)])) openLoop[loopOf[i]] = 1;
  }
  std::vector<Triangle> kept;
  std::vector<uint32_t> keptLoop;
  for (size_t i = 0; i < caps.size(); ++i) {
    if (openLoop[loopOf[i]]) continue;
    kept.push_back(caps[i]);
    keptLoop.push_back(loopOf[i]);
  }
  for (size_t l = 0; l < loopSize.size(); ++l) {
    if (openLoop[l]) {
      rep.OpenEdges += int(loopSize[l]);
    } else {
      rep.Loops++;
    }
  }
  rep.CapTriangles = int(kept.size());
  caps = std::move(kept);
  loopOf = std::move(keptLoop);
}

}  // namespace

// ---- Solid ----

Mesh Solid(const Mesh& m, Repair* done, int workers) {
  Repair rep;
  bool open = false;
  const std::vector<uint8_t> flag = boundaryVertices(m, open, workers);
  std::vector<Triangle> caps;
  std::vector<uint32_t> loopOf;  // per cap triangle, its loop
  std::vector<size_t> loopSize;
  if (open) {
    for (const auto& loop : traceLoops(boundaryEdges(m, flag, workers), rep.OpenEdges)) {
      capLoop(m, loop, caps);
      loopOf.resize(caps.size(), uint32_t(loopSize.size()));
      loopSize.push_back(loop.size());
    }
  }

  std::vector<int32_t> of;
  std::vector<part> parts = partsOf(triangles{m, caps}, of, workers);
  if (!caps.empty()) {
    const size_t capped = caps.size();
    dropSheetCaps(m, parts, of, caps, loopOf, loopSize, rep);
    if (caps.size() != capped) parts = partsOf(triangles{m, caps}, of, workers);
  }
  const triangles ts{m, caps};
  const std::vector<uint8_t> turn = partsToTurn(ts, parts, of, workers);
  rep.Flipped = int(std::count(turn.begin(), turn.end(), uint8_t{1}));
  if (done != nullptr) *done = rep;
  if (!rep.Changed()) return m;
  std::vector<Triangle> tris(ts.size());
  forChunks(ts.size(), workers, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; ++i) {
      tris[i] = ts[i];
      if (of[i] >= 0 && turn[size_t(of[i])]) std::swap(tris[i][1], tris[i][2]);
    }
  });
  return Mesh{m.V, List<Triangle>(std::move(tris))};
}

}  // namespace mesh
