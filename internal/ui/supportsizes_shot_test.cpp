// Opens a model made here in the real window (under a display, e.g.
// xvfb-run -a) with the support sizes dialog open, and checks the diagram's
// parts at pixels computed from its layout at the window's default scale.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "mesh/mesh.h"
#include "ui/shot.h"
#include "ui/theme.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

struct shot {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  ::testing::AssertionResult is(float xf, float yf, uint32_t rgb) const {
    const int x = int(xf), y = int(yf);
    if (x < 0 || y < 0 || x >= w || y >= h) return ::testing::AssertionFailure() << "outside";
    const unsigned char* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
    const int want[3] = {int(rgb >> 16), int((rgb >> 8) & 255), int(rgb & 255)};
    for (int i = 0; i < 3; i++) {
      if (std::abs(p[i] - want[i]) > 1)
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0])
                                             << " " << int(p[1]) << " " << int(p[2]);
    }
    return ::testing::AssertionSuccess();
  }
};

shot run(const fs::path& dir, const char* start) {
  const fs::path model = dir / "block.stl";
  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
  std::ofstream(model, std::ios::binary) << m.STLBytes("block");
  setenv("QUILLOMER_START", start, 1);
  const fs::path file = dir / "shot.png";
  setenv("QUILLOMER_SHOT", file.c_str(), 1);
  setenv("QUILLOMER_SHOT_AFTER", std::to_string(secondsSinceStart() + 3).c_str(), 1);
  WindowOptions opt;
  opt.File = model.string();
  EXPECT_EQ(RunWindow(opt), 0);
  unsetenv("QUILLOMER_START");
  shot s;
  int n = 0;
  unsigned char* px = stbi_load(file.c_str(), &s.w, &s.h, &n, 3);
  if (!px) return s;
  s.px.assign(px, px + size_t(s.w) * size_t(s.h) * 3);
  stbi_image_free(px);
  return s;
}

TEST(SupportSizesShot, TheDiagramDrawsModelColumnAndPadInTheirPlaces) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display (run under xvfb-run -a)";
  const fs::path dir =
      fs::temp_directory_path() / ("quillomer-sizes-" + std::to_string(std::random_device{}()));
  fs::create_directories(dir);
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  unsetenv("QUILLOMER_SCALE");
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
  EXPECT_TRUE(s.is(x + 4 * k, y + 4 * k, 0x181B1F));                 // the dialog body
  EXPECT_TRUE(s.is(x0 - 4 * k, y0 - 4 * k, 0x1D2024));               // the diagram panel
  EXPECT_TRUE(s.is(cx + 60 * k, (y0 + yT) / 2 + 10 * k, 0x2C4A66));  // the model block
  EXPECT_TRUE(s.is(cx, (yT + yB) / 2, 0x6B7480));                    // the column
  EXPECT_TRUE(s.is(cx + 40 * k, (yB + yP) / 2, 0x6B7480));           // the pad, 12 mm wide
  EXPECT_TRUE(s.is(cx + 40 * k, yT + 20 * k, 0x1D2024));             // beside the column
}

}  // namespace
}  // namespace ui
