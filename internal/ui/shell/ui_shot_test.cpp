// Opens the real window (under a display, e.g. tools/with-display), lets it draw,
// takes the scripted screenshot and checks its pixels at places computed
// from the layout: the shell's bars at two scales, the welcome screen with
// one of its special glyphs, a print file opened from the command line, and
// the error popup of a configuration folder that cannot be made.
#include <gtest/gtest.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "format/pm7/testdata.h"
#include "mesh/mesh.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/pending.h"
#include "ui/shell/prefs.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using testshot::rgb;
using shot = testshot::image;

class Window : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testshot::freshDir("quillomer-shot");
    testshot::useDir(dir, nullptr);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the window until the screenshot, taken `after` seconds from now.
  shot run(WindowOptions opt, double after) {
    shot s = testshot::run(opt, dir / "shot.png", after);
    EXPECT_EQ(std::getenv("QUILLOMER_SHOT"), nullptr);  // taken once
    return s;
  }
  fs::path dir;
};

TEST_F(Window, ScreenshotShowsTheShellColours) {
  setenv("QUILLOMER_SCALE", "1", 1);
  shot s = run({}, 0.5);
  ASSERT_EQ(s.w, 1600);
  ASSERT_EQ(s.h, 1000);
  EXPECT_TRUE(fs::exists(dir / "config" / "Quillomer"));
  EXPECT_TRUE(s.near(800, 200, colCanvas)) << "welcome background";
  EXPECT_TRUE(s.near(1200, 24, colPanel)) << "top bar";
  EXPECT_TRUE(s.near(1200, 1000 - 16, colPanel)) << "status bar";
  // The bar's bottom edge is a 1-pixel line in colLine straddling rows 47
  // and 48: both are lighter than the bar and the canvas around it.
  EXPECT_GT(s.at(1200, 47).r, colPanel.x * 255 + 2);
  EXPECT_GT(s.at(1200, 48).r, colCanvas.x * 255 + 2);
  // The primary button sits in the middle of the workspace: (1000 - 48 - 32) / 2
  // + 48 = 508 is the workspace centre, the button spans 498 to 544.
  EXPECT_TRUE(s.near(800, 520, colAccent)) << "open button";
}

TEST_F(Window, BarsAndWelcomeFollowTheScaleAndTheDotIsARealGlyph) {
  struct Case {
    const char* env;  // QUILLOMER_SCALE; null: unset, the default 1.15
    float scale;
  } cases[] = {{nullptr, 1.15f}, {"2", 2.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scale);
    if (c.env)
      setenv("QUILLOMER_SCALE", c.env, 1);
    else
      unsetenv("QUILLOMER_SCALE");
    // Where the welcome screen's middle dot is drawn, measured with the
    // window's own fonts before they are torn down.
    float dotX0 = 0, dotX1 = 0, lineY = 0, lineH = 0, used = 0;
    WindowOptions opt;
    opt.OnExit = [&](const App&) {
      used = uiScale;
      const float s = uiScale, top = 48 * s, work = 1000 - 48 * s - 32 * s;
      const std::string line = "or drop a file on the window \xC2\xB7 Ctrl+O";
      const float x0 = (1600 - textSize(fontRegular, line, 12).x) / 2;
      dotX0 = x0 + textSize(fontRegular, "or drop a file on the window ", 12).x;
      dotX1 = x0 + textSize(fontRegular, "or drop a file on the window \xC2\xB7", 12).x;
      lineY = top + work / 2 + 44 * s;
      lineH = textSize(fontRegular, line, 12).y;
    };
    shot sh = run(opt, 0.8);
    ASSERT_EQ(sh.w, 1600);
    EXPECT_FLOAT_EQ(used, c.scale);
    const float s = c.scale, top = 48 * s, bottom = 1000 - 32 * s;
    EXPECT_TRUE(sh.near(1200, int(std::floor(top)) - 3, colPanel)) << "top bar, last rows";
    EXPECT_TRUE(sh.near(1200, int(std::ceil(top)) + 3, colCanvas)) << "below the top bar";
    EXPECT_TRUE(sh.near(1200, int(std::ceil(bottom)) + 3, colPanel)) << "status bar, first rows";
    EXPECT_TRUE(sh.near(1200, int(std::floor(bottom)) - 3, colCanvas)) << "above the status bar";
    // The button (180 × 40 points from cy − 10) may be under the pointer.
    const float cy = top + (bottom - top) / 2;
    auto button = [&](int x, int y) {
      return sh.near(x, y, colAccent) || sh.near(x, y, colAccentHover);
    };
    EXPECT_TRUE(button(800 - int(80 * s), int(cy + 10 * s))) << "open button, left";
    EXPECT_TRUE(button(800 + int(80 * s), int(cy + 25 * s))) << "open button, lower right";
    EXPECT_TRUE(sh.near(800 - int(100 * s), int(cy + 10 * s), colCanvas)) << "left of the button";

    // The middle dot: lit pixels only in the middle band of the line, where
    // a missing glyph's box or question mark would also reach the top.
    int lit = 0, litHigh = 0;
    for (int y = int(lineY); y < int(lineY + lineH); y++)
      for (int x = int(dotX0); x <= int(dotX1); x++)
        if (sh.at(x, y).r > colCanvas.x * 255 + 40) {
          lit++;
          if (y < lineY + lineH * 0.3f) litHigh++;
        }
    EXPECT_GT(lit, 0);
    EXPECT_EQ(litHigh, 0);
  }
}

