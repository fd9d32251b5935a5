// The Analyze workspace in a real window (under a display, e.g.
// tools/with-display): a print file made by our writer is opened and analysed, the summary,
// the layer plots and the file information are drawn, and the screenshots
// are checked at pixels computed from the layout; scripted clicks and drags
// in the charts move the layer.
#include <epoxy/gl.h>
#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "ui/kit/fonts.h"
#include "ui/kit/plot.h"
#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/shot.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/analyze.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/plots.h"
#include "ui/viewer/suggest.h"
#include "ui/viewer/view3d.h"
#include "ui/viewer/viewport.h"
#include "ui/viewer/voxelcanvas.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using testshot::image;

// The frame loop with a version to show, writing its shots into dir.
struct loop : testshot::loop {
  explicit loop(const fs::path& dir)
      : testshot::loop([](App& app) { app.host.Version = "v0.9.4"; }), dir_(dir) {
    pause = std::chrono::milliseconds(2);
  }
  image shot(const std::string& name) { return testshot::loop::shot(dir_ / (name + ".png")); }

 private:
  fs::path dir_;
};

struct session {
  fs::path dir, file;
  session() {
    dir = testshot::freshDir("qan");
    testshot::useDir(dir, "1");
    unsetenv("QUILLOMER_START");
    file = dir / "part.pm7";
    pm7::testdata::Plate plate{.W = 480, .H = 270, .Parts = 4, .Seed = 2};
    EXPECT_TRUE(pm7::testdata::Save(file, pm7::testdata::MakeJob(plate, 40, 2), 2).ok());
  }
  ~session() {
    if (!std::getenv("KEEP_ANALYZE_SHOTS")) fs::remove_all(dir);  // kept for looking at them
  }
};

const ImVec4 kAmber(1.0f, 0.75f, 0.2f, 1.0f);

// The layout of the summary at scale 1: the section starts right of the
// 220-pixel navigation and below the 48-pixel top bar, inside its margins.
constexpr float kX0 = 220 + 28, kY0 = 48 + 22;

// The chart's x axis runs from the first to the last layer given, each the
// chart's room inside the plot area.
::testing::AssertionResult spansLayers(const plot::plotArea& a, double first, double last) {
  const float x0 = plot::toPixel(first, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x);
  const float x1 = plot::toPixel(last, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x);
  if (std::abs(x0 - (a.p0.x + plot::kRoomPixels)) < 0.01f &&
      std::abs(x1 - (a.p1.x - plot::kRoomPixels)) < 0.01f)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "layers " << first << ".." << last << " at " << x0 << ".."
                                       << x1 << " in a plot area from " << a.p0.x << " to "
                                       << a.p1.x << " (x " << a.lim.x0 << ".." << a.lim.x1 << ")";
}

// Opens the print file and runs frames until its analysis is in.
bool openAnalysed(loop& l, App& app, const fs::path& file) {
  app.Open(file.string());
  return l.until([&] { return openDoc(app) && openDoc(app)->stats && !openDoc(app)->pending; });
}

