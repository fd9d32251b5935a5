#include "ui/viewer/view3d.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "ui/viewer/voxelcanvas.h"

namespace ui {
namespace {

// A printer of 100 × 80 pixels of 50 × 25 µm: a plate of 5 × 2 mm.
std::shared_ptr<slice::File> smallFile(int layers) {
  auto f = std::make_shared<slice::File>();
  f->Printer.ResX = 100;
  f->Printer.ResY = 80;
  f->Printer.PixelX = 50;
  f->Printer.PixelY = 25;
  for (int i = 0; i < layers; i++) f->Layers.push_back({i, i * 0.05, 0.05, 2, 5, 2});
  return f;
}

analysis::Volume grid(int nx, int ny, int nz, std::array<double, 3> sizeMM) {
  analysis::Volume v;
  v.NX = nx;
  v.NY = ny;
  v.NZ = nz;
  v.Data.assign(size_t(nx * ny * nz), 255);
  v.X0 = 10;
  v.Y0 = 20;
  v.CellX = 4;
  v.CellY = 4;
  v.Layers = 1;
  v.SizeMM = sizeMM;
  v.CellMM = {sizeMM[0] / nx, sizeMM[1] / ny, sizeMM[2] / nz};
  return v;
}

TEST(View3D, GridIsPlacedWithImageRowsRunningDownThePlate) {
  auto f = smallFile(4);
  const analysis::Volume v = grid(5, 5, 4, {1.0, 0.5, 0.2});
  const gridBox b = gridPlacement(f->Printer, v);
  EXPECT_FLOAT_EQ(b.org.x, 0.5f);  // column 10 × 0.05 mm
  EXPECT_FLOAT_EQ(b.org.y, 1.0f);  // (80 − 20 − 5 × 4) rows × 0.025 mm
  EXPECT_FLOAT_EQ(b.org.z, 0.0f);
  EXPECT_FLOAT_EQ(b.size.y, 0.5f);
  // The grid's first image row (row 20) lies at its top edge in y.
  EXPECT_FLOAT_EQ(b.org.y + b.size.y, float((80 - 20) * 25 / 1000.0));
  // The islands' and cavities' points use the same frame.
  const glm::vec3 p = layerPoint(*f, 2, 10, 20);
  EXPECT_FLOAT_EQ(p.x, b.org.x);
  EXPECT_FLOAT_EQ(p.y, b.org.y + b.size.y);
  EXPECT_FLOAT_EQ(p.z, 0.125f);  // mid-height of layer 2
}

TEST(View3D, DefaultCameraLooksAtTheGridCentreFromItsDiagonal) {
  struct Case {
    std::array<double, 3> size;
    float dist;
  } cases[] = {{{4, 3, 2}, 20.0f}, {{100, 60, 40}, 222.0f}};
  for (const Case& c : cases) {
    view3D v;
    v.f = smallFile(2);
    v.dirty = false;
    v.setVolume(grid(4, 3, 2, c.size));
    EXPECT_NEAR(v.dist, c.dist, 0.2f);
    EXPECT_FLOAT_EQ(v.yaw, -0.9f);
    EXPECT_FLOAT_EQ(v.pitch, 0.45f);
    const glm::vec3 centre = v.org + v.size * 0.5f;
    EXPECT_EQ(v.target, centre);
    EXPECT_TRUE(v.dirty);
    EXPECT_EQ(v.tex, 0u);  // sent at the first render, where GL exists

    // A preset keeps the distance and looks at the centre again.
    v.target += glm::vec3(5, 5, 5);
    v.dist = 77;
    v.dirty = false;
    v.preset(0, 1.55f);
    EXPECT_EQ(v.target, centre);
    EXPECT_EQ(v.dist, 77);
    EXPECT_EQ(v.pitch, 1.55f);
    EXPECT_TRUE(v.dirty);
  }
}

TEST(View3D, EmptyGridIsKeptWithoutMovingTheCamera) {
  view3D v;
  v.f = smallFile(2);
  v.dirty = false;
  v.dist = 33;
  analysis::Volume empty;
  v.setVolume(empty);
  ASSERT_TRUE(v.vol);
  EXPECT_EQ(v.vol->NX, 0);
  EXPECT_EQ(v.dist, 33);
  EXPECT_FALSE(v.dirty);
}

TEST(View3D, ProjectionPutsTheTargetInTheMiddleAndKeepsScreenDirections) {
  // Seen from −Y towards +Y: +X is to the right, +Z up the screen.
  orbit cam{-1.5707964f, 0, 50, {10, 10, 10}};
  const glm::mat4 vp = viewProjection(cam, 400, 300);
  const glm::vec3 eye = cam.eye();
  imagePoint c = projectInto(vp, eye, 400, 300, cam.target);
  ASSERT_TRUE(c.ok);
  EXPECT_NEAR(c.x, 200, 1e-3f);
  EXPECT_NEAR(c.y, 150, 1e-3f);
  EXPECT_NEAR(c.dist, 50, 1e-3f);
  imagePoint r = projectInto(vp, eye, 400, 300, cam.target + glm::vec3(1, 0, 0));
  EXPECT_GT(r.x, 200);
  EXPECT_NEAR(r.y, 150, 1e-3f);
  imagePoint u = projectInto(vp, eye, 400, 300, cam.target + glm::vec3(0, 0, 1));
  EXPECT_LT(u.y, 150);
  EXPECT_NEAR(u.x, 200, 1e-3f);
  // A 30° field of view: a point tan(15°) × 50 mm above the target sits on
  // the top edge.
  imagePoint top =
      projectInto(vp, eye, 400, 300, cam.target + glm::vec3(0, 0, 50 * std::tan(0.2617994f)));
  EXPECT_NEAR(top.y, 0, 0.05f);
  // Behind the camera.
  EXPECT_FALSE(projectInto(vp, eye, 400, 300, eye - glm::vec3(0, 10, 0)).ok);
}

TEST(View3D, MarkerVisibilityReadsTheBottomUpDepthRows) {
  // 4 × 3 image: the read-back row 0 is the image's bottom row.
  std::vector<float> depth(12, 1e30f);
  depth[0 * 4 + 1] = 10;  // bottom row, column 1
  depth[2 * 4 + 3] = 5;   // top row, column 3
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    float x, y, d;
    bool visible;
  } cases[] = {
      {1.5f, 2.9f, 12.9f, true},   // within 3 × 1 mm of the surface at 10
      {1.5f, 2.9f, 13.1f, false},  // behind it
      {3.2f, 0.1f, 7.9f, true},   {3.2f, 0.1f, 8.5f, false},
      {0.5f, 1.5f, 1e6f, true},  // the ray met nothing: every marker shows
      {-1.5f, 1.0f, 1, false},   // outside the image counts as hidden
      {4.0f, 1.0f, 1, false},     {1.0f, 3.0f, 1, false},
      {nan, 1.0f, 1, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " d " << c.d);
    EXPECT_EQ(visibleAt(depth, 4, 3, c.x, c.y, c.d, 1.0f), c.visible);
  }
}

}  // namespace
}  // namespace ui