TEST_F(Window, FileNamedAtStartOpensAnalysesAndIsShown) {
  setenv("QUILLOMER_SCALE", "1", 1);
  const fs::path file = dir / "a.pm7";
  pm7::testdata::Plate plate{.W = 640, .H = 360, .Parts = 4, .Seed = 2};
  ASSERT_TRUE(pm7::testdata::Save(file, pm7::testdata::MakeJob(plate, 20, 2), 2).ok());
  WindowOptions opt;
  opt.File = file.string();
  opt.Layer = 10;
  std::string title;
  int shown = -1;
  bool analysed = false;
  opt.OnExit = [&](const App& app) {
    title = app.title;
    if (openDoc(app)) {
      shown = openDoc(app)->viewer->shown;
      analysed = openDoc(app)->stats != nullptr;
    }
  };
  shot s = run(opt, 2.5);
  ASSERT_EQ(s.w, 1600);
  EXPECT_EQ(title, "a.pm7 \xE2\x80\x94 Quillomer");
  EXPECT_TRUE(analysed);
  EXPECT_EQ(shown, 10);
  const prefs p = loadPrefs(dir / "config" / "Quillomer");
  ASSERT_FALSE(p.Recent.empty());
  EXPECT_EQ(p.Recent.front(), fs::absolute(file).string());

  // The layer is drawn in the workspace: some of its pixels are lit (in the
  // viewer's light blue layer tint).
  int lit = 0;
  for (int y = 60; y < 900; y += 2)
    for (int x = 20; x < 1580; x += 2)
      if (s.at(x, y).b > 200 && s.at(x, y).g > 150 && s.at(x, y).r < 150) lit++;
  EXPECT_GT(lit, 200);
  // The workspace tabs replaced nothing of the bars.
  EXPECT_TRUE(s.near(1200, 24, colPanel) || s.near(1200, 24, colBg));
  EXPECT_TRUE(s.near(800, 1000 - 4, colPanel));
}

