// Opens an STL made here in the real window (under a display, e.g.
// tools/with-display) with the scripted start, and checks the Prepare workspace's
// rail, panel and the suggestions dialog at pixels computed from the
// layout at the default interface scale.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "mesh/models.h"
#include "ui/shot.h"
#include "ui/shot_testing.h"
#include "ui/theme.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using shot = testshot::image;

class Workspace : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testshot::freshDir("quillomer-ws");
    testshot::useDir(dir, nullptr);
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
    WindowOptions opt;
    opt.File = model.string();
    return testshot::run(opt, dir / "shot.png", after);
  }
  fs::path dir, model;
};

TEST_F(Workspace, RailLightsTheChosenToolBesideThePanel) {
  shot s = run("prepare,rotate", 3);
  ASSERT_EQ(s.w, 1600);
  const float k = 1.15f, top = 48 * k;
  const float btnX = 6 * k, move = top + 10 * k, rotate = move + (52 + 4) * k;
  // Inside a rail button, left of its icon and above its label.
  EXPECT_TRUE(s.near(btnX + 4 * k, move + 26 * k, colRail));
  EXPECT_TRUE(s.near(btnX + 4 * k, rotate + 26 * k, colSelect));
  // Below the buttons the rail, then the panel's margin, then its edge.
  EXPECT_TRUE(s.near(30, 900, colRail));
  EXPECT_TRUE(s.near(68 * k + 6 * k, 900, colPanel));
  // The edge line falls between two pixel columns: it tints them both.
  EXPECT_FALSE(s.near(68 * k - 1, 900, colRail));
  EXPECT_FALSE(s.near(68 * k - 1, 900, colPanel));
}

TEST_F(Workspace, SuggestionsDialogShowsThePickedCard) {
  shot s = run("prepare,orient", 3);
  ASSERT_EQ(s.w, 1600);
  const float k = 1.15f, w = 1000 * k, h = 640 * k;
  const float x0 = (1600 - w) / 2, y0 = (1000 - h) / 2;
  const float bodyX = x0 + 24 * k, bodyY = y0 + 72 * k + 16 * k;
  // The first card is the picked one: its accent outline, then its fill
  // between the outline and its text.
  EXPECT_TRUE(s.near(x0 + w / 2, y0 + 72 * k - 4, colPanel));
  EXPECT_TRUE(s.near(bodyX + 1, bodyY + 220 * k, colAccent));
  EXPECT_TRUE(s.near(bodyX + 7 * k, bodyY + 220 * k, colRaised));
}

}  // namespace
}  // namespace ui
