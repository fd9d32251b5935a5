// Opens a model made here in the real window (under a display, e.g.
// tools/with-display) with the support sizes dialog open, and checks the diagram's
// parts at pixels computed from its layout at the window's default scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mesh/mesh.h"
#include "ui/kit/theme.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using shot = testshot::image;
using testshot::bytesOf;

shot run(const fs::path& dir, const char* start) {
  const fs::path model = dir / "block.stl";
  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
  std::ofstream(model, std::ios::binary) << m.STLBytes("block");
  setenv("QUILLOMER_START", start, 1);
  WindowOptions opt;
  opt.File = model.string();
  const shot s = testshot::run(opt, dir / "shot.png", 3);
  unsetenv("QUILLOMER_START");
  return s;
}

TEST(SupportSizesShot, TheDiagramDrawsModelColumnAndPadInTheirPlaces) {
  QUILLOMER_REQUIRE_GL();
  const fs::path dir = testshot::freshDir("quillomer-sizes");
  testshot::useDir(dir, nullptr);
  const shot s = run(dir, "prepare,supports,supadv");
  fs::remove_all(dir);
  ASSERT_EQ(s.w, 1600);
  const float k = 1.15f, w = 780 * k, h = 560 * k;
  const float x = (1600 - w) / 2, y = (1000 - h) / 2 + 72 * k;  // the body
  const float bh = h - 72 * k - 64 * k;
  // The diagram's rectangle and its measures (the default Middle sizes).
  const float x0 = x + 28 * k, y0 = y + 28 * k, x1 = x + w / 2 - 4 * k, y1 = y + bh - 28 * k;
  const float H = y1 - y0, cx = x0 + (x1 - x0 - 100 * k) / 2;
  const float yT = y0 + 0.2f * H, yP = y1 - 10 * k, yB = yP - 1.0f * H * 0.07f;
  EXPECT_TRUE(s.near(x + 4 * k, y + 4 * k, bytesOf(0x181B1F), 1));    // the dialog body
  EXPECT_TRUE(s.near(x0 - 4 * k, y0 - 4 * k, bytesOf(0x1D2024), 1));  // the diagram panel
  EXPECT_TRUE(
      s.near(cx + 60 * k, (y0 + yT) / 2 + 10 * k, bytesOf(0x2C4A66), 1));  // the model block
  EXPECT_TRUE(s.near(cx, (yT + yB) / 2, bytesOf(0x6B7480), 1));            // the column
  EXPECT_TRUE(s.near(cx + 40 * k, (yB + yP) / 2, bytesOf(0x6B7480), 1));   // the pad, 12 mm wide
  EXPECT_TRUE(s.near(cx + 40 * k, yT + 20 * k, bytesOf(0x1D2024), 1));     // beside the column
}

}  // namespace
}  // namespace ui
