// The dialogs in a real window (under a display, e.g. tools/with-display): the
// scripted start opens each one over an opened print file and the
// screenshot shows it; scripted clicks, keys and Escape open and close them
// in a frame loop driven here.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "format/pm7/testdata.h"
#include "ui/app.h"
#include "ui/fonts.h"
#include "ui/modal.h"
#include "ui/shot.h"
#include "ui/shot_testing.h"
#include "ui/theme.h"
#include "ui/window.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using testshot::image;
using testshot::loop;

struct session {
  fs::path dir;
  fs::path file;
  session() {
    dir = testshot::freshDir("qdlg");
    testshot::useDir(dir, "1");
    file = dir / "part.pm7";
    pm7::testdata::Plate plate;
    plate.W = 480;
    plate.H = 270;
    plate.Parts = 2;
    EXPECT_TRUE(pm7::testdata::Save(file, pm7::testdata::MakeJob(plate, 12), 1).ok());
  }
  ~session() {
    unsetenv("QUILLOMER_START");
    if (!std::getenv("KEEP_DIALOG_SHOTS")) fs::remove_all(dir);  // kept for looking at them
  }

  // Runs the window over the print file with the keywords and returns the
  // screenshot taken a second later.
  image shoot(const char* start) {
    const fs::path shot = dir / (std::string("shot-") + start + ".png");
    setenv("QUILLOMER_START", start, 1);
    WindowOptions opt;
    opt.File = file.string();
    image img = testshot::run(opt, shot, 1.0);
    EXPECT_FALSE(img.px.empty()) << start;
    return img;
  }
};

// The dialog's rectangle at scale 1 in the 1600 × 1000 window.
struct rect {
  int x0, y0, x1, y1;
};
rect dialogRect(int kind) {
  ImVec2 s = modalDesignSize(kind, false);
  return {int(800 - s.x / 2), int(500 - s.y / 2), int(800 + s.x / 2), int(500 + s.y / 2)};
}

// The top bar behind a modal window is dimmed.
bool dimmed(const image& img) { return img.colour(1400, 10).x < colPanel.x - 4.0f / 255; }

TEST(DialogShots, ScriptedStartShowsEachDialog) {
  QUILLOMER_REQUIRE_GL();
  session s;

  {  // About: frame on colPanel, the title, the header rule, the logo.
    image img = s.shoot("about");
    ASSERT_EQ(img.w, 1600);
    rect r = dialogRect(kAboutDialog);
    EXPECT_TRUE(dimmed(img));
    EXPECT_TRUE(img.is(r.x1 - 30, r.y1 - 30, colPanel));
    float rule = 0;  // the header rule, 1 pixel on a half-pixel position
    for (int y = r.y0 + 58; y < r.y0 + 62; y++) rule = std::max(rule, img.colour(r.x0 + 100, y).x);
    EXPECT_GT(rule, colPanel.x + 2.0f / 255);
    EXPECT_GT(img.bright(r.x0 + 24, r.y0 + 18, r.x0 + 200, r.y0 + 40, 0.6f), 30);  // title
    int logo = 0;
    for (int y = r.y0 + 76; y < r.y0 + 112; y++)
      logo += img.countRow(y, r.x0 + 24, r.x0 + 60, colLink);
    EXPECT_GT(logo, 20);
  }
  {  // Appearance: the size control with the selected 100 % segment.
    image img = s.shoot("appearance");
    rect r = dialogRect(kAppearanceDialog);
    EXPECT_TRUE(dimmed(img));
    const int y = r.y0 + 72 + 16 + 14 + 17;  // middle of the segmented control
    EXPECT_GT(img.countRow(y, r.x0, r.x1, colBg), 150);
    EXPECT_GT(img.countRow(y, r.x0, r.x1, colRaisedHover), 30);
  }
  {  // Resin & cost: the list column on colRail, the selected row, the footer.
    image img = s.shoot("resin");
    rect r = dialogRect(kResinDialog);
    EXPECT_TRUE(dimmed(img));
    EXPECT_TRUE(img.is(r.x0 + 5, r.y1 - 100, colRail));
    EXPECT_TRUE(img.is(r.x0 + 300, r.y1 - 100, colPanel));
    EXPECT_GT(img.bright(r.x0 + 24, r.y0 + 120, r.x0 + 260, r.y1 - 70, 0.6f), 500);  // rows
    EXPECT_GT(img.bright(r.x0 + 24, r.y0 + 18, r.x0 + 200, r.y0 + 40, 0.6f), 30);    // title
    // The tab control of the detail column with This print selected.
    int tab = 0;
    for (int y = r.y0 + 60; y < r.y0 + 180; y++)
      tab += img.countRow(y, r.x0 + 300, r.x0 + 420, colRaisedHover);
    EXPECT_GT(tab, 1500);
  }
  {  // The file browser: its popup over the window.
    image img = s.shoot("browse");
    EXPECT_TRUE(dimmed(img));
    EXPECT_TRUE(img.is(800, 700, colPanel));
    EXPECT_GT(img.bright(430, 245, 800, 262, 0.6f), 30);  // the title
  }
  {  // Print settings without a model closes at once: nothing is dimmed.
    image img = s.shoot("print,xyz");
    EXPECT_FALSE(dimmed(img));
  }
}

