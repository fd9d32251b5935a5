#include "mesh/simplify.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/models.h"

namespace mesh {
namespace {

// A plain one-thread clustering in vertex and triangle order, the behaviour
// the parallel one must reproduce bit for bit.
namespace reference {

using Key = std::array<uint32_t, 3>;

int32_t cellIndex(float offset, float cell) {
  float q = offset / cell;
  if (!(q >= 0)) return 0;
  if (q >= 2147483520.0f) return INT32_MAX;
  return static_cast<int32_t>(q);
}

Mesh cluster(const Mesh& m, float cell, Vec origin) {
  std::map<Key, uint32_t> cells;
  std::vector<Vec> sum;
  std::vector<float> count;
  std::vector<uint32_t> of;
  for (const Vec& v : m.V) {
    Key k{static_cast<uint32_t>(cellIndex(v.X - origin.X, cell)),
          static_cast<uint32_t>(cellIndex(v.Y - origin.Y, cell)),
          static_cast<uint32_t>(cellIndex(v.Z - origin.Z, cell))};
    auto [at, fresh] = cells.emplace(k, static_cast<uint32_t>(sum.size()));
    if (fresh) {
      sum.push_back({});
      count.push_back(0);
    }
    sum[at->second] = sum[at->second].Add(v);
    count[at->second] += 1;
    of.push_back(at->second);
  }
  std::vector<Vec> verts;
  for (size_t c = 0; c < sum.size(); ++c) verts.push_back(sum[c].Scale(1 / count[c]));
  std::vector<Triangle> tris;
  std::map<Key, bool> emitted;
  for (const Triangle& t : m.T) {
    uint32_t a = of[t[0]], b = of[t[1]], c = of[t[2]];
    if (a == b || b == c || a == c) continue;
    Key norm = a < b && a < c ? Key{a, b, c} : (b < c ? Key{b, c, a} : Key{c, a, b});
    if (!emitted.emplace(norm, true).second) continue;
    tris.push_back({a, b, c});
  }
  return Mesh{List<Vec>(std::move(verts)), List<Triangle>(std::move(tris))};
}

Mesh Simplify(const Mesh& m, int target) {
  if (target >= 0 && static_cast<size_t>(target) >= m.T.size()) return m;
  Box b = m.Bounds();
  float d = b.Hi.Sub(b.Lo).Len();
  double e = std::sqrt(target * 0.5);
  while (true) {
    Mesh out = cluster(m, d / static_cast<float>(e), b.Lo);
    if (target >= 0 && out.T.size() <= static_cast<size_t>(target)) return out;
    if (!(e >= 8)) return out;
    e = 0.8 * e;
  }
}

}  // namespace reference

// Every vertex bit for bit (so -0, rounding and NaN payloads count) and every
// triangle.
void expectSameMesh(const Mesh& got, const Mesh& want) {
  ASSERT_EQ(got.V.size(), want.V.size());
  EXPECT_EQ(0, std::memcmp(got.V.data(), want.V.data(), want.V.size() * sizeof(Vec)));
  EXPECT_EQ(got.T.vec(), want.T.vec());
}

// The dense model with every vertex doubled by an exact copy that half the
// triangles use, vertices no triangle uses, a run of coincident vertices at
// one corner, -0 coordinates and repeated and collapsed triangles.
Mesh duplicated(const Mesh& src) {
  Mesh m;
  std::vector<Vec>& v = m.V.mut();
  std::vector<Triangle>& t = m.T.mut();
  const uint32_t n = static_cast<uint32_t>(src.V.size());
  v.assign(src.V.begin(), src.V.end());
  v.insert(v.end(), src.V.begin(), src.V.end());
  for (int i = 0; i < 500; ++i) v.push_back({20, 8, 0});
  v.push_back({-0.0f, 50, 50});
  v.push_back({0.0f, 50, 50});
  v.push_back({-0.0f, -0.0f, 50});
  for (size_t i = 0; i < src.T.size(); ++i) {
    const Triangle o = src.T[i];
    const Triangle tri = i % 2 ? Triangle{o[0] + n, o[1], o[2] + n} : o;
    t.push_back(tri);
    if (i % 5 == 0) t.push_back({tri[1], tri[2], tri[0]});  // repeats by rotation
    if (i % 7 == 0) t.push_back({o[0], o[0] + n, o[1]});    // collapses
  }
  for (uint32_t i = 0; i + 2 < 500; ++i) t.push_back({2 * n + i, 2 * n + i + 1, 2 * n + i + 2});
  const uint32_t z = 2 * n + 500;
  t.push_back({z, z + 1, z + 2});
  t.push_back({z, z + 2, 0});
  return m;
}

TEST(Simplify, MatchesTheOrderedClusteringBitForBitWhateverTheWorkers) {
  const Mesh dense = DenseModel(300000);
  Mesh tiny;
  tiny.V.mut() = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
  tiny.T.mut() = {{0, 1, 2}, {1, 3, 2}};
  // One vertex that is not a number makes the bounds and every cell size
  // NaN, so all vertices fall into cell 0 and sum to NaN.
  Mesh withNaN = DenseModel(5000);
  withNaN.V.push_back({std::numeric_limits<float>::quiet_NaN(), 1, 1});
  withNaN.T.push_back({0, 1, static_cast<uint32_t>(withNaN.V.size() - 1)});
  Mesh coincident;
  for (uint32_t i = 0; i < 300; ++i) {
    coincident.V.push_back({1, 2, 3});
    coincident.T.push_back({i, (i + 1) % 300, (i + 2) % 300});
  }
  struct Case {
    const char* name;
    Mesh mesh;
    std::vector<int> targets;
  };
  const Case cases[] = {
      {"dense 5k", DenseModel(5000), {1000, 100, 0, -1}},
      {"dense 60k", DenseModel(60000), {20000, 5000}},
      {"dense 300k", dense, {60000, 1000000, -3}},
      {"duplicated", duplicated(DenseModel(40000)), {10000, 600}},
      {"tiny", tiny, {1, 0, 2, -1}},
      {"not a number", withNaN, {1000, -1}},
      {"all coincident", coincident, {100, -1}},
  };
  for (const Case& c : cases) {
    for (int target : c.targets) {
      const Mesh want = reference::Simplify(c.mesh, target);
      for (int workers : {1, 3, 0}) {
        SCOPED_TRACE(testing::Message()
                     << c.name << " to " << target << " on " << workers << " workers");
        expectSameMesh(SimplifyOn(c.mesh, target, workers), want);
      }
    }
  }
}

TEST(Simplify, TheBenchmarkModelMatchesTheOrderedClustering) {
  const Mesh m = DenseModel(1100000);
  const Mesh want = reference::Simplify(m, 60000);
  ASSERT_GT(want.T.size(), 40000u);
  for (int workers : {1, 3, 0}) {
    SCOPED_TRACE(testing::Message() << workers << " workers");
    expectSameMesh(SimplifyOn(m, 60000, workers), want);
  }
}

TEST(Simplify, SmallMeshesAreReturnedAsTheyAre) {
  Mesh m = Sphere({0, 0, 0}, 5, 10, 6);
  ASSERT_LE(m.T.size(), 100u);
  Mesh s = m.Simplify(60000);
  EXPECT_TRUE(s.V.SharesWith(m.V));
  EXPECT_TRUE(s.T.SharesWith(m.T));
}

TEST(Simplify, ClustersAverageAndDropCollapsedAndRepeatedTriangles) {
  // A, A' share a cell of edge ~1.7 mm; B, C, D lie in cells of their own.
  Mesh m;
  m.V.mut() = {{0, 0, 0}, {10, 0, 0}, {0, 10, 0}, {10, 10, 10}, {0.1f, 0, 0}};
  auto& t = m.T.mut();
  t = {{0, 1, 2}, {1, 2, 0}, {0, 2, 1}, {4, 1, 2}, {0, 4, 3}};
  while (t.size() < 203) t.push_back({0, 1, 3});
  Mesh s = m.Simplify(200);
  ASSERT_EQ(s.V.size(), 4u);
  EXPECT_FLOAT_EQ(s.V[0].X, 0.05f);
  // (1,2,0) repeats (0,1,2) by rotation and goes; its mirror (0,2,1) stays.
  EXPECT_EQ(s.T.vec(), (std::vector<Triangle>{{0, 1, 2}, {0, 2, 1}, {0, 1, 3}}));
  EXPECT_EQ(m.T.size(), 203u);  // the input is unchanged
}

TEST(Simplify, DegenerateMeshesGiveEmptyResultsSafely) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Vec a, b;
  };
  const Case cases[] = {
      {"all coincident", {1, 1, 1}, {1, 1, 1}},
      {"not a number", {nan, 0, 0}, {nan, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Mesh m;
    for (int i = 0; i < 300; ++i) {
      uint32_t base = static_cast<uint32_t>(m.V.size());
      m.V.push_back(c.a);
      m.V.push_back(c.b);
      m.V.push_back(c.a);
      m.T.push_back({base, base + 1, base + 2});
    }
    for (int target : {100, 0, -5}) {
      Mesh s = m.Simplify(target);
      EXPECT_EQ(s.T.size(), 0u);
    }
  }
}

TEST(Simplify, DenseModelMeetsTheTargetAndKeepsItsShape) {
  Mesh m = DenseModel(200000);
  ASSERT_GT(m.T.size(), 150000u);
  Mesh s = m.Simplify(60000);
  EXPECT_LE(s.T.size(), 60000u);
  EXPECT_GT(s.T.size(), 20000u);
  EXPECT_NEAR(s.Volume() / m.Volume(), 1, 0.02);
  Box a = m.Bounds(), b = s.Bounds();
  EXPECT_NEAR(a.Hi.Z - a.Lo.Z, b.Hi.Z - b.Lo.Z, 1.5);
  // Below 128 the first grid is already the coarsest one tried.
  EXPECT_GT(m.Simplify(100).T.size(), 0u);
}

}  // namespace
}  // namespace mesh
