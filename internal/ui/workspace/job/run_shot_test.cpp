// The job window of a save run, drawn by the real window under a display
// (e.g. tools/with-display): the scripted start slices an STL made here and the
// finished window is photographed and checked at places computed from its
// layout. Then a frame loop over a model with a floating slab: the island
// finding's "Add supports" button in Analyze prepares supports, and the
// Resin & cost dialog prices the model.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "mesh/mesh.h"
#include "orient/orient.h"
#include "ui/dialogs/resins.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/shell/modal.h"
#include "ui/shell/prefs.h"
#include "ui/shell/resinsettings.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/analyze.h"
#include "ui/viewer/document.h"
#include "ui/viewer/suggest.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/toolprefs.h"
#include "ui/workspace/modelstats.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Points the window at a configuration in dir whose saved tool settings
// start new models without supports and with 0.1 mm layers.
void startWithoutSupports(const fs::path& dir) {
  fs::create_directories(dir / "config" / "Quillomer");
  testshot::useDir(dir, "1");
  toolPrefs t;
  t.Saved = true;
  t.Supports = false;
  t.LayerH = 0.1;
  prefs p;
  p.Tools = encodeToolPrefs(t).value();
  std::ofstream(dir / "config" / "Quillomer" / "settings.yaml") << encodePrefs(p).value();
}

// Within 2 of the colour in each channel; never outside the image.
bool is(const testshot::image& s, int x, int y, uint32_t rgb) {
  return bool(s.near(float(x), float(y), testshot::bytesOf(rgb), 2));
}

TEST(JobWindowShot, AFinishedSaveShowsAFullBarAndItsFinishedSteps) {
  QUILLOMER_REQUIRE_GL();
  const fs::path dir = testshot::freshDir("quillomer-jobshot");
  startWithoutSupports(dir);

  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
  const fs::path stl = dir / "block.stl";
  std::ofstream(stl, std::ios::binary) << m.STLBytes("block");
  const fs::path out = dir / "out.pm7", png = dir / "shot.png";
  setenv("QUILLOMER_START", "sliceto", 1);
  setenv("QUILLOMER_SLICE_OUT", out.c_str(), 1);

  WindowOptions opt;
  opt.File = stl.string();
  const testshot::image s = testshot::run(opt, png, 3.0);
  for (const char* v : {"QUILLOMER_START", "QUILLOMER_SLICE_OUT", "QUILLOMER_SCALE"}) unsetenv(v);
  EXPECT_TRUE(fs::exists(out));

  ASSERT_FALSE(s.px.empty());
  fs::remove_all(dir);

  // The window is 560 wide with 28 of padding: the bar runs 504 pixels
  // centred on the screen, filled with the accent colour once done.
  const int cx = s.w / 2, half = 252;
  int barY = -1;
  for (int y = 0; y < s.h && barY < 0; y++)
    if (is(s, cx, y, 0x3D8FD6) && is(s, cx - half + 6, y, 0x3D8FD6) &&
        is(s, cx + half - 6, y, 0x3D8FD6))
      barY = y;
  ASSERT_GE(barY, 0) << "no finished bar";
  EXPECT_FALSE(is(s, cx - half - 3, barY + 2, 0x3D8FD6));
  EXPECT_FALSE(is(s, cx + half + 3, barY + 2, 0x3D8FD6));

  // Step rows below it: four steps ran (cut, check, exposures, write) and
  // show the green mark centred 8 pixels from the left edge (read 5 pixels
  // left of its centre, clear of the check); the island step was not needed.
  int marks = 0;
  bool in = false;
  for (int y = barY + 10; y < s.h; y++) {
    const bool g = is(s, cx - half + 3, y, 0x7FD6A3);
    if (g && !in) marks++;
    in = g;
  }
  EXPECT_EQ(marks, 4);
}

