// Mesh repair: capping the holes (found in repair_loops.cpp, capped in
// repair_caps.cpp) where a cap belongs, and winding every connected part
// outward. The passes over every triangle that find boundary vertices and
// parts are in repair_scan.cpp.
//
// Sections: parts and their winding; which caps stay; Solid.
#include "mesh/repair.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <numeric>
#include <span>
#include <vector>

#include "mesh/repair_caps.h"
#include "mesh/repair_loops.h"
#include "mesh/repair_scan.h"

namespace mesh {

namespace {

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

// ---- Which caps stay ----

// The capped loops: each loop with its caps, caps[first[l]] up to
// caps[first[l + 1]].
struct capped {
  std::vector<std::vector<uint32_t>> loops;
  std::vector<Triangle> caps;
  std::vector<size_t> first{0};

  void add(std::vector<uint32_t> loop, const std::vector<Triangle>& cap) {
    loops.push_back(std::move(loop));
    caps.insert(caps.end(), cap.begin(), cap.end());
    first.push_back(caps.size());
  }
  std::span<const Triangle> capOfLoop(size_t l) const {
    return std::span<const Triangle>(caps).subspan(first[l], first[l + 1] - first[l]);
  }
};

// Takes the caps out of loops that are better left open, and counts the
// loops that stay closed:
//   - a part that still encloses no volume with its caps is a sheet (a lone
//     face, a flat open surface): a cap would only give it a back face;
//   - a cap that would leave the part less volume than the slicer gives it
//     with the loop open (which it closes layer by layer) is not used.
// Returns whether a cap was taken out.
bool dropCaps(const Mesh& m, const std::vector<part>& parts, const std::vector<int32_t>& of,
              capped& c, Repair& rep) {
  auto sheet = [&](const part& p) {
    const Vec d = p.box.Hi - p.box.Lo;
    const double e = std::max({d.X, d.Y, d.Z});
    return std::fabs(p.volume) <= 1e-6 * e * e * e;
  };
  capped kept;
  for (size_t l = 0; l < c.loops.size(); ++l) {
    const int32_t n = of[m.T.size() + c.first[l]];
    const part* p = n >= 0 ? &parts[size_t(n)] : nullptr;
    if (p != nullptr && sheet(*p)) {
      rep.OpenEdges += int(c.loops[l].size());
    } else if (p != nullptr && !capKeepsVolume(m, c.loops[l], c.capOfLoop(l), p->volume)) {
      rep.OpenEdges += int(c.loops[l].size());
      rep.Uncapped++;
    } else {
      const std::span<const Triangle> cap = c.capOfLoop(l);
      kept.add(std::move(c.loops[l]), std::vector<Triangle>(cap.begin(), cap.end()));
    }
  }
  const bool dropped = kept.loops.size() != c.loops.size();
  c = std::move(kept);
  rep.Loops = int(c.loops.size());
  rep.CapTriangles = int(c.caps.size());
  return dropped;
}

}  // namespace

// ---- Solid ----

Mesh Solid(const Mesh& m, Repair* done, int workers) {
  Repair rep;
  bool open = false;
  const std::vector<uint8_t> flag = boundaryVertices(m, open, workers);
  capped c;
  if (open) {
    holes h = findHoles(m, flag, workers);
    rep.OpenEdges = h.open;
    rep.Welded = h.welded;
    for (std::vector<uint32_t>& loop : h.loops) {
      std::vector<Triangle> cap = capOf(m, loop);
      if (cap.empty()) {
        // Not flat (or no area): the slicer closes it layer by layer.
        rep.OpenEdges += int(loop.size());
        rep.Uncapped++;
        continue;
      }
      c.add(std::move(loop), cap);
    }
  }

  std::vector<int32_t> of;
  std::vector<part> parts = partsOf(triangles{m, c.caps}, of, workers);
  if (!c.caps.empty() && dropCaps(m, parts, of, c, rep)) {
    parts = partsOf(triangles{m, c.caps}, of, workers);
  }
  const triangles ts{m, c.caps};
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