TEST_F(Window, ConfigFolderThatCannotBeMadeShowsTheErrorPopupAndWritesNothing) {
  setenv("QUILLOMER_SCALE", "1", 1);
  const bool iniBefore = fs::exists("imgui.ini");
  std::ofstream(dir / "notadir") << "x";
  setenv("XDG_CONFIG_HOME", (dir / "notadir").c_str(), 1);
  std::string error;
  WindowOptions opt;
  opt.OnExit = [&](const App& app) { error = app.errorMsg; };
  shot s = run(opt, 2.0);
  ASSERT_EQ(s.w, 1600);
  EXPECT_EQ(error.rfind("config directory: ", 0), 0u) << error;
  // The modal popup sits in the middle, over the welcome screen's button:
  // right of its own "OK" button lies the popup's background.
  EXPECT_TRUE(s.near(800, 524, colPanel));
  // The window behind it is dimmed (fading in), never lighter.
  rgb bg = s.at(300, 200);
  EXPECT_LE(bg.r + bg.g + bg.b, int((colCanvas.x + colCanvas.y + colCanvas.z) * 255) + 3);
  EXPECT_EQ(fs::exists("imgui.ini"), iniBefore);
  int files = 0;
  for (const auto& e : fs::directory_iterator(dir)) files += e.path().filename() != "cache";
  EXPECT_EQ(files, 2);  // the blocking file and the screenshot
}

// The main menu opens below its button, over nothing of the bar, wherever
// the pointer was when it was clicked.
TEST_F(Window, MainMenuOpensBelowTheBar) {
  setenv("QUILLOMER_SCALE", "1", 1);
  testshot::loop l;
  ASSERT_TRUE(l.ok());
  l.frame();
  l.click(60, 30);  // on the program name, right of the logo
  ImGuiContext& g = *ImGui::GetCurrentContext();
  ASSERT_EQ(g.OpenPopupStack.Size, 1) << "the menu is open";
  ImGuiWindow* menu = g.OpenPopupStack[0].Window;
  ASSERT_NE(menu, nullptr);
  // Its left edge at the button's (16 − 8), its top 4 points above the
  // bar's bottom (48 − 4), in the frame it opened and after; the GUI may
  // move a popup by a pixel, never to the pointer.
  EXPECT_NEAR(menu->Pos.x, 8, 1.5) << l.app->sh.menuAtX;
  EXPECT_NEAR(menu->Pos.y, 44, 1.5) << l.app->sh.menuAtY;
  l.frame();
  EXPECT_NEAR(menu->Pos.y, 44, 1.5);
}

// The Slice button of a printer that cannot be prepared is drawn in the
// kit's disabled look, not in the accent colour it has for the M7.
TEST_F(Window, SliceButtonLooksDisabledForAPrinterThatCannotBePrepared) {
  setenv("QUILLOMER_SCALE", "1", 1);
  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
  const fs::path stl = dir / "block.stl";
  std::ofstream(stl, std::ios::binary) << m.STLBytes("block");
  testshot::loop l;
  ASSERT_TRUE(l.ok());
  l.app->Open(stl.string());
  ASSERT_TRUE(l.until([&] { return workOf(*l.app).mdoc && pendingWork(*l.app).empty(); }))
      << pendingText(pendingWork(*l.app));
  // 4 pixels inside the button's right end, beside the centred label.
  const float x = 1600 - 16 - 4, y = 24;
  struct Case {
    const char* printer;
    ImVec4 fill;
  } cases[] = {{"Anycubic Photon Mono M3", kDisabledFill}, {"Anycubic Photon Mono M7", colAccent}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.printer);
    l.app->prefs.Printer = c.printer;
    l.frame();
    l.frame();
    const shot s = l.shot(dir / "slice.png");
    EXPECT_TRUE(s.near(x, y, c.fill));
  }
}

// With nothing to do the window stops drawing: once it settled no frame is
// drawn over a few seconds without input, and work posted from another
// thread wakes it at once (the idle wait is made far longer than the test).
TEST_F(Window, IdleWindowSleepsAndAPostWakesIt) {
  setenv("QUILLOMER_SCALE", "1", 1);
  for (const char* name : {"QUILLOMER_SHOT", "QUILLOMER_SHOT_AFTER", "QUILLOMER_DRAG",
                           "QUILLOMER_REPORT", "QUILLOMER_START"})
    unsetenv(name);
  testshot::expectSleeps(testshot::runIdle({}, [](App&) { return true; }));
}

}  // namespace
}  // namespace ui
