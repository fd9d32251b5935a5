/*
 * Tests the dialog host's sizes and opening rules, the start keywords of QUILLOMER_START and the
 * font lookup with its labels. No window is drawn: the tests call the functions directly and,
 * where state matters, look at an App made by NewApp. The environment belongs to the whole
 * process, so each test that sets the variable also unsets it.
 */
#include "ui/shell/modal.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>

#include "ui/dialogs/appearance.h"
#include "ui/kit/fonts.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/shell/prefs.h"
#include "ui/shell/start.h"
#include "ui/workspace/holes/holes.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

TEST(DialogHost, SizesScaleAndStayInsideTheViewport) {
  // At scale 1.5 the first dialog grows from 900 × 620 to 1350 × 930, just inside the limits of
  // 1540 × 940. The flag changes only the height of the orientation dialog, and the unknown kind
  // 42 has no size.
  struct c {
    int kind;
    bool adv;
    ImVec2 vp;
    float scale;
    ImVec2 want;
  } cases[] = {
      {kResinDialog, false, {1600, 1000}, 1, {900, 620}},
      {kResinDialog, false, {1600, 1000}, 1.5f, {1350, 930}},
      {kAboutDialog, false, {400, 300}, 1, {360, 260}},
      {kOrientDialog, true, {1600, 1000}, 1, {1000, 900}},
      {kOrientDialog, false, {1600, 1000}, 1, {1000, 640}},
      {42, false, {1600, 1000}, 1, {0, 0}},
  };
  for (const c& k : cases) {
    ImVec2 s = modalPixelSize(k.kind, k.adv, k.vp, k.scale);
    EXPECT_FLOAT_EQ(s.x, k.want.x) << k.kind;
    EXPECT_FLOAT_EQ(s.y, k.want.y) << k.kind;
  }
}

TEST(DialogHost, OpeningChecksItsConditions) {
  auto app = NewApp(Host{});
  // A refused dialog leaves the kind untouched, here still at none.
  openModal(*app, kOrientDialog);  // no model
  EXPECT_EQ(app->sh.m.kind, kNoDialog);
  openModal(*app, kAppearanceDialog);
  EXPECT_EQ(app->sh.m.kind, kAppearanceDialog);
  openModal(*app, kAboutDialog);  // replaces the open one
  EXPECT_EQ(app->sh.m.kind, kAboutDialog);
  closeModal(*app);
  EXPECT_EQ(app->sh.m.kind, kNoDialog);
}

TEST(ScriptedStart, KeywordsAreTrimmedAndMatchedExactly) {
  // Empty items between commas are dropped, while unknown words such as "xyz" stay in the list and
  // are sorted out later.
  EXPECT_EQ(startKeywords(" analyze , plots ,xyz,, "),
            (std::vector<std::string>{"analyze", "plots", "xyz"}));
  EXPECT_TRUE(startKeywords("").empty());

  using enum workspaceTab;
  using enum analyzeSection;
  // The values expected once the keywords are applied. Rows that expect preview, summary, 0 and
  // layers show that nothing happened: "Analyze" fails on its capital letter alone.
  struct c {
    const char* value;
    workspaceTab ws;
    analyzeSection sec;
    int kind;
    viewMode vmode1;
  } cases[] = {
      {"analyze , plots ,xyz", analyze, plots, 0, viewMode::layers},
      {"Analyze", preview, summary, 0, viewMode::layers},
      {"about", preview, summary, kAboutDialog, viewMode::layers},
      {"appearance,3d", preview, summary, kAppearanceDialog, viewMode::view3D},
      {"split,prepare", prepare, summary, 0, viewMode::split},
      {"resin", preview, summary, 0, viewMode::layers},   // no resin store: nothing opens
      {"orient", preview, summary, 0, viewMode::layers},  // no model: nothing opens
      {"print", preview, summary, kPrintDialog, viewMode::layers},
  };
  for (const c& k : cases) {
    setenv("QUILLOMER_START", k.value, 1);
    auto app = NewApp(Host{});
    // A fixed starting tab with fresh view modes gives the rows in which nothing changes a defined
    // result.
    app->sh.ws = preview;
    app->sh.resetModes();
    applyStart(*app);
    EXPECT_EQ(app->sh.ws, k.ws) << k.value;
    EXPECT_EQ(app->sh.sec, k.sec) << k.value;
    EXPECT_EQ(app->sh.m.kind, k.kind) << k.value;
    // The mode is asked of the preview tab even where the keywords switched to another one, as in
    // "split,prepare".
    EXPECT_EQ(app->sh.mode(preview), k.vmode1) << k.value;
  }
  unsetenv("QUILLOMER_START");
}

