// The island list's navigation: where a step lands, and what a jump selects,
// requests and frames.
#include "ui/viewer/issues.h"

#include <gtest/gtest.h>

#include <chrono>

#include "ui/kit/redraw.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/viewerfixture_test.h"

namespace ui {
namespace {

std::vector<analysis::Island> islandsOn(std::initializer_list<int64_t> layers) {
  std::vector<analysis::Island> out;
  for (int64_t l : layers) {
    analysis::Island i;
    i.Layer = l;
    out.push_back(i);
  }
  return out;
}

TEST(IslandSteps, StartAtTheLayerOnScreenAndWrapAround) {
  const auto list = islandsOn({40, 130, 200});
  struct Case {
    int selected, layer, dir, want;
  } cases[] = {
      {-1, 120, +1, 1},                    // the first at or above the layer
      {-1, 120, -1, 0},                    // the one before it
      {-1, 130, +1, 1}, {-1, 250, +1, 0},  // none above: from the first
      {-1, 250, -1, 2}, {-1, 0, -1, 2},   {2, 0, +1, 0}, {0, 0, -1, 2}, {1, 999, +1, 2},
  };
  for (const Case& c : cases)
    EXPECT_EQ(stepTarget(list, c.selected, c.layer, c.dir), c.want)
        << c.selected << " " << c.layer << " " << c.dir;
  EXPECT_EQ(stepTarget({}, -1, 0, +1), -1);
}

TEST(IslandSteps, PulseStaysWithinZeroAndOne) {
  pulseRuns runs;
  const pulseRuns::clock::time_point t0 = pulseRuns::clock::now();
  for (int frame = 1; frame < 200; frame++) {
    const float p = runs.at({&runs, 0}, frame, t0 + std::chrono::milliseconds(17 * frame)).value;
    EXPECT_GE(p, 0);
    EXPECT_LE(p, 1);
  }
}

TEST(IslandJumps, SelectShowAndFrameTheIslandAndClearTheCavity) {
  auto dir = testfix::freshDir("jump");
  auto app = testfix::openApp(dir);
  document& d = *openDoc(*app);
  ASSERT_EQ(d.issues.shown.size(), 1u);
  d.cavs.selected = 0;
  layerViewer& v = *d.viewer;
  // Before the canvas was drawn, the view is not moved.
  gotoIsland(*app, 0);
  EXPECT_EQ(d.issues.selected, 0);
  EXPECT_TRUE(d.issues.scrollTo);
  EXPECT_EQ(d.cavs.selected, -1);
  EXPECT_EQ(d.layer, 5);
  EXPECT_EQ(v.zoom, 1);
  EXPECT_GT(v.flash.time_since_epoch().count(), 0);

  // With a canvas of 600 × 400 at 2 px/mm, the 1.68 × 2.47 mm island is
  // framed as 4 mm and centred.
  v.canvasSize = ImVec2(600, 400);
  v.basePPM = 2;
  d.issues.selected = -1;
  stepIsland(*app, +1);
  EXPECT_EQ(d.issues.selected, 0);
  EXPECT_NEAR(v.zoom, 400.0 / 3 / (4 * 2), 1e-3);
  const analysis::Island& is = d.issues.shown[0];
  const plateMM plate = plateOf(d.file->Printer);
  EXPECT_NEAR(v.pan.x, (plate.w / 2 - is.CX * d.file->Printer.PixelX / 1000) * 2 * v.zoom, 1e-2);

  // Out of range: nothing changes.
  gotoIsland(*app, 3);
  gotoIsland(*app, -1);
  EXPECT_EQ(d.issues.selected, 0);
  app.reset();
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace ui
