// Opens a generated print file in the real window (under a display, e.g.
// tools/with-display) and leaves it alone in each view: the layers, the 3D
// view and Split, with and without a selected island or cavity, and the
// Analyze summary and layer plots with a selected island. Once settled, no
// view draws a frame without input, and posted work still wakes it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "ui/shell/app.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/cavities.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

constexpr int kW = 640, kH = 360, kLayers = 80;
// A block on every layer with a closed hollow inside it (a resin trap), and
// a smaller block that starts in mid-air (an island): columns, rows (image
// pixels, maxima exclusive) and layers.
constexpr int kBlock[4] = {160, 80, 480, 280};
constexpr int kHollow[4] = {260, 140, 380, 220};
constexpr int kHollowFrom = 20, kHollowTo = 40;
constexpr int kFloat[4] = {520, 150, 580, 210};
constexpr int kFloatFrom = 50;

std::string layerImage(int i) {
  std::vector<uint8_t> px(size_t(kW) * kH, 0);
  auto fill = [&](const int* r, uint8_t v) {
    for (int y = r[1]; y < r[3]; y++)
      for (int x = r[0]; x < r[2]; x++) px[size_t(y) * kW + x] = v;
  };
  fill(kBlock, 255);
  if (i >= kHollowFrom && i < kHollowTo) fill(kHollow, 0);
  if (i >= kFloatFrom) fill(kFloat, 255);
  return pw0::Encode(px);
}

// One view left alone: the workspace, its view mode or section, and what
// is selected.
enum class pick { none, island, cavity };
struct idleCase {
  const char* name;
  workspaceTab tab;
  viewMode mode;
  analyzeSection sec;
  pick sel;
};

const idleCase kCases[] = {
    {"Layers", workspaceTab::preview, viewMode::layers, analyzeSection::summary, pick::none},
    {"LayersWithAnIsland", workspaceTab::preview, viewMode::layers, analyzeSection::summary,
     pick::island},
    {"View3D", workspaceTab::preview, viewMode::view3D, analyzeSection::summary, pick::none},
    {"View3DWithAnIsland", workspaceTab::preview, viewMode::view3D, analyzeSection::summary,
     pick::island},
    {"View3DWithACavity", workspaceTab::preview, viewMode::view3D, analyzeSection::summary,
     pick::cavity},
    {"Split", workspaceTab::preview, viewMode::split, analyzeSection::summary, pick::none},
    {"SplitWithAnIsland", workspaceTab::preview, viewMode::split, analyzeSection::summary,
     pick::island},
    {"SummaryWithAnIsland", workspaceTab::analyze, viewMode::view3D, analyzeSection::summary,
     pick::island},
    {"LayerPlotsWithAnIsland", workspaceTab::analyze, viewMode::view3D, analyzeSection::plots,
     pick::island},
};

void PrintTo(const idleCase& c, std::ostream* os) { *os << c.name; }

class IdleView : public ::testing::TestWithParam<idleCase> {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testshot::freshDir("quillomer-idle");
    testshot::useDir(dir, "1");
    for (const char* name : {"QUILLOMER_SHOT", "QUILLOMER_SHOT_AFTER", "QUILLOMER_DRAG",
                             "QUILLOMER_REPORT", "QUILLOMER_START"})
      unsetenv(name);
    pm7::Job job = pm7::testdata::MakeJob({.W = kW, .H = kH, .Parts = 1, .Seed = 1}, kLayers, 2);
    for (int i = 0; i < kLayers; i++) job.Layers[size_t(i)].Image = layerImage(i);
    file = dir / "blocks.pm7";
    ASSERT_TRUE(pm7::testdata::Save(file, job, 2).ok());
  }
  void TearDown() override { fs::remove_all(dir); }

  fs::path dir, file;
};

TEST_P(IdleView, DrawsNoFrameWithoutInputOnceSettled) {
  const idleCase& c = GetParam();
  WindowOptions opt;
  opt.File = file.string();
  bool selected = false;
  const testshot::idleResult r = testshot::runIdle(opt, [&](App& app) {
    // Once the analysis and the 3D grid are in.
    const std::shared_ptr<document> d = openDoc(app);
    if (!d || !d->stats || !d->view.vol) return false;
    app.sh.ws = c.tab;
    app.sh.mode() = c.mode;
    app.sh.sec = c.sec;
    if (c.sel == pick::island) gotoIsland(app, 0);
    if (c.sel == pick::cavity) gotoCavity(app, 0);
    selected = c.sel == pick::none || (c.sel == pick::island && d->issues.selected == 0) ||
               (c.sel == pick::cavity && d->cavs.selected == 0);
    return true;
  });
  EXPECT_TRUE(selected) << "nothing to select";
  testshot::expectSleeps(r);
}

INSTANTIATE_TEST_SUITE_P(Views, IdleView, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<idleCase>& i) {
                           return std::string(i.param.name);
                         });

}  // namespace
}  // namespace ui
