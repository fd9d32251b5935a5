// The repair's passes on all cores against plain one-thread versions of
// them kept here, and the whole repair on 1, 3 and all workers, on
// generated meshes spanning many chunks: closed, open, inside out, with
// cavities, with thousands of parts in shuffled order, with unusable
// triangles, signed zeros and non-finite corners.
#include "mesh/repair_scan.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <limits>
#include <numeric>
#include <random>

#include "mesh/models.h"
#include "mesh/repair.h"

namespace mesh {
namespace {

// ---- One-thread reference ----

uint64_t refMix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

std::vector<uint8_t> refBoundaryVertices(const Mesh& m, bool& any) {
  const size_t nv = m.V.size();
  std::vector<uint64_t> sum(nv, 0);
  for (const Triangle& t : m.T) {
    if (!usable(t, nv)) continue;
    for (int k = 0; k < 3; ++k) {
      uint32_t a = t[k], b = t[(k + 1) % 3];
      sum[a] += refMix(b);
      sum[b] -= refMix(a);
    }
  }
  std::vector<uint8_t> flag(nv, 0);
  any = false;
  for (size_t v = 0; v < nv; ++v) {
    if (sum[v] != 0) flag[v] = 1, any = true;
  }
  return flag;
}

std::vector<part> refPartsOf(const triangles& ts, std::vector<int32_t>& of) {
  const Mesh& m = ts.m;
  const size_t nv = m.V.size();
  std::vector<uint32_t> up(nv);
  std::iota(up.begin(), up.end(), 0u);
  auto root = [&](uint32_t v) {
    while (up[v] != v) v = up[v] = up[up[v]];
    return v;
  };
  for (size_t i = 0; i < ts.size(); ++i) {
    const Triangle& t = ts[i];
    if (!usable(t, nv)) continue;
    for (int k = 1; k < 3; ++k) {
      uint32_t a = root(t[0]), b = root(t[k]);
      if (a != b) up[std::max(a, b)] = std::min(a, b);
    }
  }
  std::vector<int32_t> id(nv, -1);
  std::vector<part> parts;
  of.assign(ts.size(), -1);
  for (size_t i = 0; i < ts.size(); ++i) {
    const Triangle& t = ts[i];
    if (!usable(t, nv)) continue;
    int32_t& n = id[root(t[0])];
    if (n < 0) {
      n = int32_t(parts.size());
      parts.push_back({});
      parts.back().vertex = t[0];
      parts.back().box = {m.V[t[0]], m.V[t[0]]};
    }
    part& p = parts[size_t(n)];
    of[i] = n;
    const Vec a = m.V[t[0]], b = m.V[t[1]], c = m.V[t[2]];
    p.volume += double(a.Dot(b.Cross(c)));
    for (Vec v : {a, b, c}) {
      p.box.Lo = {std::min(p.box.Lo.X, v.X), std::min(p.box.Lo.Y, v.Y), std::min(p.box.Lo.Z, v.Z)};
      p.box.Hi = {std::max(p.box.Hi.X, v.X), std::max(p.box.Hi.Y, v.Y), std::max(p.box.Hi.Z, v.Z)};
    }
  }
  for (part& p : parts) p.volume /= 6;
  return parts;
}

// ---- Generated meshes ----

Mesh inverted(const Mesh& m) {
  std::vector<Triangle> t(m.T.begin(), m.T.end());
  for (Triangle& tri : t) std::swap(tri[1], tri[2]);
  return Mesh{m.V, List<Triangle>(std::move(t))};
}

Mesh joined(std::initializer_list<Mesh> parts) {
  Mesh m;
  for (const Mesh& p : parts) m.Append(p);
  return m;
}

Mesh box(float x0, float y0, float z0, float s) {
  Mesh m;
  m.Prism({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}}, z0, z0 + s);
  return m;
}

// The same surfaces with the vertices renumbered and the triangles put in
// a random order, so that parts interleave across chunks and the forest's
// roots are not the first vertices.
Mesh scrambled(const Mesh& m, uint32_t seed) {
  std::mt19937 rng(seed);
  std::vector<uint32_t> to(m.V.size());
  std::iota(to.begin(), to.end(), 0u);
  for (size_t i = to.size(); i > 1; --i) std::swap(to[i - 1], to[rng() % i]);
  std::vector<Vec> v(m.V.size());
  for (size_t i = 0; i < to.size(); ++i) v[to[i]] = m.V[i];
  std::vector<Triangle> t;
  for (const Triangle& tri : m.T) t.push_back({to[tri[0]], to[tri[1]], to[tri[2]]});
  for (size_t i = t.size(); i > 1; --i) std::swap(t[i - 1], t[rng() % i]);
  return Mesh{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
}

// The dense model without its lowest triangles: open at the base.
Mesh openBase() {
  Mesh m = DenseModel(120000);
  const float cut = m.Bounds().Lo.Z + 0.5f;
  std::vector<Triangle> kept;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto t = m.Tri(i);
    if (t[0].Z > cut || t[1].Z > cut || t[2].Z > cut) kept.push_back(m.T[i]);
  }
  return Mesh{m.V, List<Triangle>(std::move(kept))};
}

// Sheets of n x n squares, one part each, their corners at x of -0, +0 or
// 1 and y of +0, -0 or -1 at random: which zero a box keeps at its low x
// and high y depends on the order corners are seen in. The first corner of
// each part is moved off zero (after any shuffle), so that a box does not
// simply keep it. z holds the sheet's number times 10^4.
Mesh zeroSheets(int sheets, int n, uint32_t seed, uint32_t shuffle = 0) {
  std::mt19937 rng(seed);
  const float pick[] = {-0.0f, 0.0f, 1.0f};
  std::vector<Vec> v;
  std::vector<Triangle> t;
  for (int s = 0; s < sheets; ++s) {
    const uint32_t base = uint32_t(v.size());
    for (int j = 0; j <= n; ++j) {
      for (int i = 0; i <= n; ++i) {
        v.push_back({pick[rng() % 3], -pick[rng() % 3], float(s * 10000 + j * (n + 1) + i)});
      }
    }
    auto at = [&](int i, int j) { return base + uint32_t(j * (n + 1) + i); };
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < n; ++i) {
        t.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
        t.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
      }
    }
  }
  Mesh m{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
  if (shuffle != 0) m = scrambled(m, shuffle);
  std::vector<Vec>& mv = m.V.mut();
  std::vector<uint8_t> seen(size_t(sheets), 0);
  for (const Triangle& tri : m.T) {
    Vec& c = mv[tri[0]];
    const size_t s = size_t(c.Z / 10000);
    if (!seen[s]) c.X = 1, c.Y = -1, seen[s] = 1;
  }
  return m;
}

