/*
 * Checks the solid builders against closed-form volumes and exact vertex and triangle counts, then
 * the larger generated models against their formulas and bounds. Further tests pin the vertex
 * order of a frustum and the index shift of Append, which counts and volumes alone would not fully
 * fix.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mesh/mesh.h"
#include "mesh/models.h"

namespace mesh {
namespace {

TEST(Shapes, SolidsHaveTheirCountsAndOutwardVolumes) {
  const double pi = std::numbers::pi;
  struct Case {
    const char* name;
    Mesh m;
    size_t verts, tris;
    double volume, tol;
  };
  // Lets each table row build its mesh in place through the void builder methods.
  auto make = [](auto build) {
    Mesh m;
    build(m);
    return m;
  };
  // An n-gon of circumradius r has area n·r²·sin(2π/n)/2.
  const double oct = 8 * std::sin(2 * pi / 8) / 2, hex = 6 * std::sin(2 * pi / 6) / 2;
  const Case cases[] = {
      {"cylinder", make([](Mesh& m) {
         // Two rings of 8 and two cap centres give 18 vertices; 16 side and 16 cap triangles give
         // 32.
         m.Frustum({0, 0, 0}, {0, 0, 1}, 1, 1, 8);
       }),
       18, 32, oct, 1e-6},
      {"cone up", make([](Mesh& m) {
         m.Frustum({0, 0, 0}, {0, 0, 3}, 0, 2, 6);
       }),
       8, 12, hex * 4 * 3 / 3, 1e-5},
      {"cone down", make([](Mesh& m) {
         // The negative radius has to act as an apex, so the counts equal those of the upward
         // cone: 1 + 6 + 1 vertices, 6 side and 6 cap triangles.
         m.Frustum({0, 0, 0}, {0, 0, 3}, 2, -1, 6);
       }),
       8, 12, hex * 4 * 3 / 3, 1e-5},
      {"along x", make([](Mesh& m) {
         m.Frustum({0, 0, 0}, {2, 0, 0}, 1, 1, 8);
       }),
       18, 32, 2 * oct, 1e-5},
      {"slanted", make([](Mesh& m) {
         // The axis is (-3, 2, 6), of length √49 = 7, and the squared radius is 0.25.
         m.Frustum({1, 2, 3}, {-2, 4, 9}, 0.5f, 0.5f, 32);
       }),
       66, 128, 32 * std::sin(2 * pi / 32) / 2 * 0.25 * std::sqrt(49.0), 1e-4},
      {"too short", make([](Mesh& m) {
         m.Frustum({1, 1, 1}, {1, 1, 1}, 1, 1, 8);
       }),
       0, 0, 0, 0},
      {"slab", make([](Mesh& m) {
         m.Slab({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 2);
       }),
       8, 12, 2, 1e-9},
      {"chamfered slab", make([](Mesh& m) {
         // The volume of a frustum is h/3·(A0 + A1 + √(A0·A1)), here with areas 4 and 16 and
         // height 3, giving 28.
         m.Slab({{1, 1}, {3, 1}, {3, 3}, {1, 3}}, {{0, 0}, {4, 0}, {4, 4}, {0, 4}}, 0, 3);
       }),
       8, 12, 3.0 / 3 * (4 + 16 + 8), 1e-5},
      {"mismatched slab", make([](Mesh& m) {
         m.Slab({{0, 0}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 1);
       }),
       0, 0, 0, 0},
      {"two-corner prism", make([](Mesh& m) {
         m.Prism({{0, 0}, {1, 0}}, 0, 1);
       }),
       0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.m.V.size(), c.verts);
    EXPECT_EQ(c.m.T.size(), c.tris);
    EXPECT_NEAR(c.m.Volume(), c.volume, c.tol);
  }
}

TEST(Shapes, GeneratedModelsAreClosedAndOutward) {
  const double pi = std::numbers::pi;
  // Dividing by the exact volume makes the tolerance relative; the fine tessellation keeps the
  // faceting loss below it.
  EXPECT_NEAR(Sphere({1, 2, 3}, 2, 256, 128).Volume() / (4 * pi * 8 / 3), 1, 1e-3);
  EXPECT_NEAR(Torus({1, 2, 3}, 5, 1, 256, 128).Volume() / (2 * pi * pi * 5), 1, 1e-3);
  Mesh big = DenseModel(1000000);
  EXPECT_NEAR(static_cast<double>(big.T.size()), 1e6, 5e4);
  Box b = big.Bounds();
  EXPECT_FLOAT_EQ(b.Lo.Z, 0);
  EXPECT_FLOAT_EQ(b.Hi.Z, 100);
  EXPECT_GT(b.Lo.Y, 0);
  EXPECT_LT(b.Hi.Y, 126);
}

TEST(Shapes, FrustumRingsStartOnTheFrameAxes) {
  Mesh m;
  m.Frustum({0, 0, 0}, {0, 0, 1}, 1, 1, 8);
  // For an axis along +Z the reference is X, so u = Z × X = +Y and v = Z × Y = -X; corner 2 of 8
  // is a quarter turn on, at v.
  EXPECT_NEAR(m.V[0].X, 0, 1e-7);
  EXPECT_NEAR(m.V[0].Y, 1, 1e-7);
  EXPECT_NEAR(m.V[2].X, -1, 1e-7);
  EXPECT_NEAR(m.V[2].Y, 0, 1e-7);
  EXPECT_EQ(m.V[16], (Vec{0, 0, 0}));  // centre of the cap at a
  EXPECT_EQ(m.V[17], (Vec{0, 0, 1}));
  // Along +X the reference is +Y, so the first corner lies on w × Y = +Z.
  Mesh x;
  x.Frustum({0, 0, 0}, {1, 0, 0}, 1, 1, 4);
  EXPECT_NEAR(x.V[0].Z, 1, 1e-7);
}

TEST(Shapes, AppendShiftsIndicesAndUnitesVolumes) {
  Mesh a, b;
  a.Prism({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 1);
  // Spans x and y from 4 to 6, clear of the unit cube, so the volumes simply add.
  b.Frustum({5, 5, 0}, {5, 5, 2}, 1, 1, 16);
  Mesh sum = a;
  sum.Append(b);
  EXPECT_EQ(sum.V.size(), a.V.size() + b.V.size());
  // The first appended triangle follows the prism's 12, and its corner 0 becomes 8 after the
  // prism's 8 vertices.
  EXPECT_EQ(sum.T[a.T.size()][0], b.T[0][0] + a.V.size());
  EXPECT_NEAR(sum.Volume(), a.Volume() + b.Volume(), 1e-5);
  EXPECT_EQ(a.T.size(), 12u);  // the copy it was made from is unchanged
}

}  // namespace
}  // namespace mesh
