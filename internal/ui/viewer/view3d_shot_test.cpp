// Opens a generated print file in the real window (under a display, e.g.
// tools/with-display) with the 3D view showing, takes the scripted screenshot and
// checks the ray-marched image and its read-back hit distances at pixels
// computed from the view's own camera: the solid's surface, the background,
// the cut face of Split view and an island marker.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

constexpr int kW = 640, kH = 360, kLayers = 120;
// A block on every layer and a smaller one that starts in mid-air at layer
// 60: columns, rows (image pixels, maxima exclusive).
constexpr int kBlock[4] = {160, 80, 480, 280};
constexpr int kFloat[4] = {520, 150, 580, 210};
constexpr int kFloatFrom = 60;

std::string layerImage(int i) {
  std::vector<uint8_t> px(size_t(kW) * kH, 0);
  auto fill = [&](const int* r) {
    for (int y = r[1]; y < r[3]; y++)
      for (int x = r[0]; x < r[2]; x++) px[size_t(y) * kW + x] = 255;
  };
  fill(kBlock);
  if (i >= kFloatFrom) fill(kFloat);
  return pw0::Encode(px);
}

// What the test reads of the window before it closes.
struct seen {
  bool ready = false;
  glm::mat4 viewProj{1};
  glm::vec3 camPos{0}, org{0}, size{0};
  int fboW = 0, fboH = 0;
  std::vector<float> depth;
  bool cutOn = false;
  float cutZ = 0;
  double pitchX = 0, pitchY = 0;  // mm per pixel
  int resY = 0;
  imagePoint project(const glm::vec3& p) const {
    return projectInto(viewProj, camPos, fboW, fboH, p);
  }
  float depthAt(const imagePoint& p) const {
    return depth[size_t(fboH - int(p.y) - 1) * size_t(fboW) + size_t(int(p.x))];
  }
  // World point of an image pixel position at height z.
  glm::vec3 world(double col, double row, float z) const {
    return glm::vec3(float(col * pitchX), float((resY - row) * pitchY), z);
  }
};

using testshot::rgb;
using shot = testshot::image;

class VoxelWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testshot::freshDir("quillomer-v3d");
    testshot::useDir(dir, "1");
    pm7::Job job = pm7::testdata::MakeJob({.W = kW, .H = kH, .Parts = 1, .Seed = 1}, kLayers, 2);
    for (int i = 0; i < kLayers; i++) job.Layers[size_t(i)].Image = layerImage(i);
    file = dir / "blocks.pm7";
    ASSERT_TRUE(pm7::testdata::Save(file, job, 2).ok());
  }
  void TearDown() override {
    unsetenv("QUILLOMER_START");
    fs::remove_all(dir);
  }

  // Opens the file at a layer with the start keywords and shoots.
  shot run(const char* start, int layer, seen& out) {
    setenv("QUILLOMER_START", start, 1);
    WindowOptions opt;
    opt.File = file.string();
    opt.Layer = layer;
    opt.OnExit = [&](const App& app) {
      if (!openDoc(app) || !openDoc(app)->view.vol) return;
      const view3D& v = openDoc(app)->view;
      out.ready = v.tex != 0 && !v.dirty;
      out.viewProj = v.viewProj;
      out.camPos = v.camPos;
      out.org = v.org;
      out.size = v.size;
      out.fboW = v.fboW;
      out.fboH = v.fboH;
      out.depth = v.depth;
      out.cutOn = v.cutOn;
      out.cutZ = v.cutZ;
      out.pitchX = openDoc(app)->file->Printer.PixelX / 1000;
      out.pitchY = openDoc(app)->file->Printer.PixelY / 1000;
      out.resY = int(openDoc(app)->file->Printer.ResY);
    };
    return testshot::run(opt, dir / "shot.png", 3.0);
  }

  fs::path dir, file;
};

// The pane's top-left corner at scale 1: below the top bar and the header.
constexpr int kPaneX = 0, kPaneY = 48 + 48;

