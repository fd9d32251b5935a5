// Opens the real window (under a display, e.g. tools/with-display) on a print file
// made by our own writer, shows a layer in the Layers pane and checks the
// screenshot at places computed from the viewer's own geometry: the lit
// layer, the resin trap's section, the island, the rail's ticks and cavity
// bar, the cards, and after a jump to the island its crosshair.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/shot_testing.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/viewerfixture_test.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using testshot::rgb;
using shot = testshot::image;

// c over what lies under it, as 0..255 values.
rgb over(const ImVec4& c, float a, const ImVec4& under) {
  auto ch = [&](float top, float u) { return int(std::lround((top * a + u * (1 - a)) * 255)); };
  return rgb{ch(c.x, under.x), ch(c.y, under.y), ch(c.z, under.z)};
}

// What the test reads from the viewer before the window closes.
struct seen {
  bool ok = false;
  int layer = -1, shown = -1, selected = -1;
  float zoom = 0, ppm = 0;
  ImVec2 pan, size;
  slice::Printer printer;
  analysis::Island island;
};

class LayersWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    dir = testfix::freshDir("shot");
    testshot::useDir(dir, "1");
    unsetenv("QUILLOMER_START");
    file = testfix::writeFile(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  shot run(int layer, int island, seen& got, const std::string& keep = "",
           const char* start = nullptr, double after = 3.0) {
    if (start) setenv("QUILLOMER_START", start, 1);
    const fs::path png = dir / "shot.png";
    WindowOptions opt;
    opt.File = file.string();
    opt.Layer = layer;
    opt.Island = island;
    opt.OnExit = [&](const App& app) {
      if (!openDoc(app)) return;
      const document& d = *openDoc(app);
      got.ok = d.stats != nullptr;
      got.layer = d.layer;
      got.shown = d.viewer->shown;
      got.selected = d.issues.selected;
      got.zoom = d.viewer->zoom;
      got.ppm = d.viewer->basePPM;
      got.pan = d.viewer->pan;
      got.size = d.viewer->canvasSize;
      got.printer = d.file->Printer;
      if (!d.issues.shown.empty()) got.island = d.issues.shown[0];
    };
    shot s = testshot::run(opt, png, after);
    unsetenv("QUILLOMER_START");
    if (!keep.empty()) fs::copy_file(png, keep, fs::copy_options::overwrite_existing);
    return s;
  }

  // The image rectangle of the canvas at scale 1: below the top bar and the
  // viewport's header, left of the 72-point rail.
  imageRect rectOf(const seen& g) const {
    return canvasMath::rectFor(0, 96, g.size.x, g.size.y, g.zoom, g.ppm, plateOf(g.printer), g.pan);
  }

  fs::path dir, file;
};

TEST_F(LayersWindow, LayerWithItsTrapIslandRailAndCards) {
  seen g;
  const char* keep = std::getenv("QUILLOMER_KEEP_SHOT");
  shot s = run(5, 0, g, keep ? std::string(keep) + "-layer.png" : "");
  ASSERT_EQ(s.w, 1600);
  ASSERT_TRUE(g.ok);
  ASSERT_EQ(g.shown, 5);
  EXPECT_FLOAT_EQ(g.size.x, 1528);
  EXPECT_FLOAT_EQ(g.size.y, 1000 - 48 - 48 - 32);
  const imageRect r = rectOf(g);
  auto at = [&](double x, double y) { return canvasMath::screenOf(r, 2000, 1000, x, y); };

  const ImVec2 lit = at(250, 250), hole = at(500, 450), isl = at(1250, 450), off = at(1700, 800);
  EXPECT_TRUE(s.near(lit.x, lit.y, over(colLayerTint, 1, colPlateBg), 3)) << "lit block";
  EXPECT_TRUE(s.near(hole.x, hole.y, over(colTrap, 0.55f, colPlateBg), 4)) << "trap section";
  EXPECT_TRUE(s.near(isl.x, isl.y, over(colIslandFill, 0.85f, colLayerTint), 4)) << "island";
  EXPECT_TRUE(s.near(off.x, off.y, over(colPlateBg, 1, colPlateBg), 2)) << "unlit plate";

  // The rail: track from B = 96 + 28 to A = 968 − 80; layer k at A − (k + ½) D / 10.
  const float A = 888, D = 888 - 124;
  auto railY = [&](int k) { return A - (float(k) + 0.5f) / 10 * D; };
  // The current layer's line (over the island's tick on the same layer).
  bool line = false;
  for (int dy = -1; dy <= 1; dy++)
    line = line || s.near(1588, railY(5) + float(dy), over(colAccent, 1, colAccent), 12);
  EXPECT_TRUE(line) << "current layer";
  EXPECT_TRUE(s.near(1537, (railY(3) + railY(6)) / 2, over(colTrap, 0.8f, colBg), 4)) << "trap bar";
  EXPECT_TRUE(s.near(1532, 160, over(colRail, 1, colRail), 2)) << "rail";
  // The island card (one island listed) at the top right of the canvas.
  EXPECT_TRUE(s.near(1512, 96 + 12 + 44, over(colPanel, 0.92f, colCanvas), 2)) << "island card";
}