// A frame loop over a model on the plate: a 10 mm block with an 8 × 8 mm
// slab floating 4 mm up beside it, which starts an island without supports.
// New models start without supports, 0.1 mm layers, at the interface scale 1.
class ModelLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testshot::freshDir("quillomer-modelloop");
    startWithoutSupports(dir);
    unsetenv("QUILLOMER_START");
    setenv("QUILLOMER_NOJOB", "1", 1);  // the job window closes itself once done
    mesh::Mesh m;
    m.Prism({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, 0, 8);
    m.Prism({{14, 0}, {22, 0}, {22, 8}, {14, 8}}, 4, 6);
    stl = dir / "slab.stl";
    std::ofstream(stl, std::ios::binary) << m.STLBytes("slab");
    l = std::make_unique<testshot::loop>();
    ASSERT_TRUE(l->ok());
  }
  void TearDown() override {
    l.reset();
    unsetenv("QUILLOMER_NOJOB");
    if (!dir.empty() && !std::getenv("KEEP_MODEL_SHOTS")) fs::remove_all(dir);
  }

  // Opens the model and, once its orientation search ended, stands it as
  // loaded, so that the slab floats.
  meshDoc& openModel() {
    App& app = *l->app;
    app.Open(stl.string());
    EXPECT_TRUE(l->until([&] { return workOf(app).mdoc && !workOf(app).mdoc->busy; }))
        << app.errorMsg;
    meshDoc& d = *workOf(app).mdoc;
    d.autoApply = false;
    d.apply("As loaded", orient::Evaluate(d.base, d.opt, {0, 0, -1}));
    return d;
  }

  fs::path dir, stl;
  std::unique_ptr<testshot::loop> l;
};

TEST_F(ModelLoop, AddSupportsOnAnIslandFindingSwitchesSupportsOnAndPrepares) {
  App& app = *l->app;
  meshDoc& d = openModel();
  ASSERT_FALSE(d.pp.supports);
  app.sh.ws = workspaceTab::analyze;  // the summary checks the plate's layer preview
  app.sh.sec = analyzeSection::summary;
  ASSERT_TRUE(l->until([&] { return previewIslands(app, d) > 0; })) << workOf(app).preview->err;
  document& pd = *workOf(app).preview->d;
  const auto adv = adviceFor(app, pd);
  ASSERT_FALSE(adv->Items.empty());
  ASSERT_EQ(adv->Items.front().Topic, "Islands") << adv->Items.front().Message;
  for (int i = 0; i < 3; i++) l->frame();

  // The first finding's row: "Show", then the accent "Add supports" at the
  // right end of the 860-wide content, 14 from the card's edge.
  const float x0 = 220 + 28, y0 = 48 + 22 + 76 + 14 + ImGui::GetStyle().ItemSpacing.y;
  const float addW = textSize(fontRegular, "Add supports", 12).x + 28;
  const float bx = x0 + 860 - 14 - addW / 2, by = y0 + 14 + 16;
  const testshot::image before = l->shot(dir / "analyze.png");
  ASSERT_TRUE(before.near(bx, by - 12, testshot::bytesOf(0x23384D), 2)) << "no accent button";

  l->click(bx, by);
  EXPECT_TRUE(d.pp.supports);
  EXPECT_EQ(app.sh.ws, workspaceTab::prepare);
  EXPECT_EQ(workOf(app).tool, prepTool::supports);
  ASSERT_TRUE(d.pp.busy || d.pp.res) << d.pp.msg;  // the run started
  ASSERT_TRUE(l->until([&] { return !d.pp.busy; }));
  ASSERT_TRUE(d.pp.res) << d.pp.msg;
  ASSERT_TRUE(d.pp.res->Sup);
  EXPECT_FALSE(d.pp.res->Sup->Points.empty());
  EXPECT_EQ(d.pp.resKey, prepKey(app, d));
  l->shot(dir / "supports.png");
}

