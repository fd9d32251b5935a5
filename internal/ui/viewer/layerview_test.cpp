// The layer viewer and the Layers pane without a window: the canvas
// geometry, the texture reduction, the tooltip and rail texts, the key map,
// and the background decode of a file made by our own writer (islands,
// cavity sections once the statistics exist, the ghost layer, failures).
#include "ui/viewer/layerview.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/testing/gui_testing.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/viewerfixture_test.h"

namespace ui {
namespace {

// The switches at the top left and the cards at the top right never share
// a pixel: on a canvas too narrow for one row the cards move below the
// switches; on a wide one they stay at the top. At every interface scale.
TEST(LayerCanvas, CardsNeverCoverTheOverlaySwitches) {
  testgui::createBare();
  resetFonts();
  for (float scale : {1.0f, 1.5f, 2.0f}) {
    uiScale = scale;
    for (float w : {1600.0f, 900.0f, 700.0f, 520.0f, 400.0f}) {
      const float x = 30, y = 50;
      const layerOverlays o = layerOverlayLayout(x, y, w);
      const float switchesBottom = y + px(12) + px(30);
      const bool besideThem = o.switchesRight <= o.cardsLeft;
      const bool belowThem = o.cardsTop >= switchesBottom;
      EXPECT_TRUE(besideThem || belowThem) << "scale " << scale << ", width " << w;
      if (o.switchesRight + px(8) <= o.cardsLeft) {
        EXPECT_FLOAT_EQ(o.cardsTop, y + px(12)) << w;
      }
    }
  }
  uiScale = 1;
  ImGui::DestroyContext();
}

slice::Printer printer(int rx, int ry, double pitch) {
  slice::Printer p;
  p.ResX = rx;
  p.ResY = ry;
  p.PixelX = pitch;
  p.PixelY = pitch;
  return p;
}

TEST(LayerCanvas, PlateFitsWithAMarginAndWheelZoomKeepsThePointUnderTheMouse) {
  const plateMM plate{200, 100};
  // 1020 × 520: (1000 / 200, 500 / 100) → 5 px/mm on both sides.
  EXPECT_FLOAT_EQ(canvasMath::basePPM(1020, 520, plate), 5);
  EXPECT_FLOAT_EQ(canvasMath::basePPM(1020, 2000, plate), 5);
  EXPECT_EQ(canvasMath::basePPM(1020, 520, plateMM{0, 100}), 0);

  struct Case {
    float zoom, wheel, wantZoom;
  } cases[] = {{1, 1, 1.2f}, {1, -2, 1 / 1.44f}, {0.55f, -1, 0.5f}, {3900, 1, 4000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.wheel);
    float zoom = c.zoom;
    ImVec2 pan(30, -12);
    const float ppm = canvasMath::basePPM(1020, 520, plate);
    imageRect r = canvasMath::rectFor(10, 20, 1020, 520, zoom, ppm, plate, pan);
    const float mx = 300, my = 250;
    // The plate point under the mouse, in mm.
    const float ux = (mx - r.x0) / r.w * plate.w, uy = (my - r.y0) / r.h * plate.h;
    canvasMath::wheel(zoom, pan, r, c.wheel, mx, my);
    EXPECT_NEAR(zoom, c.wantZoom, 1e-4);
    imageRect s = canvasMath::rectFor(10, 20, 1020, 520, zoom, ppm, plate, pan);
    EXPECT_NEAR((mx - s.x0) / s.w * plate.w, ux, 1e-3);
    EXPECT_NEAR((my - s.y0) / s.h * plate.h, uy, 1e-3);
  }
}

TEST(LayerCanvas, PixelsUnderTheMouseAndRunsCoverAtLeastOneScreenPixel) {
  const imageRect r{100, 50, 400, 200};  // a 4000 × 2000 image at 0.1 screen px per pixel
  int px = -1, py = -1;
  EXPECT_TRUE(canvasMath::pixelAt(r, 4000, 2000, 100, 50, px, py));
  EXPECT_EQ(px, 0);
  EXPECT_EQ(py, 0);
  EXPECT_TRUE(canvasMath::pixelAt(r, 4000, 2000, 499.95f, 249.95f, px, py));
  EXPECT_EQ(px, 3999);
  EXPECT_EQ(py, 1999);
  EXPECT_FALSE(canvasMath::pixelAt(r, 4000, 2000, 500, 100, px, py));
  EXPECT_FALSE(canvasMath::pixelAt(r, 4000, 2000, 200, 251, px, py));
  EXPECT_FALSE(canvasMath::pixelAt(r, 4000, 2000, NAN, 100, px, py));

  float x0, y0, x1, y1;
  canvasMath::runRect(r, 4000, 2000, analysis::Run{10, 20, 22}, x0, y0, x1, y1);
  EXPECT_FLOAT_EQ(x0, 102);
  EXPECT_FLOAT_EQ(x1, 103);  // 0.2 px wide, widened to one
  EXPECT_FLOAT_EQ(y0, 51);
  EXPECT_FLOAT_EQ(y1, 52);
  // Ten rows of one shape over five screen rows: five rectangles, one per
  // screen row, none overlapping.
  std::vector<analysis::Run> runs;
  for (int y = 100; y < 110; y++) runs.push_back({y, 1000, y % 2 ? 1040 : 1020});
  const imageRect half{0, 0, 2000, 1000};  // 0.5 screen px per pixel
  auto rects = canvasMath::runRects(half, 4000, 2000, runs);
  ASSERT_EQ(rects.size(), 5u);
  for (size_t i = 0; i < rects.size(); i++) {
    EXPECT_FLOAT_EQ(rects[i].y0, 50 + float(i));
    EXPECT_FLOAT_EQ(rects[i].y1, 51 + float(i));
    EXPECT_FLOAT_EQ(rects[i].x0, 500);
    EXPECT_FLOAT_EQ(rects[i].x1, 520);
  }
  EXPECT_EQ(canvasMath::runRects(imageRect{0, 0, 8000, 4000}, 4000, 2000, runs).size(), 10u);
  const ImVec2 c = canvasMath::screenOf(r, 4000, 2000, 1999.5, 999.5);
  EXPECT_FLOAT_EQ(c.x, 300);
  EXPECT_FLOAT_EQ(c.y, 150);
}

TEST(LayerCanvas, FocusFramesSmallFeaturesAsFourMillimetresAndNeverZoomsOutPastFit) {
  const slice::Printer p = printer(2000, 1000, 50);  // 100 × 50 mm
  struct Case {
    double size, wantZoom;
  } cases[] = {{1, 300.0 / 3 / (4 * 5)}, {4, 5}, {10, 2}, {200, 1}, {NAN, 5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    float zoom = 1;
    ImVec2 pan(0, 0);
    canvasMath::focus(zoom, pan, ImVec2(520, 300), 5, p, 500, 250, c.size);
    EXPECT_NEAR(zoom, c.wantZoom, 1e-4);
    // Pixel (500, 250) is 25 mm from the left and 12.5 from the top.
    EXPECT_NEAR(pan.x, (50 - 25) * 5 * zoom, 1e-3);
    EXPECT_NEAR(pan.y, (25 - 12.5) * 5 * zoom, 1e-3);
  }
  float zoom = 2;
  ImVec2 pan(7, 8);
  canvasMath::focus(zoom, pan, ImVec2(520, 300), 0, p, 500, 250, 1);  // never drawn yet
  EXPECT_EQ(zoom, 2);
  EXPECT_EQ(pan.x, 7);
}

TEST(LayerTexture, LargeImagesShrinkByAnIntegerFactorKeepingThinFeatures) {
  struct Case {
    int rx, ry, limit, want;
  } cases[] = {{4000, 2000, 4096, 1}, {8000, 2000, 4096, 2},   {8193, 100, 4096, 2},
               {8194, 100, 4096, 3},  {13312, 5120, 16384, 1}, {13312, 5120, 8192, 2}};
  for (const Case& c : cases) EXPECT_EQ(textureScale(c.rx, c.ry, c.limit), c.want) << c.rx;

  // 7 × 5 by 2: a 3 × 2 texture; one lit pixel lights exactly its cell, and
  // the last column and row are not shown.
  std::vector<uint8_t> src(7 * 5, 0);
  src[3 * 7 + 2] = 200;
  src[4 * 7 + 6] = 255;
  std::vector<uint8_t> dst(3 * 2, 9);
  downscaleMax(src.data(), 7, 5, 2, dst.data(), 3, 2);
  EXPECT_EQ(dst, (std::vector<uint8_t>{0, 0, 0, 0, 200, 0}));
}

TEST(LayerCanvas, TooltipReadsThePixelAndWhatIsUnderIt) {
  const slice::Printer p = printer(100, 100, 50);
  analysis::Cavity cav;
  cav.Kind = analysis::CavityKind::SuctionCup;
  cav.VolumeMM3 = 12.34;
  cav.FirstLayer = 3;
  cav.LastLayer = 9;
  cav.MaxAreaMM2 = 4.56;
  cav.MaxLayer = 5;
  analysis::Island is;
  is.AreaMM2 = 0.005;
  is.Pixels = 2;
  layerMark m{4, 1, 2, "No support here: x"};
  EXPECT_EQ(canvasTooltip(p, 10, 20, 255, nullptr, nullptr, nullptr, 0.01f),
            "px 10, 20\n0.50, 1.00 mm\nvalue 255");
  EXPECT_EQ(canvasTooltip(p, 1, 2, 0, &cav, &m, &is, 0.01f),
            "px 1, 2\n0.05, 0.10 mm\nvalue 0"
            "\n\nSUCTION CUP: 12.3 mm\xC2\xB3, layers 3\xE2\x80\x93"
            "9\nlargest section 4.6 "
            "mm\xC2\xB2 at layer 5"
            "\n\nNo support here: x"
            "\n\nISLAND: 0.005 mm\xC2\xB2 (2 px)\nstarts in mid-air on this layer"
            "\n(below the minimum area filter)");
}

TEST(LayerKeys, FirstKeyInOrderWinsAndTargetsClamp) {
  auto keys = [](auto set) {
    layerKeyInput k;
    set(k);
    return k;
  };
  struct Case {
    layerKeyInput k;
    int layer;
    layerAction want;
    int target;
  } cases[] = {
      {keys([](auto& k) { k.up = k.left = true; }), 5, layerAction::move, 6},
      {keys([](auto& k) { k.right = k.shift = true; }), 5, layerAction::move, 15},
      {keys([](auto& k) { k.left = k.shift = true; }), 5, layerAction::move, 0},
      {keys([](auto& k) { k.pageUp = true; }), 5, layerAction::move, 49},
      {keys([](auto& k) { k.pageDown = k.home = true; }), 40, layerAction::move, 0},
      {keys([](auto& k) { k.end = true; }), 5, layerAction::move, 49},
      {keys([](auto& k) { k.f = k.i = true; }), 5, layerAction::fit, 0},
      {keys([](auto& k) { k.g = true; }), 5, layerAction::toggleGhost, 0},
      {keys([](auto& k) { k.n = k.shift = true; }), 5, layerAction::prevIsland, 0},
      {keys([](auto& k) { k.n = true; }), 5, layerAction::nextIsland, 0},
      {keys([](auto&) {}), 5, layerAction::none, 0},
  };
  for (size_t i = 0; i < std::size(cases); i++) {
    SCOPED_TRACE(i);
    layerStep s = pickLayerKey(cases[i].k, cases[i].layer, 50);
    EXPECT_EQ(s.action, cases[i].want);
    if (s.action == layerAction::move) {
      EXPECT_EQ(s.target, cases[i].target);
    }
  }
}

TEST(LayerRail, HeightsMapToLayersAndClampPastTheEnds) {
  const float A = 500, D = 400;  // track from 100 to 500
  EXPECT_EQ(railLayerAt(A, D, 10, 499), 0);
  EXPECT_EQ(railLayerAt(A, D, 10, 520), 0);  // below the bottom
  EXPECT_EQ(railLayerAt(A, D, 10, 101), 9);
  EXPECT_EQ(railLayerAt(A, D, 10, 40), 9);  // above the top
  for (int k = 0; k < 10; k++) EXPECT_EQ(railLayerAt(A, D, 10, railHeightOf(A, D, 10, k)), k);
  EXPECT_EQ(railLayerAt(A, 0, 10, 300), 0);
}

TEST(LayerRail, TooltipCountsWhatStartsOrLiesOnTheLayer) {
  auto dir = testfix::freshDir("rail");
  auto app = testfix::openApp(dir);
  document& d = *openDoc(*app);
  ASSERT_EQ(d.issues.shown.size(), 1u);  // the tiny island is filtered out
  ASSERT_EQ(d.cavs.shown.size(), 1u);
  EXPECT_EQ(railTooltip(d, 5, 0).substr(0, 21), "Layer 6 \xC2\xB7 Z 0.30 mm\n");
  EXPECT_NE(railTooltip(d, 5, 0).find("\n1 island starts here (red tick): printed in mid-air"),
            std::string::npos);
  EXPECT_NE(railTooltip(d, 5, 0).find("\n1 resin trap (purple bar)"), std::string::npos);
  EXPECT_EQ(railTooltip(d, 2, 0).find("resin trap"), std::string::npos);
  d.issues.minArea = 0;
  d.issues.refilter();
  d.issues.shown[1].Layer = 5;  // two islands on one layer
  EXPECT_NE(railTooltip(d, 5, 2).find("\n2 islands start here"), std::string::npos);
  EXPECT_NE(railTooltip(d, 5, 2).find("\n2 support points here got no support"), std::string::npos);
  app.reset();
  std::filesystem::remove_all(dir);
}

TEST(LayerViewer, DecodesIslandsCavitySectionsAndTheGhost) {
  auto dir = testfix::freshDir("decode");
  auto app = testfix::openApp(dir);
  document& d = *openDoc(*app);
  layerViewer& v = *d.viewer;
  EXPECT_EQ(v.front.size(), size_t(testfix::kW) * testfix::kH);
  EXPECT_TRUE(v.islands.empty());  // layer 0 has none
  auto show = [&](int n) {
    requestLayer(*app, n);
    return testfix::pumpUntil(*app, [&] { return testfix::settled(*app) && v.shown == n; });
  };
  ASSERT_TRUE(show(5));
  ASSERT_EQ(v.islands.size(), 1u);
  EXPECT_EQ(v.islands[0].Pixels, 100 * 100);
  ASSERT_EQ(v.holes.size(), 1u);  // the statistics were there: the trap's section
  size_t holePx = 0;
  for (const analysis::Run& r : v.holes[0].Runs) holePx += size_t(r.X1 - r.X0);
  EXPECT_EQ(holePx, 400u * 300u);
  EXPECT_TRUE(d.cavs.visible(v.holes[0].Cavity));
  EXPECT_EQ(v.front[size_t(450) * testfix::kW + 1250], 255);
  EXPECT_EQ(v.ghostShown, -1);

  // The ghost: the layer before is decoded with the layer; never for layer 0.
  v.ghost = true;
  ASSERT_TRUE(show(4));
  EXPECT_EQ(v.ghostShown, 3);
  ASSERT_TRUE(show(0));
  EXPECT_EQ(v.ghostShown, -1);

  // A failed decode changes nothing on screen and reports the error.
  core::Status got = core::Ok();
  bool done = false;
  v.decode(99, [&](core::Status s) {
    got = s;
    done = true;
  });
  v.wait();
  ASSERT_TRUE(done);
  EXPECT_FALSE(got.ok());
  EXPECT_EQ(got.error().Message(), "layer 99 out of range [0,10)");
  v.upload(false);
  EXPECT_EQ(v.shown, 0);
  app.reset();
  std::filesystem::remove_all(dir);
}

TEST(LayerViewer, CavitySectionsNeedTheStatisticsIslandsDoNot) {
  auto dir = testfix::freshDir("late");
  auto app = testfix::openApp(dir);
  layerViewer v(openDoc(*app)->file, std::make_shared<taskGroup>(), std::make_shared<taskGroup>());
  auto run = [&](int n) {
    core::Status got = core::Error("not run");
    v.decode(n, [&](core::Status s) { got = s; });
    v.wait();
    EXPECT_TRUE(got.ok());
    v.upload(false);
  };
  run(5);
  EXPECT_EQ(v.shown, 5);
  EXPECT_EQ(v.islands.size(), 1u);
  EXPECT_TRUE(v.holes.empty());
  v.stats.store(openDoc(*app)->stats);
  run(5);
  EXPECT_EQ(v.holes.size(), 1u);
  app.reset();
  std::filesystem::remove_all(dir);
}

TEST(LayerViewer, ZoomStepsClampAndKeepTheCentre) {
  layerViewer v(nullptr, std::make_shared<taskGroup>(), std::make_shared<taskGroup>());
  v.pan = ImVec2(10, -4);
  v.zoomBy(1.5f);
  EXPECT_FLOAT_EQ(v.zoom, 1.5f);
  EXPECT_FLOAT_EQ(v.pan.x, 15);
  EXPECT_FLOAT_EQ(v.pan.y, -6);
  for (int i = 0; i < 40; i++) v.zoomBy(0.6666667f);
  EXPECT_FLOAT_EQ(v.zoom, 0.5f);
  for (int i = 0; i < 40; i++) v.zoomBy(1.5f);
  EXPECT_FLOAT_EQ(v.zoom, 4000);
  v.fit();
  EXPECT_EQ(v.zoom, 1);
  EXPECT_EQ(v.pan.x, 0);
}

}  // namespace
}  // namespace ui
