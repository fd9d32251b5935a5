/*
 * Checks the colour conversion, the choice of the start scale, and the style metrics and colours
 * that the theme sets. The Theme fixture gives each of its tests a fresh GUI context, while
 * uiScale and themeColors are globals that outlive it.
 */
#include "ui/kit/theme.h"

#include <gtest/gtest.h>
#include <imgui_internal.h>

namespace ui {
namespace {

TEST(Palette, HexBytesBecomeUnitComponents) {
  ImVec4 c = hex(0x3D8FD6);
  EXPECT_FLOAT_EQ(c.x, 0x3D / 255.0f);
  EXPECT_FLOAT_EQ(c.y, 0x8F / 255.0f);
  EXPECT_FLOAT_EQ(c.z, 0xD6 / 255.0f);
  EXPECT_FLOAT_EQ(c.w, 1.0f);
  EXPECT_FLOAT_EQ(colOverlay.w, 0.92f);
  EXPECT_FLOAT_EQ(colOverlay.x, colPanel.x);
}

TEST(Scale, StartScaleFromPreferenceAndEnvironment) {
  // The environment wins over the preference and has the wider range: 3 stays 3 there, while a
  // preference of 3 becomes 2.5. An unusable value such as 1.5x leaves the preference in force.
  struct Case {
    float pref;
    const char* env;
    float want;
  } cases[] = {
      {0, "", 1.15f},    {0.5f, "", 0.75f}, {3, "", 2.5f},     {1.3f, "", 1.3f},
      {1, "3", 3.0f},    {1, "0.5", 0.5f},  {1, "4", 4.0f},    {0, "5", 1.15f},
      {0, "0.4", 1.15f}, {0, "big", 1.15f}, {2, "1.5x", 2.0f}, {0, "nan", 1.15f},
  };
  for (const Case& c : cases)
    EXPECT_FLOAT_EQ(startScale(c.pref, c.env), c.want) << c.pref << " " << c.env;
}

class Theme : public ::testing::Test {
 protected:
  void SetUp() override { ImGui::CreateContext(); }
  void TearDown() override {
    ImGui::DestroyContext();
    uiScale = 1;
  }
};

TEST_F(Theme, SetUIScaleClampsAndScalesMetrics) {
  setUIScale(3);
  EXPECT_FLOAT_EQ(uiScale, 2.5f);
  EXPECT_FLOAT_EQ(baseFontSize, 32.5f);
  setUIScale(0.9f);
  EXPECT_FLOAT_EQ(uiScale, 0.9f);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 10.8f);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowBorderSize, 1.0f);  // lines are not scaled
  // Repeated calls do not compound.
  setUIScale(0.9f);
  EXPECT_FLOAT_EQ(ImGui::GetStyle().WindowPadding.x, 10.8f);
}

TEST_F(Theme, PushAndPopAlwaysMatch) {
  // Applied twice to show that the list is refilled, not appended to.
  applyTheme();
  applyTheme();
  const size_t n = themeColors.size();
  EXPECT_EQ(n, 48u);
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(100, 100);
  unsigned char* pixels;
  int w, h;
  // NewFrame asserts a valid display size and a built font atlas, so both are set up first.
  io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  ImGui::NewFrame();
  pushTheme();
  EXPECT_EQ(ImGui::GetStyleColorVec4(ImGuiCol_WindowBg).x, colPanel.x);
  EXPECT_EQ(GImGui->ColorStack.Size, int(n));
  popTheme();
  EXPECT_EQ(GImGui->ColorStack.Size, 0);
  ImGui::EndFrame();
}

}  // namespace
}  // namespace ui