TEST_F(ModelLoop, APositionPastThePlateIsMarkedAndItsRunFailsInTheWindow) {
  App& app = *l->app;
  meshDoc& d = openModel();
  app.sh.ws = workspaceTab::prepare;
  workOf(app).tool = prepTool::move;
  l->frame();
  const testshot::image on = l->shot(dir / "move-on.png");
  // Typed into the X field (panel at 68 + 18, fields under the title and
  // caption): 110 mm puts the 22 mm wide model past the right edge of the
  // 223 mm plate.
  l->click(68 + 18 + 60, 135);
  l->key(GLFW_KEY_A, true);
  l->frame([](devInput& in) { in.chars = "110"; });
  for (int i = 0; i < 2; i++) l->frame();
  EXPECT_FLOAT_EQ(d.pp.x, 110) << "typed into the field";
  const testshot::image off = l->shot(dir / "move-off.png");
  // The warning fill of the X field and of the banner under the fields.
  const int warnOn =
      on.count(68, 60, 368, 260, colWarnBg) + on.count(68, 60, 368, 260, colWarnFill);
  const int warnOff =
      off.count(68, 60, 368, 260, colWarnBg) + off.count(68, 60, 368, 260, colWarnFill);
  EXPECT_LT(warnOn, 50);
  EXPECT_GT(warnOff, 2000);

  // Supports for it: the job window stays open on the failed step.
  unsetenv("QUILLOMER_NOJOB");
  app.script = readScriptEnv();  // as a process started without it reads it
  workOf(app).tool = prepTool::supports;
  d.pp.supports = true;
  runPrepare(app, workOf(app).mdoc);
  ASSERT_TRUE(l->until([&] { return !d.pp.busy; }));
  ASSERT_TRUE(jobOf(app, d));
  for (int i = 0; i < 3; i++) l->frame();
  EXPECT_TRUE(jobOf(app, d)->active());
  const testshot::image w = l->shot(dir / "job-failed.png");
  // The amber cross of the failed step in the centred 560-wide window.
  EXPECT_GT(w.count(800 - 280, 300, 800 - 280 + 60, 700, hex(0xF5B45A), 30), 10);
}

TEST_F(ModelLoop, OnePreparedStateShowsOneIslandCount) {
  App& app = *l->app;
  meshDoc& d = openModel();
  app.sh.ws = workspaceTab::prepare;
  workOf(app).tool = prepTool::supports;
  app.sh.mode(workspaceTab::prepare) = viewMode::split;  // the plate's layer preview shows
  runPrepare(app, workOf(app).mdoc);                     // supports off: the slab stays an island
  ASSERT_TRUE(l->until([&] { return !d.pp.busy; }));
  ASSERT_TRUE(d.pp.res) << d.pp.msg;
  const int resGen = d.pp.resGen;
  fixIslandsThen(app, workOf(app).mdoc, nullptr);
  ASSERT_TRUE(d.pp.fixing);
  // The check at full resolution ends first; the message then takes the
  // count of the layer preview once that is checked.
  ASSERT_TRUE(l->until([&] { return !d.pp.fixing && d.pp.islandNote < 0; })) << d.pp.msg;
  const int n = previewIslands(app, d);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(d.pp.msg, islandsLeftText(n, "in the layer preview"));
  EXPECT_TRUE(d.pp.warn);
  // Without supports nothing could be added: the result stays as it was and
  // the fix says why instead of being offered again.
  EXPECT_EQ(d.pp.resGen, resGen);
  EXPECT_NE(islandFixSpent(d).find("Supports are off"), std::string::npos);
  // The island list, the Analyze badge and its finding count the same.
  const document& pd = *workOf(app).preview->d;
  EXPECT_EQ(int(pd.issues.shown.size()), n);
  EXPECT_EQ(badgeWords(int(pd.issues.shown.size()), int(pd.cavs.shown.size())),
            "1 island and 0 cavities listed");
  const auto adv = adviceFor(app, *workOf(app).preview->d);
  ASSERT_FALSE(adv->Items.empty());
  EXPECT_EQ(adv->Items.front().Message.rfind("1 unsupported island", 0), 0u)
      << adv->Items.front().Message;
  l->shot(dir / "counts.png");
}

// "Support them and slice again" after a save whose islands no support can
// reach (supports are off): the file is not written again, the job window
// opens again with why, and the button is not offered any more.
TEST_F(ModelLoop, AnIslandFixThatAddsNothingDoesNotRewriteTheFile) {
  App& app = *l->app;
  meshDoc& d = openModel();
  app.sh.ws = workspaceTab::prepare;
  const fs::path out = dir / "slab.pm7";
  prepare(app, workOf(app).mdoc, out.string(), false);
  ASSERT_TRUE(l->until([&] { return !d.pp.busy; })) << d.pp.msg;
  const std::shared_ptr<job> j = jobOf(app, d);
  ASSERT_TRUE(j && j->saved()) << d.pp.msg;
  ASSERT_EQ(j->islands, 1);
  EXPECT_EQ(islandFixSpent(d).find("Automatic"), std::string::npos);
  const auto written = fs::last_write_time(out);
  const int resGen = d.pp.resGen;
  unsetenv("QUILLOMER_NOJOB");  // the window stays open from here on
  app.script = readScriptEnv();
  j->closed = false;
  for (int i = 0; i < 3; i++) l->frame();
  l->shot(dir / "fix-supports-off.png");
  j->closed = true;  // as the button closes the window
  supportAndSliceAgain(app, workOf(app).mdoc);
  ASSERT_TRUE(d.pp.fixing);
  ASSERT_TRUE(l->until([&] { return !d.pp.fixing && !d.pp.busy && !j->closed; }));
  for (int i = 0; i < 3; i++) l->frame();
  EXPECT_EQ(jobOf(app, d), j);  // no new run
  EXPECT_EQ(fs::last_write_time(out), written);
  EXPECT_EQ(d.pp.resGen, resGen);
  EXPECT_FALSE(j->note.empty());
  EXPECT_EQ(j->note, islandFixSpent(d));
  for (int i = 0; i < 3; i++) l->frame();
  l->shot(dir / "fix-spent.png");
}

