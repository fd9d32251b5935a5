// Caps of the repair: fitting a loop's plane, triangulating it by ear
// clipping, and comparing the cap's volume with the slicer's closing of the
// open loop.
//
// Sections: the loop's plane; ear clipping; volumes.
#include "mesh/repair_caps.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace mesh {

namespace {

// ---- The loop's plane ----

struct xy {
  double x = 0, y = 0;
};

double orient2(xy a, xy b, xy c) { return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x); }

// The best-fitting plane of a polygon (through its centroid, normal by
// Newell's sum) with two axes u, v across it, (u, v, n) right-handed.
struct plane {
  double c[3] = {0, 0, 0}, n[3] = {0, 0, 0}, u[3] = {0, 0, 0}, v[3] = {0, 0, 0};

  // Distance of p from the plane, signed along n.
  double height(Vec p) const {
    return (p.X - c[0]) * n[0] + (p.Y - c[1]) * n[1] + (p.Z - c[2]) * n[2];
  }
  xy at(Vec p) const {
    const double d[3] = {p.X - c[0], p.Y - c[1], p.Z - c[2]};
    return {d[0] * u[0] + d[1] * u[1] + d[2] * u[2], d[0] * v[0] + d[1] * v[1] + d[2] * v[2]};
  }
};

// False when the polygon spans no area.
bool fit(const Mesh& m, const std::vector<uint32_t>& poly, plane& pl) {
  double* c = pl.c;
  for (uint32_t v : poly) c[0] += m.V[v].X, c[1] += m.V[v].Y, c[2] += m.V[v].Z;
  const double k = double(poly.size());
  c[0] /= k, c[1] /= k, c[2] /= k;
  double nx = 0, ny = 0, nz = 0;
  for (size_t i = 0; i < poly.size(); ++i) {
    const Vec p = m.V[poly[i]], q = m.V[poly[(i + 1) % poly.size()]];
    double px = p.X - c[0], py = p.Y - c[1], pz = p.Z - c[2];
    double qx = q.X - c[0], qy = q.Y - c[1], qz = q.Z - c[2];
    nx += py * qz - pz * qy, ny += pz * qx - px * qz, nz += px * qy - py * qx;
  }
  const double len = std::sqrt(nx * nx + ny * ny + nz * nz);
  if (!(len > 0)) return false;
  nx /= len, ny /= len, nz /= len;
  pl.n[0] = nx, pl.n[1] = ny, pl.n[2] = nz;
  // u: any unit vector across the normal; v = n × u.
  double ux = 0, uy = 0, uz = 0;
  if (std::fabs(nx) < 0.9) {
    ux = 0, uy = nz, uz = -ny;  // (1, 0, 0) × n
  } else {
    ux = -nz, uy = 0, uz = nx;  // (0, 1, 0) × n
  }
  const double ul = std::sqrt(ux * ux + uy * uy + uz * uz);
  pl.u[0] = ux / ul, pl.u[1] = uy / ul, pl.u[2] = uz / ul;
  pl.v[0] = ny * pl.u[2] - nz * pl.u[1];
  pl.v[1] = nz * pl.u[0] - nx * pl.u[2];
  pl.v[2] = nx * pl.u[1] - ny * pl.u[0];
  return true;
}

// The distance a loop's corners may lie from its plane.
double flatness(const Mesh& m, const std::vector<uint32_t>& loop) {
  Box b{m.V[loop[0]], m.V[loop[0]]};
  for (uint32_t v : loop) {
    const Vec p = m.V[v];
    b.Lo = {std::min(b.Lo.X, p.X), std::min(b.Lo.Y, p.Y), std::min(b.Lo.Z, p.Z)};
    b.Hi = {std::max(b.Hi.X, p.X), std::max(b.Hi.Y, p.Y), std::max(b.Hi.Z, p.Z)};
  }
  const double dx = double(b.Hi.X) - b.Lo.X, dy = double(b.Hi.Y) - b.Lo.Y,
               dz = double(b.Hi.Z) - b.Lo.Z;
  return kFlatShare * std::sqrt(dx * dx + dy * dy + dz * dz) + kFlatMM;
}

bool flat(const Mesh& m, const std::vector<uint32_t>& loop, const plane& pl) {
  const double most = flatness(m, loop);
  return std::all_of(loop.begin(), loop.end(),
                     [&](uint32_t v) { return std::fabs(pl.height(m.V[v])) <= most; });
}

// ---- Ear clipping ----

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

// ---- Volumes ----

struct dvec {
  double x = 0, y = 0, z = 0;
};

dvec rel(Vec p, Vec o) { return {double(p.X) - o.X, double(p.Y) - o.Y, double(p.Z) - o.Z}; }

// Follows the loop's edges that cross a height, as the slicer meets them.
struct crossing {
  double x = 0, y = 0;
  bool up = false;  // the edge climbs: the layer's contour runs into the hole here
};

// Most crossings of one height followed; a loop crossing a height more often
// is not judged.
constexpr size_t kMostCrossings = 64;

