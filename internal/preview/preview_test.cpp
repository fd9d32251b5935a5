/*
 * Draws small meshes and checks single pixels or pixel counts against values worked out from the
 * renderer's scale, margins and shading. The Render tests cover the whole path from view direction
 * to colour, while the Raster test keeps one picture and depth buffer across its calls, so the
 * order of those calls matters.
 */
#include "preview/preview.h"

#include <gtest/gtest.h>

#include <limits>

namespace preview {
namespace {

using mesh::Vec;

// The alpha of 99 differs from the 255 expected in the picture, which shows that it is ignored.
const RGBA kBack{20, 27, 41, 99};

// Compares red, green and blue only, so alpha cannot make a pixel count as drawn.
int64_t countNot(const slice::Image& img, RGBA c) {
  int64_t n = 0;
  for (size_t i = 0; i < img.Pix.size(); i += 4) {
    if (img.Pix[i] != c[0] || img.Pix[i + 1] != c[1] || img.Pix[i + 2] != c[2]) n++;
  }
  return n;
}

// Does no bounds check: x and y must lie inside the picture.
std::array<uint8_t, 4> pixel(const slice::Image& img, int x, int y) {
  size_t at = (static_cast<size_t>(y) * img.W + x) * 4;
  return {img.Pix[at], img.Pix[at + 1], img.Pix[at + 2], img.Pix[at + 3]};
}

mesh::Mesh box(float w, float d, float h) {
  mesh::Mesh m;
  m.Prism({{0, 0}, {w, 0}, {w, d}, {0, d}}, 0, h);
  return m;
}

mesh::Mesh triangle(Vec a, Vec b, Vec c) {
  mesh::Mesh m;
  m.V = {a, b, c};
  m.T = {{0, 1, 2}};
  return m;
}

TEST(Render, NothingToDrawGivesTheBackgroundWithFullAlpha) {
  mesh::Mesh empty;
  for (const auto& parts : {std::vector<Part>{}, std::vector<Part>{{&empty, {255, 0, 0, 255}}}}) {
    slice::Image img = Render(parts, 168, 126, kBack, {1, 1, -0.7f});
    ASSERT_EQ(img.W, 168);
    ASSERT_EQ(img.H, 126);
    EXPECT_EQ(countNot(img, kBack), 0);
    for (size_t i = 3; i < img.Pix.size(); i += 4) ASSERT_EQ(img.Pix[i], 255);
  }
}

TEST(Render, StraightDownViewFitsTheBoxWithXAcrossAndYUp) {
  // A 10 x 5 mm box seen from above: right = +x, up = +y; the scale is set
  // by the width, 0.84 * 168 / 10 pixels per mm.
  mesh::Mesh m = box(10, 5, 2);
  slice::Image img = Render({{&m, {200, 100, 50, 255}}}, 168, 126, kBack, {0, 0, -1});
  double s = 0.84 * 168 / 10;
  // At 14.112 pixels per mm the box covers about 141 x 71 pixels; the tolerance allows roughly one
  // row and one column of rounding at the edges.
  EXPECT_NEAR(static_cast<double>(countNot(img, kBack)), 10 * s * 5 * s, 10 * s + 5 * s + 4);
  EXPECT_NE(pixel(img, 84, 63), (std::array<uint8_t, 4>{20, 27, 41, 255}));
  // The box is centred: margins of 8 % on the left and right.
  EXPECT_EQ(pixel(img, 10, 63)[0], 20);
  // The margin is 0.08 * 168 = 13.44 pixels, so the box spans about 13.4 to 154.6: columns 16 and
  // 151 are inside, 10 and 157 outside.
  EXPECT_NE(pixel(img, 16, 63)[0], 20);
  EXPECT_NE(pixel(img, 151, 63)[0], 20);
  EXPECT_EQ(pixel(img, 157, 63)[0], 20);
}

// Both boxes cover the same pixels. Seen from above, their tops have depths -1 and -5, so the
// green one must win in either order.
TEST(Render, NearerPartHidesFartherOneWhateverTheOrder) {
  mesh::Mesh low = box(10, 10, 1);
  mesh::Mesh high = box(10, 10, 5);
  RGBA red{200, 0, 0, 255}, green{0, 200, 0, 255};
  for (bool highFirst : {false, true}) {
    std::vector<Part> parts = {{&low, red}, {&high, green}};
    if (highFirst) std::swap(parts[0], parts[1]);
    slice::Image img = Render(parts, 50, 50, kBack, {0, 0, -1});
    auto p = pixel(img, 25, 25);
    EXPECT_EQ(p[0], 0);
    EXPECT_GT(p[1], 0);
  }
}

TEST(Render, ShadeDependsOnTheAngleToTheLightOnly) {
  Vec l = Vec{-0.4f, -0.7f, 0.6f}.Normalize();
  // Perpendicular to the light, so the dot product in the shade vanishes and only the 0.35 base is
  // left.
  Vec u = l.Cross({0, 0, 1}).Normalize();
  RGBA c{200, 100, 50, 255};
  struct Case {
    Vec normal;
    float shade;
  };
  // Facing the light, facing away from it, and edge-on to it.
  for (Case k : {Case{l, 1.0f}, Case{l.Scale(-1), 1.0f}, Case{u, 0.35f}}) {
    Vec n = k.normal;
    // The helper axis must not be parallel to n, or the cross product would have no direction.
    Vec a = n.Cross(n.Dot({0, 0, 1}) > 0.9f ? Vec{1, 0, 0} : Vec{0, 0, 1}).Normalize();
    Vec b = n.Cross(a);
    mesh::Mesh t = triangle(a.Scale(-5).Sub(b.Scale(5)), a.Scale(5).Sub(b.Scale(5)), b.Scale(5));
    // Looking along -n shows the triangle face-on even when it is edge-on to the light, so the
    // middle pixel is covered in each case.
    slice::Image img = Render({{&t, c}}, 40, 40, kBack, n.Scale(-1));
    auto p = pixel(img, 20, 20);
    // Cut to a whole number, so a shade a hair below 1 gives 199.
    EXPECT_NEAR(p[0], 200 * k.shade, 1) << k.shade;
    EXPECT_NEAR(p[1], 100 * k.shade, 1) << k.shade;
  }
}

TEST(Raster, EdgeOnTrianglesDrawNothingAndTheFirstKeepsEqualDepth) {
  slice::Image img{10, 10, std::vector<uint8_t>(400, 0)};
  std::vector<float> depth(100, std::numeric_limits<float>::infinity());
  raster(img, depth, 10, 10, {1, 5, 9}, {1, 5, 9}, {0, 0, 0}, 255, 255, 255);
  EXPECT_EQ(countNot(img, {0, 0, 0, 0}), 0);
  raster(img, depth, 10, 10, {0, 10, 0}, {0, 0, 10}, {1, 1, 1}, 10, 0, 0);
  // Same triangle and depth in another colour: 1 is not less than 1, so the 10 stays until depth
  // 0.5 replaces it.
  raster(img, depth, 10, 10, {0, 10, 0}, {0, 0, 10}, {1, 1, 1}, 20, 0, 0);
  EXPECT_EQ(pixel(img, 2, 2)[0], 10);
  raster(img, depth, 10, 10, {0, 10, 0}, {0, 0, 10}, {0.5f, 0.5f, 0.5f}, 30, 0, 0);
  EXPECT_EQ(pixel(img, 2, 2)[0], 30);
  // Non-finite corners are skipped rather than converted.
  float nan = std::numeric_limits<float>::quiet_NaN();
  // Depth 0 is nearer than the stored 0.5, so this triangle would show if it were drawn.
  raster(img, depth, 10, 10, {nan, 10, 0}, {0, 0, 10}, {0, 0, 0}, 40, 0, 0);
  EXPECT_EQ(pixel(img, 2, 2)[0], 30);
}

}  // namespace
}  // namespace preview
