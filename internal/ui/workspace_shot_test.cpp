// Opens an STL made here in the real window (under a display, e.g.
// xvfb-run -a) with the scripted start, and checks the Prepare workspace's
// rail, panel and the suggestions dialog at pixels computed from the
// layout at the default interface scale.
#include <gtest/gtest.h>
#include <stb_image.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "mesh/models.h"
#include "ui/shot.h"
#include "ui/theme.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

struct shot {
  int w = 0, h = 0;
  std::vector<unsigned char> px;
  ::testing::AssertionResult is(float xf, float yf, const ImVec4& c) const {
    const int x = int(xf), y = int(yf);
    if (x < 0 || y < 0 || x >= w || y >= h) return ::testing::AssertionFailure() << "outside";
    const unsigned char* p = px.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
    if (std::abs(p[0] - int(std::lround(c.x * 255))) <= 1 &&
        std::abs(p[1] - int(std::lround(c.y * 255))) <= 1 &&
        std::abs(p[2] - int(std::lround(c.z * 255))) <= 1) {
      return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << ") is " << int(p[0])
                                         << " " << int(p[1]) << " " << int(p[2]);
  }
};

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
      GTEST_SKIP() << "no display (run under xvfb-run -a)";
    dir = fs::temp_directory_path() / ("quillomer-ws-" + std::to_string(std::random_device{}()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
    unsetenv("QUILLOMER_SCALE");
    model = dir / "ball.stl";
    std::ofstream f(model, std::ios::binary);
    ASSERT_TRUE(mesh::Sphere({0, 0, 10}, 10, 24, 12).WriteSTL(f, "ball").ok());
  }
  void TearDown() override {
    unsetenv("QUILLOMER_START");
    fs::remove_all(dir);
  }

  shot run(const char* start, double after) {
    setenv("QUILLOMER_START", start, 1);
    const fs::path file = dir / "shot.png";
    setenv("QUILLOMER_SHOT", file.c_str(), 1);
    setenv("QUILLOMER_SHOT_AFTER", std::to_string(secondsSinceStart() + after).c_str(), 1);
    WindowOptions opt;
    opt.File = model.string();
    EXPECT_EQ(RunWindow(opt), 0);
    shot s;
    int n = 0;
    unsigned char* px = stbi_load(file.c_str(), &s.w, &s.h, &n, 3);
    if (!px) return s;
    s.px.assign(px, px + size_t(s.w) * size_t(s.h) * 3);
    stbi_image_free(px);
    return s;
  }
  fs::path dir, model;
};

TEST_F(Workspace, RailLightsTheChosenToolBesideThePanel) {
  shot s = run("prepare,rotate", 3);
  ASSERT_EQ(s.w, 1600);
  const float k = 1.15f, top = 48 * k;
  const float btnX = 6 * k, move = top + 10 * k, rotate = move + (52 + 4) * k;
  // Inside a rail button, left of its icon and above its label.
  EXPECT_TRUE(s.is(btnX + 4 * k, move + 26 * k, colRail));
  EXPECT_TRUE(s.is(btnX + 4 * k, rotate + 26 * k, colSelect));
  // Below the buttons the rail, then the panel's margin, then its edge.
  EXPECT_TRUE(s.is(30, 900, colRail));
  EXPECT_TRUE(s.is(68 * k + 6 * k, 900, colPanel));
  // The edge line falls between two pixel columns: it tints them both.
  EXPECT_FALSE(s.is(68 * k - 1, 900, colRail));
  EXPECT_FALSE(s.is(68 * k - 1, 900, colPanel));
}

TEST_F(Workspace, SuggestionsDialogShowsThePickedCard) {
  shot s = run("prepare,orient", 3);
  ASSERT_EQ(s.w, 1600);
  const float k = 1.15f, w = 1000 * k, h = 640 * k;
  const float x0 = (1600 - w) / 2, y0 = (1000 - h) / 2;
  const float bodyX = x0 + 24 * k, bodyY = y0 + 72 * k + 16 * k;
  // The first card is the picked one: its accent outline, then its fill
  // between the outline and its text.
  EXPECT_TRUE(s.is(x0 + w / 2, y0 + 72 * k - 4, colPanel));
  EXPECT_TRUE(s.is(bodyX + 1, bodyY + 220 * k, colAccent));
  EXPECT_TRUE(s.is(bodyX + 7 * k, bodyY + 220 * k, colRaised));
}

}  // namespace
}  // namespace ui