TEST(AnalyzeShots, SummaryPlotsAndInfoAreDrawnWhereTheyBelong) {
  QUILLOMER_REQUIRE_GL();
  session s;
  loop l(s.dir);
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  ASSERT_TRUE(openAnalysed(l, app, s.file));
  app.sh.ws = workspaceTab::analyze;
  app.sh.sec = analyzeSection::summary;
  requestLayer(app, 20);
  for (int i = 0; i < 4; i++) l.frame();
  document& d = *openDoc(app);

  {  // The summary.
    image img = l.shot("summary");
    ASSERT_EQ(img.w, 1600);
    EXPECT_TRUE(img.is(100, 900, colRail)) << "navigation column";
    EXPECT_TRUE(img.is(1580, 900, colPanel)) << "section area";
    EXPECT_TRUE(img.is(20, 48 + 18 + 19, colSelect)) << "selected Summary row";
    // The verdict card, its badge and the export button.
    const float W = std::min(1600.0f - 220 - 56, 860.0f);
    EXPECT_TRUE(img.is(int(kX0 + W - 4), int(kY0 + 38), colRaised)) << "card";
    EXPECT_TRUE(img.is(int(kX0 + W + 6), int(kY0 + 38), colPanel)) << "right of the card";
    const int n = warnings(*adviceFor(app, d));
    EXPECT_GT(n, 0) << "the plate has parts starting in mid-air";
    EXPECT_TRUE(img.is(int(kX0 + 38), int(kY0 + 21), n > 0 ? colWarnBg : colGoodFill)) << "badge";
    const float bx = kX0 + W - 16 - 150, by = kY0 + 21;
    EXPECT_TRUE(img.is(int(bx + 4), int(by + 17), colRaised)) << "export button";
    EXPECT_TRUE(img.is(int(bx + 4), int(by - 3), colRaised)) << "card above the button";
    // The first finding's card and severity dot below the card.
    const float ry = kY0 + 76 + 14 + ImGui::GetStyle().ItemSpacing.y;
    EXPECT_TRUE(img.is(int(kX0 + W - 4), int(ry + 40), colRaised)) << "first row";
    EXPECT_TRUE(img.is(int(kX0 + 19), int(ry + 22), colWarn)) << "warning dot";
    // The area chart: the layer line in amber and red island dots.
    const plot::plotArea a = plot::LastPlot();
    ASSERT_TRUE(a.valid);
    EXPECT_TRUE(spansLayers(a, 0, 39));
    EXPECT_LE(a.lim.y0, 0);
    EXPECT_GT(img.count(int(a.p0.x), int(a.p0.y), int(a.p1.x), int(a.p1.y), kAmber, 12), 60);
    const ImVec4 red(1.0f, 0.25f, 0.2f, 1);
    EXPECT_GT(img.count(int(a.p0.x), int(a.p0.y), int(a.p1.x), int(a.p1.y), red, 40), 10);
    EXPECT_LE(a.p1.x, kX0 + W + 1);
    EXPECT_NEAR(a.p1.y - a.p0.y, 150 - 8 - 8 - 3 - textSize(fontRegular, "0", 11).y, 2);
  }

  // Clicking in the summary chart goes to the layer under the pointer.
  {
    const plot::plotArea a = plot::LastPlot();
    const float x = plot::toPixel(12.6, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x);
    const float y = (a.p0.y + a.p1.y) / 2;
    l.moveTo(x, y);
    l.frame([&](devInput& in) { in.down[0] = true; });
    l.frame([&](devInput& in) { in.down[0] = false; });
    EXPECT_EQ(d.layer, 13);
  }

  // The layer plots: the Area tab's chart fills the section; its line
  // stands at the current layer.
  app.sh.sec = analyzeSection::plots;
  requestLayer(app, 20);
  for (int i = 0; i < 5; i++) l.frame();
  {
    image img = l.shot("plots");
    const plot::plotArea a = plot::LastPlot();
    ASSERT_TRUE(a.valid);
    EXPECT_TRUE(spansLayers(a, 0, 39));
    EXPECT_GT(a.p1.y, 1000 - 32 - 22 - 60);  // down to the bottom of the section
    EXPECT_GT(a.p1.x, 1600 - 28 - 30);
    const int lx = int(std::floor(plot::toPixel(20, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x)));
    int amber = 0;
    for (int y = int(a.p0.y) + 2; y < int(a.p1.y) - 2; y++)
      amber += img.is(lx, y, kAmber, 40) || img.is(lx + 1, y, kAmber, 40);
    EXPECT_GT(amber, int((a.p1.y - a.p0.y) * 0.8f)) << "layer line at x " << lx;
    // The shaded area: below the curve the plot is lighter than its background.
    const int mid = int(plot::toPixel(20, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x)) + 30;
    EXPECT_FALSE(img.is(mid, int(a.p1.y) - 3, colBg, 3)) << "shaded fill";
    EXPECT_TRUE(img.is(mid, int(a.p0.y) + 3, colBg, 3) || img.is(mid, int(a.p0.y) + 8, colBg, 3))
        << "empty plot above the curve";

    // Dragging the line to 12.4 shows layer 12.
    const float from = plot::toPixel(20, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x);
    const float to = plot::toPixel(12.4, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x);
    const float y = (a.p0.y + a.p1.y) / 2;
    l.moveTo(from, y);
    l.frame([&](devInput& in) { in.down[0] = true; });
    l.frame([&](devInput& in) { in.x = (from + to) / 2; });
    l.frame([&](devInput& in) { in.x = to; });
    l.frame([&](devInput& in) { in.down[0] = false; });
    EXPECT_EQ(d.layer, 12);
  }

  // The file information section lists the tables.
  app.sh.sec = analyzeSection::fileInfo;
  for (int i = 0; i < 3; i++) l.frame();
  {
    image img = l.shot("info");
    // Lines of text (runs of rows with light pixels) down the label column.
    int lines = 0;
    bool inText = false;
    for (int y = 60; y < 900; y++) {
      int lit = 0;
      for (int x = int(kX0); x < int(kX0) + 200; x++) lit += img.colour(x, y).x > 0.45f;
      if (lit > 2 && !inText) lines++;
      inText = lit > 2;
    }
    EXPECT_GE(lines, 22) << "the rows of the four tables";
  }
}