// Triangles the repair does not use (an index past the vertices, repeated
// corners), vertices no triangle uses, and NaN and infinite corners: one at
// the first corner of a part, one at the first triangle of a later chunk.
Mesh withUnusable() {
  Mesh m = joined({Sphere({0, 0, 0}, 10, 200, 120), zeroSheets(1, 60, 7)});
  std::vector<Vec> v(m.V.begin(), m.V.end());
  std::vector<Triangle> t(m.T.begin(), m.T.end());
  const uint32_t nv = uint32_t(v.size());
  for (size_t i = 0; i < t.size(); i += 97) t.insert(t.begin() + long(i), {nv + 5, 0, 1});
  for (size_t i = 13; i < t.size(); i += 89) t.insert(t.begin() + long(i), {t[i][0], t[i][0], 2});
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  auto usableFrom = [&](size_t i) -> const Triangle& {
    while (!usable(t[i], nv)) ++i;
    return t[i];
  };
  v[usableFrom(0)[0]].Y = nan;
  v[usableFrom(kChunk)[0]].X = nan;
  v[usableFrom(kChunk + 5)[1]].Z = inf;
  v[usableFrom(3 * kChunk)[2]].Z = -inf;
  for (int i = 0; i < 50; ++i) v.push_back({float(i), -1, -1});
  return Mesh{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
}

// Thousands of small boxes, every third inside out, in shuffled order.
Mesh manyParts() {
  Mesh m;
  for (int i = 0; i < 3000; ++i) {
    Mesh b = box(float(i % 60) * 3, float(i / 60) * 3, 0, 2);
    m.Append(i % 3 == 0 ? inverted(b) : b);
  }
  return scrambled(m, 3);
}

struct Case {
  const char* name;
  Mesh m;
};

const std::vector<Case>& cases() {
  static const std::vector<Case> all = [] {
    const Mesh outer = Sphere({0, 0, 0}, 30, 200, 100), inner = Sphere({0, 0, 0}, 20, 120, 60);
    std::vector<Case> c;
    c.push_back({"closed dense model", DenseModel(120000)});
    c.push_back({"dense model open at the base", openBase()});
    c.push_back({"parts inside out, shuffled",
                 scrambled(joined({inverted(Sphere({0, 0, 0}, 20, 150, 80)),
                                   Torus({60, 0, 0}, 20, 5, 160, 60),
                                   inverted(Torus({0, 60, 0}, 15, 4, 100, 40))}),
                           1)});
    c.push_back({"cavity shell in a solid", joined({outer, inverted(inner)})});
    c.push_back({"hollow solid wholly inside out, shuffled",
                 scrambled(joined({inverted(outer), inner}), 2)});
    c.push_back({"thousands of small parts", manyParts()});
    c.push_back({"signed zeros", zeroSheets(150, 14, 5)});
    c.push_back({"signed zeros, shuffled", zeroSheets(150, 14, 6, 4)});
    c.push_back({"unusable triangles, unused vertices, NaN and infinite corners", withUnusable()});
    return c;
  }();
  return all;
}

const int kWorkers[] = {1, 3, 0};

bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool same(Vec a, Vec b) { return same(a.X, b.X) && same(a.Y, b.Y) && same(a.Z, b.Z); }

void expectSameParts(const std::vector<part>& got, const std::vector<part>& want) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t n = 0; n < got.size(); ++n) {
    SCOPED_TRACE(n);
    EXPECT_TRUE(same(got[n].volume, want[n].volume)) << got[n].volume << " " << want[n].volume;
    EXPECT_TRUE(same(got[n].box.Lo, want[n].box.Lo));
    EXPECT_TRUE(same(got[n].box.Hi, want[n].box.Hi));
    EXPECT_EQ(got[n].vertex, want[n].vertex);
  }
}