TEST(ScriptedStart, BrowseAndDisplayAids) {
  setenv("QUILLOMER_START", "browse,ghost,holenums,island,erase,drawer", 1);
  auto app = NewApp(Host{});
  // The variable is gone before applyStart runs, so the keywords must have been taken while NewApp
  // built the application.
  unsetenv("QUILLOMER_START");
  applyStart(*app);
  // The request for the file browser is posted, so it appears only after the queue has run.
  app->runQueue();
  EXPECT_TRUE(app->fb.req);
  EXPECT_EQ(app->fb.title, "Open an STL, project or slice file");
  EXPECT_EQ(app->fb.exts, (std::vector<std::string>{".stl", ".pm7"}));
  EXPECT_FALSE(app->fb.save);
  EXPECT_TRUE(app->prefs.Ghost);
  EXPECT_TRUE(holesOf(*app).numbers && viewStateOf(*app).devIsl && app->sh.plots);
  // The single word "erase" has to turn painting on as well as choose erasing.
  EXPECT_TRUE(paintOf(*app).on && paintOf(*app).erase);
  EXPECT_EQ(app->sh.ws, workspaceTab::prepare);
  // None of the keywords above names a tab or a tool; prepare and rotate are expected all the
  // same.
  EXPECT_EQ(workOf(*app).tool, prepTool::rotate);
}

TEST(ScriptedStart, WordsThatAreNoKeywordAreNamedOnceOnStandardError) {
  setenv("QUILLOMER_START", "analyze, Analyze ,xyz,plots", 1);
  auto app = NewApp(Host{});
  unsetenv("QUILLOMER_START");
  ::testing::internal::CaptureStderr();
  applyStart(*app);
  applyStart(*app);  // the next file opened
  const std::string told = ::testing::internal::GetCapturedStderr();
  // The capture spans both calls, so this exact match also fails if the second call repeats the
  // line.
  EXPECT_EQ(told, unknownKeywordsLine({"Analyze", "xyz"}) + "\n");
  EXPECT_NE(told.find("\"Analyze\", \"xyz\""), std::string::npos) << told;
  EXPECT_EQ(app->sh.ws, workspaceTab::analyze) << "the known words still apply";
  EXPECT_EQ(unknownKeywordsLine({}), "");
}

TEST(ScriptedStart, GhostHoldsForThisRunOnly) {
  // The process id keeps test runs at the same time from sharing the folder.
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qghost-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  setenv("QUILLOMER_START", "ghost", 1);
  auto app = NewApp(Host{});
  unsetenv("QUILLOMER_START");
  // Points saving at the temporary folder before savePrefs is called.
  app->configDir = dir;
  applyStart(*app);
  EXPECT_TRUE(app->prefs.Ghost);
  app->prefs.Printer = "Anycubic Photon Mono M7 Max";  // another change, saved
  app->savePrefs();
  prefs stored = loadPrefs(dir);
  // Ghost is on in memory but must not reach the file. The printer, checked next, proves that the
  // file was written at all and that Ghost is not merely a default read from a missing one.
  EXPECT_FALSE(stored.Ghost);
  EXPECT_EQ(stored.Printer, "Anycubic Photon Mono M7 Max");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui

namespace ui {
namespace {

TEST(FontLookup, SettingsNamesAreOnlyEverFamilyNames) {
  // Option-like names and pattern syntax find nothing instead of changing
  // what the font lister does.
  for (const char* name : {"--version", "-h", "x:file=/etc/passwd", "Sans,Serif"})
    EXPECT_TRUE(fontFiles(name).regular.empty()) << name;
  // An empty name stands for the default built-in font. A family that is not built in is shown
  // under its plain name.
  EXPECT_EQ(fontLabel(""), "Inter (built-in)");
  EXPECT_EQ(fontLabel("Atkinson Hyperlegible"), "Atkinson Hyperlegible (built-in, easy to read)");
  EXPECT_EQ(fontLabel("Noto Sans"), "Noto Sans");
  // Only a listed size has an index: 1.15 is the third, while 1.2 gives -1 and not the nearest
  // one.
  EXPECT_EQ(sizeIndex(1.15f), 2);
  EXPECT_EQ(sizeIndex(1.2f), -1);
}

}  // namespace
}  // namespace ui