TEST(AnalyzeShots, FileInfoDialogAndIslandClicksAndSnapshot) {
  QUILLOMER_REQUIRE_GL();
  session s;
  loop l(s.dir);
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  ASSERT_TRUE(openAnalysed(l, app, s.file));
  document& d = *openDoc(app);

  // The File info dialog shows the page: lines of text down its body.
  openModal(app, kFileInfoDialog);
  for (int i = 0; i < 4; i++) l.frame();
  {
    image img = l.shot("fileinfo");
    const ImVec2 sz = modalDesignSize(kFileInfoDialog, false);
    const int x0 = int(800 - sz.x / 2) + 24, y0 = int(500 - sz.y / 2) + 70;
    int lines = 0;
    bool inText = false;
    for (int y = y0; y < int(500 + sz.y / 2) - 10; y++) {
      int lit = 0;
      for (int x = x0; x < x0 + 150; x++) lit += img.colour(x, y).x > 0.45f;
      if (lit > 2 && !inText) lines++;
      inText = lit > 2;
    }
    EXPECT_GE(lines, 20);
  }
  closeModal(app);
  l.frame();

  // A click in the islands chart visits the nearest listed island.
  ASSERT_FALSE(d.issues.shown.empty());
  app.sh.ws = workspaceTab::analyze;
  app.sh.sec = analyzeSection::plots;
  for (int i = 0; i < 3; i++) l.frame();
  const float tabY = kY0 + 10;
  const float tabX = kX0 + textSize(fontRegular, "Area", 13).x + 40;  // the second tab
  l.moveTo(tabX, tabY);
  l.frame([&](devInput& in) { in.down[0] = true; });
  l.frame([&](devInput& in) { in.down[0] = false; });
  for (int i = 0; i < 3; i++) l.frame();
  const plot::plotArea a = plot::LastPlot();
  ASSERT_TRUE(a.valid);
  const int64_t target = d.issues.shown.front().Layer;
  const double x = double(target) + 0.3;  // the axis spans the islands only
  l.moveTo(plot::toPixel(x, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x), (a.p0.y + a.p1.y) / 2);
  l.frame([&](devInput& in) { in.down[0] = true; });
  l.frame([&](devInput& in) { in.down[0] = false; });
  l.shot("islands");
  EXPECT_EQ(a.lim.y0, 0) << "island areas have no negative axis";
  EXPECT_GT(a.lim.y1, d.issues.shown.front().AreaMM2) << "room above the highest island";
  ASSERT_EQ(d.issues.selected, nearestIsland(d.issues.shown, x));
  EXPECT_EQ(d.layer, int(d.issues.shown[size_t(d.issues.selected)].Layer));

  // The snapshot of a 300 × 200 image: GL's bottom row becomes the last.
  view3D v;
  EXPECT_TRUE(snapshot(v).Pix.empty());  // never drawn
  std::vector<uint8_t> px(300 * 200 * 4, 0);
  for (int x = 0; x < 300; x++) px[size_t(x) * 4] = 255;  // GL row 0: red
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 300, 200, 0, GL_RGBA, GL_UNSIGNED_BYTE, px.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  v.colorTex = t;
  v.fboW = 300;
  v.fboH = 200;
  slice::Image img = snapshot(v);
  v.colorTex = 0;
  v.fboW = v.fboH = 0;
  glDeleteTextures(1, &t);
  ASSERT_EQ(img.W, 300);
  ASSERT_EQ(img.H, 200);
  ASSERT_EQ(img.Pix.size(), size_t(300 * 200 * 4));
  EXPECT_EQ(img.Pix[size_t(199 * 300 + 10) * 4], 255);
  EXPECT_EQ(img.Pix[size_t(0 * 300 + 10) * 4], 0);
}