// What the slicer's closing segments add to the area at height z (about the
// origin of the points): each contour end, where the layer's contour runs
// into the hole, is joined to the nearest start not yet taken.
double closingArea(std::vector<crossing>& cs) {
  std::vector<uint8_t> taken(cs.size(), 0);
  double area = 0;
  for (const crossing& e : cs) {
    if (!e.up) continue;
    size_t best = cs.size();
    double bestD = 0;
    for (size_t s = 0; s < cs.size(); ++s) {
      if (cs[s].up || taken[s]) continue;
      const double dx = cs[s].x - e.x, dy = cs[s].y - e.y, d = dx * dx + dy * dy;
      if (best == cs.size() || d < bestD) best = s, bestD = d;
    }
    if (best == cs.size()) continue;
    taken[best] = 1;
    area += 0.5 * (e.x * cs[best].y - cs[best].x * e.y);
  }
  return area;
}

}  // namespace

std::vector<Triangle> capOf(const Mesh& m, const std::vector<uint32_t>& loop) {
  // The polygon is taken the other way round, so every cap edge pairs with
  // a boundary edge.
  std::vector<uint32_t> poly(loop.rbegin(), loop.rend());
  std::vector<Triangle> out;
  plane pl;
  if (!fit(m, poly, pl) || !flat(m, loop, pl)) return out;
  if (poly.size() > kEarClipMax) {
    for (size_t i = 1; i + 1 < poly.size(); ++i) out.push_back({poly[0], poly[i], poly[i + 1]});
    return out;
  }
  std::vector<xy> flatPoly;
  for (uint32_t v : poly) flatPoly.push_back(pl.at(m.V[v]));
  std::vector<std::array<uint32_t, 3>> tris;
  earClip(flatPoly, tris);
  for (const auto& t : tris) out.push_back({poly[t[0]], poly[t[1]], poly[t[2]]});
  return out;
}

double closingVolume(const Mesh& m, const std::vector<uint32_t>& loop, Vec o) {
  const size_t k = loop.size();
  std::vector<double> levels;
  std::vector<size_t> rising;  // the edges that are not level, by lower end
  for (size_t i = 0; i < k; ++i) {
    levels.push_back(m.V[loop[i]].Z);
    if (m.V[loop[i]].Z != m.V[loop[(i + 1) % k]].Z) rising.push_back(i);
  }
  std::sort(levels.begin(), levels.end());
  levels.erase(std::unique(levels.begin(), levels.end()), levels.end());
  auto lowZ = [&](size_t i) { return std::min(m.V[loop[i]].Z, m.V[loop[(i + 1) % k]].Z); };
  auto highZ = [&](size_t i) { return std::max(m.V[loop[i]].Z, m.V[loop[(i + 1) % k]].Z); };
  std::stable_sort(rising.begin(), rising.end(),
                   [&](size_t a, size_t b) { return lowZ(a) < lowZ(b); });

  // Between two neighbouring corner heights the same edges cross, each
  // crossing moves linearly and the closing area is quadratic in z: two
  // Gauss points integrate it exactly.
  const double g = 0.5 / std::sqrt(3.0);
  std::vector<size_t> active;
  std::vector<crossing> cs;
  size_t next = 0;
  double volume = 0;
  for (size_t j = 0; j + 1 < levels.size(); ++j) {
    const double z0 = levels[j], z1 = levels[j + 1];
    while (next < rising.size() && lowZ(rising[next]) <= z0) active.push_back(rising[next++]);
    std::erase_if(active, [&](size_t i) { return highZ(i) <= z0; });
    if (active.size() > kMostCrossings) return std::numeric_limits<double>::quiet_NaN();
    for (double f : {0.5 - g, 0.5 + g}) {
      const double z = z0 + f * (z1 - z0);
      cs.clear();
      for (size_t i : active) {
        const dvec p = rel(m.V[loop[i]], o), q = rel(m.V[loop[(i + 1) % k]], o);
        const double t = (z - o.Z - p.z) / (q.z - p.z);
        cs.push_back({p.x + t * (q.x - p.x), p.y + t * (q.y - p.y), p.z < q.z});
      }
      volume += 0.5 * (z1 - z0) * closingArea(cs);
    }
  }
  return volume;
}

double capVolume(const Mesh& m, std::span<const Triangle> cap, Vec o) {
  // A triangle adds to each layer the flux of (x, y, 0) / 2 through it: its
  // area vector's x and y parts against its centroid.
  double volume = 0;
  for (const Triangle& t : cap) {
    const dvec a = rel(m.V[t[0]], o), b = rel(m.V[t[1]], o), c = rel(m.V[t[2]], o);
    const dvec e{b.x - a.x, b.y - a.y, b.z - a.z}, f{c.x - a.x, c.y - a.y, c.z - a.z};
    const double nx = 0.5 * (e.y * f.z - e.z * f.y), ny = 0.5 * (e.z * f.x - e.x * f.z);
    volume += 0.5 * ((a.x + b.x + c.x) / 3 * nx + (a.y + b.y + c.y) / 3 * ny);
  }
  return volume;
}

bool capKeepsVolume(const Mesh& m, const std::vector<uint32_t>& loop, std::span<const Triangle> cap,
                    double partVolume) {
  const Vec o = m.V[loop[0]];
  const double closing = closingVolume(m, loop, o);
  if (std::isnan(closing)) return true;
  const double gain = (capVolume(m, cap, o) - closing) * (partVolume < 0 ? -1 : 1);
  return gain >= -(kVolumeShare * std::fabs(partVolume) + kVolumeMM3);
}

}  // namespace mesh
