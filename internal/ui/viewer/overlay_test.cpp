// The pure parts of the canvas overlays: the camera presets, the hint's
// fit, dashes and the ruler's ticks.
#include "ui/viewer/overlay.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/testing/gui_testing.h"

namespace ui {
namespace {

TEST(CameraPresets, TableOrderAndIsoForAnyOtherIndex) {
  const char* labels[] = {"Iso", "Front", "Side", "Top", "Below"};
  for (size_t i = 0; i < 5; i++) EXPECT_STREQ(kCameraPresets[i].label, labels[i]);
  struct Case {
    int index;
    float yaw, pitch;
  } cases[] = {{-1, -0.9f, 0.45f}, {0, -0.9f, 0.45f},       {1, -1.5707964f, 0.05f},
               {2, 0, 0.05f},      {3, -1.5707964f, 1.55f}, {4, -1.5707964f, -1.2f},
               {5, -0.9f, 0.45f}};
  for (const Case& c : cases) {
    EXPECT_FLOAT_EQ(presetAt(c.index).yaw, c.yaw) << c.index;
    EXPECT_FLOAT_EQ(presetAt(c.index).pitch, c.pitch) << c.index;
  }
}

TEST(CanvasOverlays, HintNeedsRoomBesideTheOtherOverlays) {
  uiScale = 1;
  EXPECT_TRUE(hintFits(200, 520));
  EXPECT_FALSE(hintFits(200.5f, 520));
  uiScale = 2;
  EXPECT_FALSE(hintFits(200, 820));
  EXPECT_TRUE(hintFits(200, 840));
  uiScale = 1;
}

TEST(CanvasOverlays, DashesCoverTheLineAndStopAtItsEnd) {
  using seg = std::vector<std::pair<float, float>>;
  EXPECT_EQ(dashSegments(0.5f, 4, 3), seg{});
  EXPECT_EQ(dashSegments(10, 4, 3), (seg{{0, 4}, {7, 10}}));
  EXPECT_EQ(dashSegments(14.5f, 4, 3), (seg{{0, 4}, {7, 11}, {14, 14.5f}}));
  EXPECT_EQ(dashSegments(NAN, 4, 3), seg{});
  EXPECT_EQ(dashSegments(10, 0, 0), seg{});
}

TEST(HeightRuler, StepFollowsTheScaleAndTicksStayClearOfTheTop) {
  uiScale = 1;
  struct Case {
    float ppm, want;
  } cases[] = {{6, 1}, {5.9f, 5}, {1.2f, 5}, {0.6f, 10}, {0.12f, 50}, {0.06f, 100}, {0.001f, 100}};
  for (const Case& c : cases) EXPECT_EQ(rulerStep(c.ppm), c.want) << c.ppm;

  // 10 mm at 1 mm steps: 1 … 9 (9.7 and above would crowd the top), 5 long.
  auto t = rulerTicks(10, 1);
  ASSERT_EQ(t.size(), 9u);
  EXPECT_EQ(t.front().first, 1);
  EXPECT_EQ(t.back().first, 9);
  for (auto [h, longTick] : t) EXPECT_EQ(longTick, h == 5) << h;
  EXPECT_EQ(rulerTicks(9.8f, 1).size(), 9u);
  EXPECT_EQ(rulerTicks(0.5f, 1).size(), 0u);
  EXPECT_TRUE(rulerTicks(NAN, 1).empty());
}

// The hint line and the legend at the bottom left never share a pixel: a
// hint that would touch the legend moves up a row.
TEST(CanvasOverlays, HintKeepsClearOfTheLegend) {
  testgui::createBare();
  resetFonts();
  const std::vector<legendItem> items{
      {colText, "needs supports"}, {colMuted, "supports"}, {colWarn, "no support possible"}};
  const std::string hint =
      "drag rotate \xC2\xB7 right-drag pan \xC2\xB7 wheel zoom \xC2\xB7 double-click reset";
  for (float scale : {1.0f, 2.0f}) {
    uiScale = scale;
    for (float w : {1800.0f, 1200.0f, 1000.0f, 900.0f}) {
      const float x = 40, y = 30, h = 700;
      const ImVec2 sz = textSize(fontRegular, hint, 11);
      const float legendRight = x + px(12) + legendWidth(items);
      const ImVec2 at = hintPlace(sz, x, y, w, h, legendRight);
      const bool apart = at.x >= legendRight || at.y + sz.y <= y + h - px(12) - px(26);
      EXPECT_TRUE(apart) << "scale " << scale << ", width " << w;
      EXPECT_GE(at.y, y) << w;
    }
  }
  uiScale = 1;
  ImGui::DestroyContext();
}

// The object chip of a canvas never reaches under the camera presets at its
// right: on a narrow (split) canvas its last parts give way, then the file
// name is shortened.
TEST(CanvasOverlays, ObjectChipStopsShortOfThePresetBar) {
  testgui::createBare();
  resetFonts();
  uiScale = 1;
  const std::vector<overlayText> parts{
      {"a rather long model name.stl", colText, fontMedium},
      {"40.0 \xC3\x97 30.0 \xC3\x97 56.4 mm \xC2\xB7 5.0 mm lift", colMuted, fontRegular},
      {"cut at Z 12.00 mm", colHighlight, fontRegular}};
  const float full = overlayLabelWidth(parts);
  for (float canvasW : {1400.0f, 900.0f, 640.0f, 480.0f, 420.0f, 330.0f}) {
    const float x = 0, chipX = x + 12;
    const float presetLeft = x + canvasW - 12 - viewPresetsWidth();
    const float maxW = presetLeft - 8 - chipX;
    const std::vector<overlayText> fit = fitOverlayLabel(parts, maxW);
    ASSERT_FALSE(fit.empty()) << canvasW;
    if (full <= maxW) {
      EXPECT_EQ(fit.size(), parts.size()) << canvasW;
      continue;
    }
    EXPECT_LE(chipX + overlayLabelWidth(fit), presetLeft - 8 + 0.01f) << canvasW;
    // What is kept is the start of the chip: its parts in order, the last
    // one possibly shortened.
    for (size_t i = 0; i + 1 < fit.size(); i++) EXPECT_EQ(fit[i].s, parts[i].s) << canvasW;
    const std::string& last = fit.back().s;
    const std::string& whole = parts[fit.size() - 1].s;
    if (last != whole) {
      EXPECT_EQ(last.substr(last.size() - 3), "\xE2\x80\xA6") << canvasW;
    }
  }
  ImGui::DestroyContext();
}

}  // namespace
}  // namespace ui