bool cyan(const rgb& p) { return p[2] > p[0] + 60 && p[1] > p[0] + 40; }
bool orange(const rgb& p) { return p[0] > 150 && p[1] > p[2] + 30 && p[0] > p[1] + 40; }

TEST_F(VoxelWindow, SolidIsRayMarchedAndItsHitDistancesReadBack) {
  seen v;
  shot s = run("3d", 0, v);
  ASSERT_EQ(s.w, 1600);
  ASSERT_TRUE(v.ready);
  EXPECT_EQ(v.fboW, 1600);
  EXPECT_EQ(v.fboH, 1000 - 48 - 48 - 32);
  EXPECT_FALSE(v.cutOn);

  // The centre of the block's top face: lit in the solid's colour, and the
  // read-back distance is the camera's distance to it (within a cell).
  const float top = kLayers * 0.05f;
  const glm::vec3 face = v.world((kBlock[0] + kBlock[2]) / 2.0, (kBlock[1] + kBlock[3]) / 2.0, top);
  const imagePoint p = v.project(face);
  ASSERT_TRUE(p.ok);
  EXPECT_NEAR(v.depthAt(p), glm::length(face - v.camPos), 0.1f);
  EXPECT_TRUE(cyan(s.at(kPaneX + int(p.x), kPaneY + int(p.y))));

  // Above the horizon at the top of the image: the background's top colour
  // (0.15, 0.17, 0.21) raised to 1/1.1, and no hit.
  const int bx = v.fboW / 2, by = 2;
  EXPECT_GT(v.depth[size_t(v.fboH - by - 1) * size_t(v.fboW) + size_t(bx)], 1e29f);
  const rgb bg = s.at(kPaneX + bx, kPaneY + by);
  const int want[3] = {45, 51, 62};
  for (int c = 0; c < 3; c++) EXPECT_NEAR(bg[size_t(c)], want[c], 3) << c;

  // Nothing is cut: no orange face anywhere on the block's top.
  int cut = 0;
  for (int k = 1; k < 10; k++) {
    const imagePoint q = v.project(v.world(kBlock[0] + (kBlock[2] - kBlock[0]) * k / 10.0,
                                           (kBlock[1] + kBlock[3]) / 2.0, top));
    cut += orange(s.at(kPaneX + int(q.x), kPaneY + int(q.y)));
  }
  EXPECT_EQ(cut, 0);
}

TEST_F(VoxelWindow, SplitViewCutsAtTheCurrentLayerAndShowsTheIslandStartingThere) {
  seen v;
  shot s = run("split", kFloatFrom, v);
  ASSERT_EQ(s.w, 1600);
  ASSERT_TRUE(v.ready);
  EXPECT_EQ(v.fboW, 800);
  EXPECT_TRUE(v.cutOn);
  EXPECT_NEAR(v.cutZ, (kFloatFrom + 1) * 0.05f, 1e-4f);

  // The cut face of the block is orange, and the solid ends there.
  const glm::vec3 face =
      v.world((kBlock[0] + kBlock[2]) / 2.0, (kBlock[1] + kBlock[3]) / 2.0, v.cutZ);
  const imagePoint p = v.project(face);
  ASSERT_TRUE(p.ok);
  EXPECT_TRUE(orange(s.at(kPaneX + int(p.x), kPaneY + int(p.y))));
  EXPECT_NEAR(v.depthAt(p), glm::length(face - v.camPos), 0.1f);

  // The island starts on this layer: its marker is drawn in full at its
  // centre, at mid-height of the layer.
  const glm::vec3 isl = v.world((kFloat[0] + kFloat[2] - 1) / 2.0,
                                (kFloat[1] + kFloat[3] - 1) / 2.0, (kFloatFrom + 0.5f) * 0.05f);
  const imagePoint m = v.project(isl);
  ASSERT_TRUE(m.ok);
  const rgb dot = s.at(kPaneX + int(m.x), kPaneY + int(m.y));
  EXPECT_GT(dot[0], 200);
  EXPECT_LT(dot[1], 110);
  EXPECT_LT(dot[2], 110);
}

}  // namespace
}  // namespace ui
