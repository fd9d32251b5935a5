// Paints the model in the real window (under a display, e.g. xvfb-run -a):
// the scripted start turns the brush on, a scripted click on the model
// paints a patch "Never", and the screenshot shows the paint colour there.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "mesh/models.h"
#include "ui/shot.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// The red, green and blue bytes of the screenshot at (x, y).
std::array<int, 3> pixelOf(const fs::path& png, int x, int y) {
  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(png.c_str(), &w, &h, &n, 3);
  if (!px) return {-1, -1, -1};
  std::array<int, 3> c{-1, -1, -1};
  if (x >= 0 && y >= 0 && x < w && y < h) {
    const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
    c = {p[0], p[1], p[2]};
  }
  stbi_image_free(px);
  return c;
}

TEST(PaintShot, AClickOnTheModelPaintsItInTheClassColour) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display (run under xvfb-run -a)";
  const fs::path dir =
      fs::temp_directory_path() / ("quillomer-paint-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  unsetenv("QUILLOMER_SCALE");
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
    const fs::path file = dir / "shot.png";
    setenv("QUILLOMER_SHOT", file.c_str(), 1);
    setenv("QUILLOMER_SHOT_AFTER", std::to_string(secondsSinceStart() + 4).c_str(), 1);
    WindowOptions opt;
    opt.File = model.string();
    EXPECT_EQ(RunWindow(opt), 0);
    colours[painted] = pixelOf(file, x, y);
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
