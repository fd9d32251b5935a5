#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "mesh/models.h"
#include "support/internal.h"
#include "support/testmodels.h"

namespace support {
namespace {

using testing::Cells;

// Heights straight below and above (x, y) from every triangle of the mesh.
void scan(const mesh::Mesh& m, float x, float y, float z, float& below, float& above) {
  below = -kInf, above = kInf;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [a, b, c] = m.Tri(i);
    float det = (b.Y - c.Y) * (a.X - c.X) + (c.X - b.X) * (a.Y - c.Y);
    if (det == 0) continue;
    float la = ((b.Y - c.Y) * (x - c.X) + (c.X - b.X) * (y - c.Y)) / det;
    float lb = ((c.Y - a.Y) * (x - c.X) + (a.X - c.X) * (y - c.Y)) / det;
    float lc = 1 - la - lb;
    if (la < 0 || lb < 0 || lc < 0) continue;
    float h = la * a.Z + lb * b.Z + lc * c.Z;
    if (h < z - 0.001f) below = std::max(below, h);
    if (h > z) above = std::min(above, h);
  }
}

mesh::Mesh lumpy() {
  mesh::Mesh m = mesh::Sphere({10, 10, 10}, 7, 24, 12);
  m.Append(mesh::Torus({22, 14, 6}, 5, 2, 24, 12));
  m.Append(Cells(6, 4, 3, 1.5f, {0, 18, 2}, [](int i, int, int k) { return i != 2 || k == 2; }));
  return m;
}

TEST(SupportGrid, HeightsMatchAScanOfAllTriangles) {
  mesh::Mesh m = lumpy();
  grid g = newGrid(m, 2);
  mesh::Box b = m.Bounds();
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> ux(b.Lo.X, b.Hi.X), uy(b.Lo.Y, b.Hi.Y), uz(-1, 20);
  for (int i = 0; i < 3000; ++i) {
    float x = ux(rng), y = uy(rng), z = uz(rng), lo, hi;
    scan(m, x, y, z, lo, hi);
    ASSERT_EQ(g.zAt(x, y, z), lo) << x << " " << y << " " << z;
    ASSERT_EQ(g.zAbove(x, y, z), hi) << x << " " << y << " " << z;
  }
}

TEST(SupportGrid, SegmentHitsMatchAScanOfAllTriangles) {
  mesh::Mesh m = lumpy();
  grid g = newGrid(m, 2);
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u(-2, 30);
  int hits = 0;
  for (int i = 0; i < 2000; ++i) {
    Vec a{u(rng), u(rng), u(rng) * 0.6f}, b{u(rng), u(rng), u(rng) * 0.6f};
    bool want = false;
    for (size_t t = 0; t < m.T.size() && !want; ++t) {
      auto [p, q, s] = m.Tri(t);
      float tt;
      want = rayTri(a, b - a, p, q, s, tt) && tt > 0 && tt < 1;
    }
    ASSERT_EQ(g.hitBetween(a, b), want);
    hits += want;
  }
  EXPECT_GT(hits, 200);
}

TEST(SupportGrid, EdgeCases) {
  // A 4 x 4 x 2 block from (0, 0, 1) to (4, 4, 3).
  mesh::Mesh m = Cells(4, 4, 2, 1, {0, 0, 1}, [](int, int, int) { return true; });
  grid g = newGrid(m, 2);
  // On the top surface the surface itself is ignored, both ways.
  EXPECT_FLOAT_EQ(g.zAt(2, 2, 3), 1);
  EXPECT_EQ(g.zAbove(2, 2, 3), kInf);
  EXPECT_FLOAT_EQ(g.zAbove(2, 2, 1), 3);
  EXPECT_FLOAT_EQ(g.zAt(2, 2, 3.0011f), 3);
  // Off the grid (before its origin or past its far edges) there is nothing.
  for (auto [x, y] : {std::pair{-0.1f, 2.0f}, {2.0f, -0.1f}, {4.1f, 2.0f}, {2.0f, 4.1f}}) {
    EXPECT_EQ(g.zAt(x, y, 10), -kInf);
    EXPECT_EQ(g.zAbove(x, y, -10), kInf);
  }
  // A vertical wall is no surface from above but is hit by a segment.
  mesh::Mesh wall;
  wall.V = std::vector<Vec>{{0, 0, 0}, {0, 4, 0}, {0, 4, 4}, {0, 0, 4}};
  wall.T = std::vector<mesh::Triangle>{{0, 1, 2}, {0, 2, 3}};
  grid w = newGrid(wall, 2);
  EXPECT_EQ(w.zAt(0, 2, 10), -kInf);
  EXPECT_TRUE(w.hitBetween({-1, 2, 2}, {1, 2, 2}));
  // Segments that only end or start on a triangle do not hit it.
  EXPECT_FALSE(w.hitBetween({-1, 2, 2}, {0, 2, 2}));
  EXPECT_FALSE(w.hitBetween({0, 2, 2}, {1, 2, 2}));
  // A tube at least as wide as it is long tests the centre line only; the
  // side lines of a narrower one catch the block just under the path.
  EXPECT_TRUE(g.clearPath(0.4f, {-1, 2, 3.5f}, {5, 2, 3.5f}));
  EXPECT_FALSE(g.clearPath(0.6f, {-1, 2, 3.5f}, {5, 2, 3.5f}));
  EXPECT_TRUE(g.clearPath(0.6f, {2, 2, 3.5f}, {2.5f, 2, 3.5f}));
  EXPECT_FALSE(g.clearPath(0.6f, {2, 2, 3.5f}, {2, 2, 2.5f}));
  // Discs under a point: the ring reaches the block from beside it.
  float centre, top;
  EXPECT_TRUE(g.below(1, 2, 2, 10, centre, top));
  EXPECT_FLOAT_EQ(centre, 3);
  EXPECT_FALSE(g.clearDown(0.5f, 4.4f, 2, 10));
  EXPECT_TRUE(g.clearDown(0.5f, 4.6f, 2, 10));
  EXPECT_TRUE(g.clearDown(0.5f, 2, 2, 0.9f));
}

TEST(SupportHash, NearAndNearestAreStrict) {
  hash h(1);
  h.add(0, {0, 0, 0});
  h.add(1, {3, 0, 0});
  h.add(2, {0, 2, 0});
  EXPECT_FALSE(h.near(2, {0, 0, 2}));
  EXPECT_TRUE(h.near(2.01f, {0, 0, 2}));
  EXPECT_EQ(h.nearest(2, {0, 0, 2}), -1);
  EXPECT_EQ(h.nearest(2.5f, {0, 1, 0}), 0);  // equal distances: first visited
  EXPECT_EQ(h.nearest(2.5f, {0, 1.1f, 0}), 2);
  EXPECT_EQ(h.nearest(10, {2.9f, -5, 0}), 1);
}

TEST(SupportRandom, StreamFollowsTheGenerator) {
  pcg r;
  const uint64_t want[] = {0xc4f5a58656eef510ull, 0x9dcec3ad077dec6cull, 0xc8d04605312f8088ull,
                           0xcbedc0dcb63ac19aull};
  for (uint64_t w : want) EXPECT_EQ(r.next(), w);
  pcg f;
  EXPECT_FLOAT_EQ(f.uniform(), 0.9595569372177124f);
  EXPECT_FLOAT_EQ(f.uniform(), 0.8076732754707336f);
}

}  // namespace
}  // namespace support
