// Opens the real window (under a display, e.g. xvfb-run -a), lets it draw
// the welcome screen, takes the scripted screenshot and checks its pixels.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cstdlib>
#include <filesystem>
#include <random>

#include "ui/theme.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

struct pixel {
  int r, g, b;
};

TEST(Window, ScreenshotShowsTheShellColours) {
  if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
    GTEST_SKIP() << "no display (run under xvfb-run -a)";
  fs::path dir =
      fs::temp_directory_path() / ("quillomer-shot-" + std::to_string(std::random_device{}()));
  fs::remove_all(dir);
  fs::create_directories(dir);
  const fs::path shot = dir / "shot.png";
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  setenv("QUILLOMER_SHOT", shot.c_str(), 1);
  setenv("QUILLOMER_SHOT_AFTER", "0.5", 1);
  setenv("QUILLOMER_SCALE", "1", 1);

  ASSERT_EQ(RunWindow({}), 0);
  EXPECT_EQ(std::getenv("QUILLOMER_SHOT"), nullptr);  // taken once
  EXPECT_TRUE(fs::exists(dir / "config" / "Quillomer"));

  int w = 0, h = 0, n = 0;
  unsigned char* px = stbi_load(shot.c_str(), &w, &h, &n, 3);
  ASSERT_NE(px, nullptr);
  EXPECT_EQ(w, 1600);
  EXPECT_EQ(h, 1000);
  auto at = [&](int x, int y) {
    const unsigned char* p = px + (size_t(y) * size_t(w) + size_t(x)) * 3;
    return pixel{p[0], p[1], p[2]};
  };
  auto expectColour = [&](int x, int y, const ImVec4& c, const char* what) {
    pixel p = at(x, y);
    EXPECT_NEAR(p.r, c.x * 255, 1) << what;
    EXPECT_NEAR(p.g, c.y * 255, 1) << what;
    EXPECT_NEAR(p.b, c.z * 255, 1) << what;
  };
  expectColour(800, 200, colCanvas, "welcome background");
  expectColour(1200, 24, colPanel, "top bar");
  expectColour(1200, 1000 - 16, colPanel, "status bar");
  // The bar's bottom edge is a 1-pixel line in colLine straddling rows 47
  // and 48: both are lighter than the bar and the canvas around it.
  EXPECT_GT(at(1200, 47).r, colPanel.x * 255 + 2);
  EXPECT_GT(at(1200, 48).r, colCanvas.x * 255 + 2);
  // The primary button sits in the middle of the workspace: (1000 - 48 - 32) / 2
  // + 48 = 508 is the workspace centre, the button spans 498 to 544.
  expectColour(800, 520, colAccent, "open button");
  // Some text was drawn on the welcome screen above the button.
  int lit = 0;
  for (int x = 500; x < 1100; x++)
    if (at(x, 508 - 40 + 7).r > 100) lit++;
  EXPECT_GT(lit, 20);
  stbi_image_free(px);
  fs::remove_all(dir);
}

}  // namespace
}  // namespace ui