TEST(RepairScan, BoundaryVerticesMatchOneThreadOnAnyWorkers) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    bool wantAny = false;
    const std::vector<uint8_t> want = refBoundaryVertices(c.m, wantAny);
    for (int w : kWorkers) {
      SCOPED_TRACE(w);
      bool any = !wantAny;
      EXPECT_EQ(boundaryVertices(c.m, any, w), want);
      EXPECT_EQ(any, wantAny);
    }
  }
}

TEST(RepairScan, PartsAndTheirTrianglesMatchOneThreadToTheBitOnAnyWorkers) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    // Without caps, and with extra triangles after the mesh's own that join
    // parts, add volume or are unusable.
    const uint32_t nv = uint32_t(c.m.V.size());
    std::vector<Triangle> extra;
    for (uint32_t k = 0; k + 2 < nv && extra.size() < 40; k += nv / 37 + 1) {
      extra.push_back({k, (k * 7 + 1) % nv, (k * 13 + 2) % nv});
    }
    extra.push_back({0, 0, 1});
    extra.push_back({nv, 0, 1});
    for (const std::vector<Triangle>& caps : {std::vector<Triangle>{}, extra}) {
      const triangles ts{c.m, caps};
      std::vector<int32_t> wantOf;
      const std::vector<part> want = refPartsOf(ts, wantOf);
      std::vector<std::vector<uint32_t>> wantTris(want.size());
      for (size_t i = 0; i < wantOf.size(); ++i) {
        if (wantOf[i] >= 0) wantTris[size_t(wantOf[i])].push_back(uint32_t(i));
      }
      for (int w : kWorkers) {
        SCOPED_TRACE(w);
        std::vector<int32_t> of(7, 3);  // what a caller left in it is replaced
        std::vector<part> got = partsOf(ts, of, w);
        expectSameParts(got, want);
        EXPECT_EQ(of, wantOf);
        listTriangles(got, of, w);
        for (size_t n = 0; n < got.size(); ++n) ASSERT_EQ(got[n].tris, wantTris[n]) << n;
      }
    }
  }
}

TEST(RepairScan, SolidIsTheSameOnAnyWorkers) {
  for (const Case& c : cases()) {
    SCOPED_TRACE(c.name);
    Repair want;
    const Mesh one = Solid(c.m, &want, 1);
    for (int w : {3, 0}) {
      SCOPED_TRACE(w);
      Repair rep;
      const Mesh s = Solid(c.m, &rep, w);
      EXPECT_EQ(rep.Loops, want.Loops);
      EXPECT_EQ(rep.CapTriangles, want.CapTriangles);
      EXPECT_EQ(rep.OpenEdges, want.OpenEdges);
      EXPECT_EQ(rep.Flipped, want.Flipped);
      EXPECT_EQ(s.T.vec(), one.T.vec());
      EXPECT_TRUE(s.V.SharesWith(c.m.V));
    }
  }
}

}  // namespace
}  // namespace mesh
