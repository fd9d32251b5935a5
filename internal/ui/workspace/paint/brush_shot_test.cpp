// Paints the model in the real window (under a display, e.g. tools/with-display):
// the scripted start turns the brush on, a scripted click on the model
// paints a patch "Never", and the screenshot shows the paint colour there.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mesh/models.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

TEST(PaintShot, AClickOnTheModelPaintsItInTheClassColour) {
  QUILLOMER_REQUIRE_GL();
  const fs::path dir = testshot::freshDir("quillomer-paint");
  testshot::useDir(dir, nullptr);
  const fs::path model = dir / "ball.stl";
  {
    std::ofstream f(model, std::ios::binary);
    ASSERT_TRUE(mesh::Sphere({0, 0, 10}, 10, 32, 16).WriteSTL(f, "ball").ok());
  }
  // Without the click the ball shows its own light blue there.
  const int x = 1005, y = 515;
  std::array<int, 3> colours[2];
  for (int painted = 0; painted < 2; painted++) {
    setenv("QUILLOMER_START", painted ? "prepare,rotate,paint" : "prepare,rotate", 1);
    setenv("QUILLOMER_DRAG", ("click " + std::to_string(x) + " " + std::to_string(y)).c_str(), 1);
    WindowOptions opt;
    opt.File = model.string();
    const testshot::image s = testshot::run(opt, dir / "shot.png", 4);
    colours[painted] = {-1, -1, -1};
    if (s.inside(x, y)) colours[painted] = {s.at(x, y).r, s.at(x, y).g, s.at(x, y).b};
  }
  unsetenv("QUILLOMER_START");
  unsetenv("QUILLOMER_DRAG");
  fs::remove_all(dir);
  // The plain ball is lit light blue (red well above a tenth); class 3 is
  // teal (0.10, 0.72, 0.62) under the same light, its red nearly gone.
  ASSERT_GE(colours[0][0], 0);
  EXPECT_GT(colours[0][0], 70) << "the click point is on the ball";
  EXPECT_LT(colours[1][0], colours[0][0] / 2);
  EXPECT_GT(colours[1][1], 2 * colours[1][0]);
}

}  // namespace
}  // namespace ui