// Supports on, but a slab floats inside a closed box and supports may not
// stand on the model: nothing can reach it. Fixing adds nothing after the
// passes that can; from then on the result stays as it is, no new preview
// is made for it, and the fix says why instead of being offered.
TEST_F(ModelLoop, AnIslandNoSupportCanReachSpendsTheFix) {
  App& app = *l->app;
  mesh::Mesh m;
  m.Prism({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 0, 2);  // floor
  m.Prism({{0, 0}, {2, 0}, {2, 40}, {0, 40}}, 2, 30);   // four walls
  m.Prism({{38, 0}, {40, 0}, {40, 40}, {38, 40}}, 2, 30);
  m.Prism({{2, 0}, {38, 0}, {38, 2}, {2, 2}}, 2, 30);
  m.Prism({{2, 38}, {38, 38}, {38, 40}, {2, 40}}, 2, 30);
  m.Prism({{0, 0}, {40, 0}, {40, 40}, {0, 40}}, 30, 32);      // lid
  m.Prism({{15, 15}, {25, 15}, {25, 25}, {15, 25}}, 12, 14);  // the slab inside
  const fs::path box = dir / "box.stl";
  std::ofstream(box, std::ios::binary) << m.STLBytes("box");
  app.Open(box.string());
  ASSERT_TRUE(l->until([&] { return workOf(app).mdoc && !workOf(app).mdoc->busy; }));
  meshDoc& d = *workOf(app).mdoc;
  d.autoApply = false;
  d.apply("As loaded", orient::Evaluate(d.base, d.opt, {0, 0, -1}));
  d.pp.supports = true;
  d.pp.onModel = false;
  runPrepare(app, workOf(app).mdoc);
  ASSERT_TRUE(l->until([&] { return !d.pp.busy; }));
  ASSERT_TRUE(d.pp.res && d.pp.res->Sup) << d.pp.msg;
  bool changed = true;
  for (int pass = 0; pass < 4 && changed; pass++) {
    ASSERT_EQ(islandFixSpent(d), "") << pass;
    bool ran = false;
    fixIslandsThen(app, workOf(app).mdoc, [&](bool c) {
      changed = c;
      ran = true;
    });
    ASSERT_TRUE(l->until([&] { return ran; }));
  }
  ASSERT_FALSE(changed) << "a support reached the slab";
  EXPECT_GT(d.pp.fixLeft, 0);
  EXPECT_NE(islandFixSpent(d).find("Automatic supports found nothing more"), std::string::npos);
  EXPECT_NE(d.pp.msg.find("could not be supported automatically"), std::string::npos) << d.pp.msg;
  // The Supports panel beside the plate's layer preview: the banner counts
  // the preview's islands and the message then takes the same count.
  app.sh.ws = workspaceTab::prepare;
  workOf(app).tool = prepTool::supports;
  app.sh.mode(workspaceTab::prepare) = viewMode::split;
  ASSERT_TRUE(l->until([&] { return previewIslands(app, d) >= 0 && d.pp.islandNote < 0; }));
  EXPECT_EQ(d.pp.msg, islandsLeftText(previewIslands(app, d), "in the layer preview"));
  for (int i = 0; i < 3; i++) l->frame();
  l->shot(dir / "fix-spent-panel.png");
}

// A layer preview that fails after one that worked: the layers pane keeps
// the old plate's layers only behind a cover that says the preview failed
// and why, where the layers are, not only in the header's status.
TEST_F(ModelLoop, AFailedPreviewSaysSoWhereTheLayersAre) {
  App& app = *l->app;
  meshDoc& d = openModel();
  app.sh.ws = workspaceTab::prepare;
  app.sh.mode(workspaceTab::prepare) = viewMode::split;
  ASSERT_TRUE(l->until([&] {
    const auto& pv = workOf(app).preview;
    return pv && pv->d && pv->d->stats && pv->key == previewKey(app, d);
  }));
  for (int i = 0; i < 3; i++) l->frame();
  // The layers pane of the split view at scale 1: right of the 368 wide
  // tool column and the 3D half, left of the 72 wide rail, under both bars.
  const int x0 = 368 + (1600 - 368) / 2, x1 = 1600 - 72, y0 = 48 + 48, y1 = 1000 - 40;
  const testshot::image ok = l->shot(dir / "preview-ok.png");
  d.pp.x = 110;  // past the right edge: the plate's plan, and so the preview, is refused
  d.apply(d.curName, d.cur);
  ASSERT_TRUE(l->until([&] { return !workOf(app).preview->err.empty(); }));
  ASSERT_TRUE(workOf(app).preview->d);  // the old preview is still the one shown
  for (int i = 0; i < 3; i++) l->frame();
  const testshot::image failed = l->shot(dir / "preview-failed.png");
  const ImVec4 warn = colWarn;
  EXPECT_LT(ok.count(x0, y0, x1, y1, warn, 30), 20);
  EXPECT_GT(failed.count(x0, y0, x1, y1, warn, 30), 100) << "no warning title over the layers";
}

// Bright pixels (text) and pixels in the raised fill (banners) of the
// Resin & cost dialog's detail column below its tabs.
struct detail {
  int text = 0, raised = 0;
};
detail detailOf(const testshot::image& img) {
  const ImVec2 s = modalDesignSize(kResinDialog, false);
  const int x0 = int(800 - s.x / 2) + 280 + 24, x1 = int(800 + s.x / 2) - 24;
  const int y0 = int(500 - s.y / 2) + 150, y1 = int(500 + s.y / 2) - 70;
  return {img.bright(x0, y0, x1, y1, 0.6f), img.count(x0, y0, x1, y1, colRaised)};
}

TEST_F(ModelLoop, ResinAndCostPricesAnOpenModel) {
  App& app = *l->app;
  ASSERT_TRUE(app.resin()) << "the built-in resins";
  auto look = [&](int tab, const char* name) {
    openModal(app, kResinDialog);
    app.sh.m.resinTab = tab;
    for (int i = 0; i < 3; i++) l->frame();
    const detail r = detailOf(l->shot(dir / name));
    closeModal(app);
    l->frame();
    return r;
  };
  // Nothing open: the hint line alone.
  EXPECT_FALSE(printFig(app).any);
  const detail noneThis = look(0, "this-none.png"), noneAll = look(3, "all-none.png");
  EXPECT_LT(noneThis.raised, 500) << "no banner";

  meshDoc& d = openModel();
  const printFigures f = printFig(app);
  ASSERT_TRUE(f.any);
  // The volume the status bar shows: model and support estimate.
  const modelVolumes v = modelVolumesOf(app, d);
  EXPECT_NEAR(f.volumeML, v.modelML + v.supportML, 1e-9);
  EXPECT_NEAR(v.modelML, (800 + 128) / 1000.0, 0.01);
  EXPECT_NEAR(f.heightMM, d.cur.M.HeightMM, 1e-6);
  EXPECT_DOUBLE_EQ(f.layerMM, d.pp.layerH);
  EXPECT_GT(printSeconds(app.resin().get(), f.heightMM, f.layerMM), 0);

  // This print: the figures, the preset banner and the cheaper resins.
  const detail modelThis = look(0, "this-model.png");
  EXPECT_GT(modelThis.text, 3 * noneThis.text + 200);
  EXPECT_GT(modelThis.raised, 2000) << "the preset banner";
  // Compare all: one row per resin.
  const detail modelAll = look(3, "all-model.png");
  EXPECT_GT(modelAll.text, 3 * noneAll.text + 200);
}

}  // namespace
}  // namespace ui