// Clicks the OK button of the "Error" popup once it is open.
void dismissError(loop& l) {
  ASSERT_TRUE(l.until([&] { return ImGui::FindWindowByName("Error") != nullptr; }));
  l.frame();
  const ImGuiWindow* w = ImGui::FindWindowByName("Error");
  ASSERT_NE(w, nullptr);
  const ImGuiStyle& st = ImGui::GetStyle();
  l.click(w->Pos.x + st.WindowPadding.x + 8,
          w->Pos.y + w->Size.y - st.WindowPadding.y - ImGui::GetFrameHeight() / 2);
  EXPECT_TRUE(l.app->errorMsg.empty()) << "the OK button was not hit";
}

// Pixels of the status bar's right end (its last 600 pixels) near the colour.
int statusPixels(const image& img, const ImVec4& c, float tol) {
  return img.count(1600 - 600, 1000 - 32 + 2, 1600 - 4, 1000 - 2, c, tol);
}

// A file whose layer 100 cannot be decoded: the analysis stops there, and
// the summary, the status bar and the 3D pane say that the check failed and
// why instead of showing a progress figure that never moves; the layer plots
// of the file's own settings and the file info are still there.
TEST(AnalyzeShots, ACorruptLayerShowsTheFailedCheckAndWhy) {
  QUILLOMER_REQUIRE_GL();
  session s;
  pm7::testdata::Plate plate{.W = 480, .H = 270, .Parts = 4, .Seed = 2};
  pm7::Job job = pm7::testdata::MakeJob(plate, 160, 2);
  std::string& img = job.Layers[100].Image;
  img.resize(img.size() / 2);
  const fs::path bad = s.dir / "corrupt.pm7";
  ASSERT_TRUE(pm7::testdata::Save(bad, job, 2).ok());

  loop l(s.dir);
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  app.Open(bad.string());
  ASSERT_TRUE(l.until([&] { return openDoc(app) && !openDoc(app)->statsError.empty(); }));
  document& d = *openDoc(app);
  EXPECT_EQ(d.statsError.rfind("layer 100: ", 0), 0u) << d.statsError;
  EXPECT_EQ(app.errorMsg, "analysis: " + d.statsError);
  dismissError(l);

  app.sh.ws = workspaceTab::analyze;
  app.sh.sec = analyzeSection::summary;
  for (int i = 0; i < 4; i++) l.frame();
  EXPECT_FALSE(app.progress().active) << "the status bar shows no progress of a stopped check";
  EXPECT_EQ(analysingText(d, "Checking the layers"), "The check failed: " + d.statsError);
  {
    image img = l.shot("failed-summary");
    // The verdict card with the warning badge, where a running check shows
    // only its progress line.
    const float W = std::min(1600.0f - 220 - 56, 860.0f);
    EXPECT_TRUE(img.is(int(kX0 + W - 4), int(kY0 + 38), colRaised)) << "card";
    EXPECT_TRUE(img.is(int(kX0 + 38), int(kY0 + 21), colWarnBg)) << "badge";
    // No export of a report that would claim there is nothing to fix.
    const float bx = kX0 + W - 16 - 150, by = kY0 + 21;
    EXPECT_TRUE(img.is(int(bx + 4), int(by + 17), colRaised)) << "no button on the card";
    // The status bar's reason in the warning colour: amber text pixels,
    // where grey ones would be a status text.
    int amber = 0;
    for (int y = 1000 - 30; y < 1000 - 2; y++)
      for (int x = 1000; x < 1596; x++) {
        const ImVec4 c = img.colour(x, y);
        amber += c.x > 0.45f && c.x - c.z > 0.25f;
      }
    EXPECT_GT(amber, 40);
  }

  // The Lift chart still draws the file's own lift heights.
  app.sh.sec = analyzeSection::plots;
  for (int i = 0; i < 3; i++) l.frame();
  l.shot("failed-plots");
  EXPECT_TRUE(plot::LastPlot().valid);

  // The 3D pane says it too.
  app.sh.ws = workspaceTab::preview;
  app.sh.mode(workspaceTab::preview) = viewMode::view3D;
  for (int i = 0; i < 3; i++) l.frame();
  l.shot("failed-3d");
  EXPECT_EQ(canvasStatus(d), "The check failed: " + d.statsError);
}

