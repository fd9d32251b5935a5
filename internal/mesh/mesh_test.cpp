/*
 * Checks bounds, volume, area, sharing between copies and rotations against values worked out by
 * hand or by a plain loop. The small cases start from a unit cube or a box whose corners are easy
 * to follow. The two large ones compare exactly with a single ordered pass, since work done in
 * pieces must not change a result. Results that carry rounding go through expectVec or a near
 * check instead.
 */
#include "mesh/mesh.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

#include "mesh/models.h"

namespace mesh {
namespace {

// A unit cube [0, 1]³ wound outward.
Mesh unitCube() {
  Mesh m;
  m.Prism({{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 0, 1);
  return m;
}

void expectVec(Vec got, Vec want, float tol = 1e-6f) {
  EXPECT_NEAR(got.X, want.X, tol);
  EXPECT_NEAR(got.Y, want.Y, tol);
  EXPECT_NEAR(got.Z, want.Z, tol);
}

// The empty turned box is inside out, its low corner at plus infinity and its high corner at minus
// infinity, so widening it by a first finite point gives exactly that point. Bounds gives zeros
// for the same mesh, so the two differ where a mesh may be empty.
TEST(Mesh, EmptyBoundsAreZeroAndEmptyRotatedBoundsInfinite) {
  Mesh m;
  Box b = m.Bounds();
  EXPECT_EQ(b.Lo, (Vec{0, 0, 0}));
  EXPECT_EQ(b.Hi, (Vec{0, 0, 0}));
  constexpr float inf = std::numeric_limits<float>::infinity();
  Box r = m.RotatedBounds(Rot{}, 2);
  EXPECT_EQ(r.Lo, (Vec{inf, inf, inf}));
  EXPECT_EQ(r.Hi, (Vec{-inf, -inf, -inf}));
}

TEST(Mesh, VolumeIsSignedByWindingAndAreaCountsEveryFace) {
  Mesh cube = unitCube();
  EXPECT_DOUBLE_EQ(cube.Volume(), 1);
  EXPECT_DOUBLE_EQ(cube.Area(), 6);
  // Swapping two corners reverses a triangle's winding without moving a vertex, which turns the
  // sign of the volume and leaves the area alone.
  std::vector<Triangle> flipped(cube.T.begin(), cube.T.end());
  for (Triangle& t : flipped) std::swap(t[1], t[2]);
  Mesh inside{cube.V, List<Triangle>(flipped)};
  EXPECT_DOUBLE_EQ(inside.Volume(), -1);
  EXPECT_DOUBLE_EQ(inside.Area(), 6);
}

TEST(Mesh, TriangleCrossIsAlongTheNormalAndTwiceTheArea) {
  // Counter-clockwise seen from +Z: the normal points up; the other winding
  // turns it over; corners on one line give none.
  const Vec a{1, 1, 2}, b{4, 1, 2}, c{1, 5, 2};
  EXPECT_EQ(TriCross(a, b, c), (Vec{0, 0, 12}));  // legs 3 and 4: area 6
  EXPECT_EQ(TriNormal(a, b, c), (Vec{0, 0, 1}));
  EXPECT_EQ(TriNormal({a, c, b}), (Vec{0, 0, -1}));
  EXPECT_EQ(TriNormal(Vec{0, 0, 0}, Vec{1, 1, 1}, Vec{2, 2, 2}), (Vec{0, 0, 0}));
}

TEST(Mesh, TransformsCopyVerticesAndShareTrianglesUnlessMirroring) {
  Mesh cube = unitCube();
  Mesh same = cube.Scaled(1);
  EXPECT_TRUE(same.V.SharesWith(cube.V));
  EXPECT_TRUE(same.T.SharesWith(cube.T));

  // Only positions change, so the triangle list stays shared; doubled lengths make the volume 2³ =
  // 8.
  Mesh twice = cube.Scaled(2);
  EXPECT_FALSE(twice.V.SharesWith(cube.V));
  EXPECT_TRUE(twice.T.SharesWith(cube.T));
  EXPECT_DOUBLE_EQ(twice.Volume(), 8);

  Mesh turned = cube.Linear(AxisAngle({0, 0, 1}, 0.3));
  EXPECT_TRUE(turned.T.SharesWith(cube.T));
  EXPECT_NEAR(turned.Volume(), 1, 1e-5);

  // Copied before the mirroring, so the comparison below shows that the source cube's list was not
  // changed in place.
  const std::vector<Triangle> before = cube.T.vec();
  // Negates x, a determinant of −1. Mirrored positions alone would turn the faces inward, so
  // corners 1 and 2 of each triangle are swapped in a list of its own, and the volume stays +1.
  Mesh mirrored = cube.Linear(Rot{{-1, 0, 0, 0, 1, 0, 0, 0, 1}});
  EXPECT_FALSE(mirrored.T.SharesWith(cube.T));
  EXPECT_EQ(cube.T.vec(), before);
  ASSERT_EQ(mirrored.T.size(), before.size());
  for (size_t i = 0; i < before.size(); ++i) {
    EXPECT_EQ(mirrored.T[i], (Triangle{before[i][0], before[i][2], before[i][1]}));
  }
  EXPECT_DOUBLE_EQ(mirrored.Volume(), 1);
}

TEST(Mesh, TransformedCentresXYAndPutsTheLowestPointAtZ) {
  Mesh m;
  m.Prism({{10, -5}, {30, -5}, {30, 5}, {10, 5}}, 2, 12);
  // The box's xy centre (20, 0) goes to (0, 0) and its bottom from 2 to 0, a shift of (−20, 0,
  // −2).
  Mesh t = m.Transformed(Rot{}, 0, 0, 0);
  EXPECT_TRUE(t.T.SharesWith(m.T));
  Box b = t.Bounds();
  EXPECT_EQ(b.Lo, (Vec{-10, -5, 0}));
  EXPECT_EQ(b.Hi, (Vec{10, 5, 10}));
  // The quarter turn takes (x, y) to (−y, x), and the scale of 2 follows: x from −5..5 to −10..10,
  // y from 10..30 to 20..60, z from 2..12 to 4..24. Nothing is centred here.
  Box r = m.RotatedBounds(AxisAngle({0, 0, 1}, std::numbers::pi / 2), 2);
  expectVec(r.Lo, {-10, 20, 4}, 1e-4f);
  expectVec(r.Hi, {10, 60, 24}, 1e-4f);
}

// A large mesh is turned in pieces; its placement is that of one pass over
// every vertex, also where a coordinate that is not a number begins a piece.
TEST(Mesh, TransformedLargeMeshesPlaceAsOnePassDoes) {
  std::vector<Vec> v;
  for (int i = 0; i < 200000; ++i) {
    v.push_back({float(i % 613) * 0.1f, float(i % 389) * -0.2f, float(i % 97) + 0.5f});
  }
  v[65536].X = std::numeric_limits<float>::quiet_NaN();
  v[70000].X = 1000;  // the widest point, in the piece the NaN begins
  v[131072] = {500, -900, -3};
  // One triangle is enough, as the expected box takes in each vertex whether a triangle uses it or
  // not.
  std::vector<Triangle> t = {{0, 1, 2}};
  Mesh m{List<Vec>(v), List<Triangle>(std::move(t))};
  // Seeded from v[0], which holds plain numbers. std::min and std::max return their first argument
  // when the second is NaN, so the NaN is passed over here, whereas a box seeded with it would
  // keep it and lose the 1000.
  Box b{v[0], v[0]};
  for (const Vec& p : v) {
    b.Lo = {std::min(b.Lo.X, p.X), std::min(b.Lo.Y, p.Y), std::min(b.Lo.Z, p.Z)};
    b.Hi = {std::max(b.Hi.X, p.X), std::max(b.Hi.Y, p.Y), std::max(b.Hi.Z, p.Z)};
  }
  // With x in 0..1000, y in −900..0 and a lowest z of −3, the shift is (−493, 447, 4).
  const Vec d{7 - (b.Lo.X + b.Hi.X) / 2, -3 - (b.Lo.Y + b.Hi.Y) / 2, 1 - b.Lo.Z};
  Mesh out = m.Transformed(Rot{}, 7, -3, 1);
  ASSERT_EQ(out.V.size(), v.size());
  // Vertex 65536 is not among these, because NaN does not compare equal even to itself.
  for (size_t i : {size_t{0}, size_t{70000}, size_t{131072}, v.size() - 1}) {
    EXPECT_EQ(out.V[i], v[i].Add(d)) << i;
  }
  const Box got = m.Bounds();
  EXPECT_EQ(got.Lo, b.Lo);
  EXPECT_EQ(got.Hi, b.Hi);
}

// The volume of a large mesh, worked out in pieces, is the one-pass sum to
// the last bit.
TEST(Mesh, VolumeOfALargeMeshIsTheOnePassSum) {
  const Mesh m = DenseModel(300000);
  double sum = 0;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [p0, p1, p2] = m.Tri(i);
    // Six times the signed volume of the tetrahedron between the origin and the triangle. The
    // terms are added in triangle order, since the last bits of a double sum depend on it.
    sum += static_cast<double>(p0.Dot(p1.Cross(p2)));
  }
  EXPECT_EQ(m.Volume(), sum / 6);
}

TEST(Rot, DownToTurnsTheDirectionOntoMinusZ) {
  for (Vec d :
       {Vec{0, 0, -1}, Vec{0, 0, 1}, Vec{1, 0, 0}, Vec{0.3f, -0.4f, 0.5f}, Vec{-1, 2, -3}}) {
    Rot r = DownTo(d);
    expectVec(r.Apply(d.Normalize()), {0, 0, -1}, 1e-6f);
    EXPECT_NEAR(r.Det(), 1, 1e-5);
  }
  EXPECT_EQ(DownTo({0, 0, -1}), Rot{});
  // Straight up has no single shortest turn to straight down; the expected choice is a half turn
  // about X, and a zero direction gets the same one.
  Rot up = DownTo({0, 0, 1});
  expectVec(up.Row(0), {1, 0, 0});
  expectVec(up.Row(1), {0, -1, 0});
  expectVec(up.Row(2), {0, 0, -1});
  EXPECT_EQ(DownTo({0, 0, 0}), up);
  Rot side = DownTo({1, 0, 0});
  expectVec(side.Apply({0, 1, 0}), {0, 1, 0});
  expectVec(side.Apply({0, 0, 1}), {1, 0, 0});
}

TEST(Rot, ProductsInversesAndAxisAngleCompose) {
  expectVec(AxisAngle({0, 0, 1}, std::numbers::pi / 2).Apply({1, 0, 0}), {0, 1, 0});
  Rot a = AxisAngle(Vec{1, 2, 3}.Normalize(), 0.7);
  Rot b = DownTo({0.2f, 0.9f, -0.1f});
  Vec v{0.5f, -2, 3};
  // The right-hand factor of a product acts first.
  expectVec(a.Mul(b).Apply(v), a.Apply(b.Apply(v)), 1e-5f);
  expectVec(a.T().Apply(a.Apply(v)), v, 1e-5f);
  // Not a rotation, so its transpose would not undo it as it does for a; the determinant is 2 · 3
  // · 1 = 6.
  Rot shear{{2, 1, 0, 0, 3, 0, 0.5f, 0, 1}};
  EXPECT_FLOAT_EQ(shear.Det(), 6);
  expectVec(shear.Inv().Apply(shear.Apply(v)), v, 1e-5f);
}

}  // namespace
}  // namespace mesh