TEST_F(LayersWindow, IslandJumpFromTheCommandLineSelectsAndMarksIt) {
  seen g;
  const char* keep = std::getenv("QUILLOMER_KEEP_SHOT");
  // Late enough for the jump's two-second flash ring to be over.
  shot s = run(0, 1, g, keep ? std::string(keep) + "-island.png" : "", nullptr, 4.0);
  ASSERT_EQ(s.w, 1600);
  ASSERT_TRUE(g.ok);
  EXPECT_EQ(g.layer, 5);
  EXPECT_EQ(g.shown, 5);
  EXPECT_EQ(g.selected, 0);
  const imageRect r = rectOf(g);
  const ImVec2 t = canvasMath::screenOf(r, 2000, 1000, g.island.CX, g.island.CY);
  // The island is framed: 4 mm fill a third of the canvas's height.
  EXPECT_NEAR(g.zoom, 872.0 / 3 / (4 * g.ppm), 1e-3);
  EXPECT_NEAR(t.x, 764, 2);
  EXPECT_NEAR(t.y, 96 + 436, 2);
  // Up and right of the ring (the pointer's tooltip may sit left of it).
  EXPECT_TRUE(s.near(t.x + 40, t.y - 50, over(colIslandFill, 0.85f, colLayerTint), 4));
  // The crosshair runs on to the canvas's right edge: a yellow tint on the
  // unlit plate beyond the flash ring's reach that the plate beside the row
  // lacks.
  const rgb calm = s.at(t.x + 200, t.y - 20);
  EXPECT_TRUE(s.near(t.x + 200, t.y - 20, over(colPlateBg, 1, colPlateBg), 2));
  int lift = 0;
  for (int dy = -1; dy <= 1; dy++)
    lift = std::max(lift, s.at(t.x + 200, t.y + float(dy)).g - calm.g);
  EXPECT_GT(lift, 25) << "crosshair";
}

TEST_F(LayersWindow, PreviousLayerShowsAmberWhereItWasLitAndThisOneIsNot) {
  seen g;
  const char* keep = std::getenv("QUILLOMER_KEEP_SHOT");
  shot s = run(3, 0, g, keep ? std::string(keep) + "-ghost.png" : "", "ghost");
  ASSERT_EQ(s.w, 1600);
  ASSERT_EQ(g.shown, 3);
  const imageRect r = rectOf(g);
  auto at = [&](double x, double y) { return canvasMath::screenOf(r, 2000, 1000, x, y); };
  // Layer 3 opens the trap: lit on layer 2, so amber under the trap's shade.
  const ImVec4 amber =
      ImVec4(1 * 0.75f + colPlateBg.x * 0.25f, 0.62f * 0.75f + colPlateBg.y * 0.25f,
             0.25f * 0.75f + colPlateBg.z * 0.25f, 1);
  const ImVec2 hole = at(500, 450), lit = at(250, 250), off = at(1700, 800);
  EXPECT_TRUE(s.near(hole.x, hole.y, over(colTrap, 0.55f, amber), 5)) << "ghost under the trap";
  EXPECT_TRUE(s.near(lit.x, lit.y, over(colLayerTint, 1, colPlateBg), 3)) << "lit block";
  EXPECT_TRUE(s.near(off.x, off.y, over(colPlateBg, 1, colPlateBg), 2)) << "unlit on both";
}

TEST_F(LayersWindow, IslandsAndCavitiesSectionListsTheTrap) {
  seen g;
  const char* keep = std::getenv("QUILLOMER_KEEP_SHOT");
  shot s = run(0, 0, g, keep ? std::string(keep) + "-issues.png" : "", "analyze,issues");
  ASSERT_EQ(s.w, 1600);
  ASSERT_TRUE(g.ok);
  // Somewhere in the section the trap's colour is written (its table row).
  int trap = 0;
  for (int y = 60; y < 600; y++)
    for (int x = 244; x < 900; x++)
      trap += s.near(float(x), float(y), over(colTrap, 0.8f, colCanvas), 16) ? 1 : 0;
  EXPECT_GT(trap, 5);
}

}  // namespace
}  // namespace ui