// "Report saved: <path>" and other short messages win over the issue pill
// for a few seconds, then the pill comes back.
TEST(AnalyzeShots, AStatusMessageShowsOverTheIssuePillThenThePillReturns) {
  QUILLOMER_REQUIRE_GL();
  session s;
  loop l(s.dir);
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  app.Open(s.file.string());
  ASSERT_TRUE(l.until([&] {
    return openDoc(app) && openDoc(app)->stats && openDoc(app)->view.vol &&
           !openDoc(app)->pending && app.status.empty();
  }));
  ASSERT_GT(app.issueCount(), 0);
  for (int i = 0; i < 3; i++) l.frame();
  EXPECT_GT(statusPixels(l.shot("pill"), colWarnBg, 2), 200) << "the issue pill";

  app.status = "Report saved: " + (s.dir / "part-report.html").string();
  l.frame();
  const double set = app.statusSince;  // the GUI time of the frame that first drew it
  EXPECT_GT(set, 0);
  l.frame();
  {
    image img = l.shot("status-message");
    if (ImGui::GetTime() - set < kStatusSeconds) {
      EXPECT_LT(statusPixels(img, colWarnBg, 2), 20) << "the pill gave way to the message";
      EXPECT_GT(img.bright(1600 - 600, 1000 - 30, 1600 - 4, 1000 - 2, 0.4f), 30) << "the text";
    }
  }
  ASSERT_TRUE(l.until([&] { return ImGui::GetTime() - set > kStatusSeconds + 0.2; }));
  l.frame();
  EXPECT_GT(statusPixels(l.shot("pill-again"), colWarnBg, 2), 200) << "the pill is back";
}

// The × of the Layers pane's plots panel closes it: nothing lies over it.
TEST(AnalyzeShots, ThePlotsPanelClosesWithItsButton) {
  QUILLOMER_REQUIRE_GL();
  session s;
  loop l(s.dir);
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  ASSERT_TRUE(openAnalysed(l, app, s.file));
  app.sh.ws = workspaceTab::preview;
  app.sh.mode(workspaceTab::preview) = viewMode::layers;
  app.sh.plots = true;
  for (int i = 0; i < 4; i++) l.frame();
  l.shot("plots-panel");
  // The pane under the 48-pixel view header: 1600 × 872 from y 96, its rail
  // 72 wide, the panel min(260, 0.45 × 872) tall at its foot; the button is
  // 28 pixels square, 12 left of the rail and 6 below the panel's top.
  const float paneY = 48 + 48, paneH = 1000 - 48 - 32 - 48;
  const float panelTop = paneY + paneH - std::min(260.0f, 0.45f * paneH);
  const float bx = 1600 - 72 - 12 - 28, by = panelTop + 6;
  l.click(bx + 14, by + 14);
  for (int i = 0; i < 2; i++) l.frame();
  EXPECT_FALSE(app.sh.plots) << "the close button did not take the click";
  l.shot("plots-closed");

  // While another layer than the one on screen is on its way, "loading..."
  // stands below the overlay switches (30 pixels tall, 12 from the pane's
  // corner), not under them.
  document& d = *openDoc(app);
  ASSERT_GE(d.viewer->shown, 0);
  d.layer = d.viewer->shown + 1;  // asked for, never decoded
  for (int i = 0; i < 2; i++) l.frame();
  image img = l.shot("loading-note");
  const int noteY = int(paneY + 12 + 30 + 8);
  EXPECT_GT(img.bright(12, noteY, 100, noteY + 16, 0.4f), 20) << "the note";
  d.layer = d.viewer->shown;
  l.frame();
  image plain = l.shot("no-loading-note");
  EXPECT_EQ(plain.bright(12, noteY, 100, noteY + 16, 0.4f), 0);
}

// A print whose charts once looked empty: the same exposure on every layer,
// a higher lift on the bottom layers only, and islands on two layers, the
// last one on the print's last layer (where its marker met the frame).
struct chartSession {
  static constexpr int kLayers = 60, kFirstIsland = 20;
  fs::path dir, file;
  chartSession() {
    dir = testshot::freshDir("qchart");
    testshot::useDir(dir, "1");
    unsetenv("QUILLOMER_START");
    file = dir / "flat.pm7";
    const int w = 480, h = 270;
    pm7::Job job = pm7::testdata::MakeJob({.W = w, .H = h, .Parts = 1, .Seed = 1}, kLayers, 2);
    job.Settings.BottomExposure = job.Settings.Exposure = 2;
    for (int i = 0; i < kLayers; i++) {
      std::vector<uint8_t> px(size_t(w) * h, 0);
      auto fill = [&](int x0, int y0, int x1, int y1) {
        for (int y = y0; y < y1; y++)
          for (int x = x0; x < x1; x++) px[size_t(y) * w + x] = 255;
      };
      fill(100, 60, 300, 200);
      if (i >= kFirstIsland) fill(360, 100, 400, 140);
      if (i == kLayers - 1) fill(420, 100, 440, 120);
      job.Layers[size_t(i)].Image = pw0::Encode(px);
      job.Layers[size_t(i)].Exposure = 2;
    }
    EXPECT_TRUE(pm7::testdata::Save(file, job, 2).ok());
  }
  ~chartSession() {
    if (!std::getenv("KEEP_ANALYZE_SHOTS")) fs::remove_all(dir);  // kept for looking at them
  }
};

