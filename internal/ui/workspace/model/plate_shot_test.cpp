// The build plate in a real window (under a display, e.g. tools/with-display): an
// STL named on the command line becomes the plate's only object, the
// scripted start adds two copies, and the screenshot shows the plate list
// with the last copy selected.
#include <gtest/gtest.h>
#include <imgui.h>

#include <cstdlib>
#include <fstream>

#include "core/testdir.h"
#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

TEST(PlateShot, AnOpenedStlAndItsCopiesFillThePlateList) {
  QUILLOMER_REQUIRE_GL();
  core::TestDir dir("qplate");
  testshot::useDir(dir.path(), "1");
  const std::string stl = (dir / "block.stl").string();
  {
    std::ofstream f(stl, std::ios::binary);
    f << testing::box(40, 30, 12).STLBytes("block");
  }
  const std::string shot = (dir / "plate.png").string();
  setenv("QUILLOMER_START", "dup,dup", 1);
  WindowOptions opt;
  opt.File = stl;
  size_t objects = 0;
  bool lastSelected = false, apart = false, searched = false;
  std::string title;
  opt.OnExit = [&](const App& app) {
    objects = workOf(app).plate.size();
    lastSelected = !workOf(app).plate.empty() && workOf(app).mdoc == workOf(app).plate.back();
    apart = overlapping(app).empty();
    searched = !workOf(app).plate.empty() && !workOf(app).plate.front()->cands.empty();
    title = app.title;
  };
  const testshot::image img = testshot::run(opt, shot, 1.5);
  unsetenv("QUILLOMER_START");
  EXPECT_EQ(objects, 3u);
  EXPECT_TRUE(lastSelected);
  EXPECT_TRUE(apart);
  EXPECT_TRUE(searched);
  EXPECT_EQ(title, "block.stl \xE2\x80\x94 Quillomer");

  ASSERT_FALSE(img.px.empty());
  // The tool panel left of the 3D pane holds exactly one selected row: a
  // block of the selection fill at least 26 pixels high (a selectable's
  // highlight also spans the panel's item spacing), less than two rows.
  auto isSelect = [&](int x, int y) {
    const unsigned char* p = img.byte(x, y);
    return std::abs(p[0] - colSelect.x * 255) < 3 && std::abs(p[1] - colSelect.y * 255) < 3 &&
           std::abs(p[2] - colSelect.z * 255) < 3;
  };
  const int x = 200;  // inside the rows, right of their labels
  int rows = 0, runs = 0, run = 0;
  for (int y = 60; y < img.h - 40; y++) {
    if (isSelect(x, y) && isSelect(x + 60, y)) {
      rows++;
      run++;
    } else {
      if (run > 0) runs++;
      run = 0;
    }
  }
  EXPECT_EQ(runs, 1);
  EXPECT_GE(rows, 26);
  EXPECT_LT(rows, 2 * 26);
}

}  // namespace
}  // namespace ui