TEST(DialogShots, ClicksKeysAndEscapeOpenAndCloseDialogs) {
  QUILLOMER_REQUIRE_GL();
  session s;
  unsetenv("QUILLOMER_START");
  loop l;
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  for (int i = 0; i < 3; i++) l.frame();

  // The welcome screen's button (centre of the workspace) opens the browser.
  l.click(800, 520);
  EXPECT_TRUE(l.browserOpen);
  l.key(GLFW_KEY_ESCAPE);
  EXPECT_FALSE(l.browserOpen);
  // Ctrl+O opens it too.
  l.key(GLFW_KEY_O, true);
  EXPECT_TRUE(l.browserOpen);
  l.key(GLFW_KEY_ESCAPE);

  // A dialog closes with Escape, and with its close icon.
  openModal(app, kAboutDialog);
  l.frame();
  EXPECT_TRUE(l.modalOpen);
  l.key(GLFW_KEY_ESCAPE);
  EXPECT_EQ(app.sh.m.kind, kNoDialog);
  EXPECT_FALSE(l.modalOpen);
  openModal(app, kAppearanceDialog);
  l.frame();
  rect r = dialogRect(kAppearanceDialog);
  l.click(float(r.x1 - 20 - 14), float(r.y0 + 16 + 14));
  EXPECT_EQ(app.sh.m.kind, kNoDialog);

  // The Resin & cost dialog closes with its footer's Close button.
  openModal(app, kResinDialog);
  l.frame();
  r = dialogRect(kResinDialog);
  // Footer: "Close" then the primary "In use"; their right end is 24 from
  // the edge, centred 32 above the bottom.
  const float useW = textSize(fontSemiBold, "In use", 13).x + 40;
  const float closeW = textSize(fontRegular, "Close", 12).x + 36;
  l.click(float(r.x1 - 24) - useW - 10 - closeW / 2, float(r.y1 - 32));
  EXPECT_EQ(app.sh.m.kind, kNoDialog);

  // The Properties tab: the form's fields on the detail column.
  openModal(app, kResinDialog);
  app.sh.m.resinTab = 1;
  l.frame();
  l.frame();
  {
    image img = l.shot(s.dir / "properties.png");
    ASSERT_EQ(img.w, 1600);
    // Text fields end 140 before the detail column's right margin; their
    // frames are drawn in colBg.
    int fields = 0;
    for (int y = r.y0 + 60; y < r.y1 - 64; y++) fields += img.is(r.x1 - 24 - 160, y, colBg);
    EXPECT_GT(fields, 80);
  }
  closeModal(app);
  l.frame();

  // Escape while typing in a dialog's text field keeps it open.
  openModal(app, kResinDialog);
  l.frame();
  l.click(float(r.x0 + 140), float(r.y0 + 60 + 14 + 10));  // the search field
  l.frame([](devInput& in) { in.chars = "std"; });
  l.frame();
  EXPECT_EQ(app.sh.m.search, "std");
  l.key(GLFW_KEY_ESCAPE);
  EXPECT_EQ(app.sh.m.kind, kResinDialog);
  l.key(GLFW_KEY_ESCAPE);
  EXPECT_EQ(app.sh.m.kind, kNoDialog);

  // The error popup opens inside an open dialog without closing it (a
  // message with a "%" is drawn as it is).
  openModal(app, kAboutDialog);
  l.frame();
  app.errorMsg = "something failed: 100% sure";
  for (int i = 0; i < 3; i++) l.frame();
  EXPECT_EQ(app.sh.m.kind, kAboutDialog);
  EXPECT_TRUE(l.modalOpen);
}

}  // namespace
}  // namespace ui
