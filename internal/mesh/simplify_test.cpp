#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "mesh/mesh.h"
#include "mesh/models.h"

namespace mesh {
namespace {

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