// Selects the tab of the open tab bar whose label is given; it shows from
// the next frame.
bool selectTab(const char* label) {
  ImGuiContext& g = *ImGui::GetCurrentContext();
  for (int n = 0; n < g.TabBars.GetMapSize(); n++) {
    ImGuiTabBar* bar = g.TabBars.TryGetMapData(n);
    if (!bar) continue;
    for (ImGuiTabItem& tab : bar->Tabs) {
      if (std::string_view(bar->GetTabName(&tab)) != label) continue;
      bar->NextSelectedTabId = tab.ID;
      return true;
    }
  }
  return false;
}

// How far a value stands inside the chart's plot area, in pixels, from the
// nearer end of the axis: x (vertical = false) or y.
float roomAround(const plot::plotArea& a, double v, bool vertical) {
  if (!vertical) {
    const float x = plot::toPixel(v, a.lim.x0, a.lim.x1, a.p0.x, a.p1.x);
    return std::min(x - a.p0.x, a.p1.x - x);
  }
  const float y = plot::toPixel(v, a.lim.y0, a.lim.y1, a.p1.y, a.p0.y);
  return std::min(y - a.p0.y, a.p1.y - y);
}

// Every layer chart spans the whole print, and its extreme values and end
// markers stand clear of the frame: a constant series is not drawn on the
// edge, an island on the last layer shows its whole marker.
TEST(AnalyzeShots, ChartsSpanTheWholePrintAndKeepTheirValuesOffTheFrame) {
  QUILLOMER_REQUIRE_GL();
  chartSession s;
  loop l(s.dir);
  ASSERT_TRUE(l.ok());
  App& app = *l.app;
  ASSERT_TRUE(openAnalysed(l, app, s.file));
  document& d = *openDoc(app);
  ASSERT_EQ(d.issues.shown.size(), 2u) << "an island on layer 20 and one on the last layer";
  const int last = chartSession::kLayers - 1;
  // The largest marker: the selected island's ring, 10 pixels and its line.
  const float marker = 11;
  gotoIsland(app, 1);
  app.sh.ws = workspaceTab::analyze;

  struct Case {
    const char* tab;             // empty: the summary's area chart
    std::vector<double> values;  // values that must stand clear of the frame
    bool fromZero;               // the axis starts at 0
  } cases[] = {
      {"", {}, false},
      {"Area", {}, true},
      {"Islands", {d.issues.shown[0].AreaMM2, d.issues.shown[1].AreaMM2}, true},
      {"Exposure", {2.0}, true},
      {"Lift", {6.0, 8.0}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(*c.tab ? c.tab : "summary");
    app.sh.sec = *c.tab ? analyzeSection::plots : analyzeSection::summary;
    l.frame();
    if (*c.tab) {
      ASSERT_TRUE(selectTab(c.tab));
    }
    for (int i = 0; i < 4; i++) l.frame();
    l.shot(std::string("chart-") + (*c.tab ? c.tab : "summary"));
    const plot::plotArea a = plot::LastPlot();
    ASSERT_TRUE(a.valid);
    // The first and the last layer, with the markers on them whole.
    EXPECT_GE(roomAround(a, 0, false), marker) << a.lim.x0 << ".." << a.lim.x1;
    EXPECT_GE(roomAround(a, last, false), marker) << a.lim.x0 << ".." << a.lim.x1;
    EXPECT_LE(roomAround(a, 0, false), 2 * marker) << "the print fills the chart";
    EXPECT_LE(roomAround(a, last, false), 2 * marker) << "the print fills the chart";
    if (c.fromZero) {
      EXPECT_EQ(a.lim.y0, 0);
    }
    for (double v : c.values)
      EXPECT_GE(roomAround(a, v, true), marker) << v << " in " << a.lim.y0 << ".." << a.lim.y1;
  }
}

}  // namespace
}  // namespace ui
