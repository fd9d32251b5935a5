// Palette, interface scale and theme of the window.
//
// Every drawing function of the interface names its colours from this palette
// and multiplies its sizes by uiScale (through px). The application sets the
// scale and applies the theme at start; the shell pushes themeColors at the
// start of every frame and pops them at its end.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace ui {

// A colour from the three sRGB bytes of 0xRRGGBB, alpha 1 (or the given one).
ImVec4 hex(uint32_t rgb);
ImVec4 hexA(uint32_t rgb, float alpha);

// The palette (see the role of each colour beside its value in theme.cpp).
extern const ImVec4 colCanvas, colBg, colRail, colPanel, colRaised, colRaisedHover, colLine,
    colLineHover, colAccent, colAccentHover, colAccentActive, colSelect, colHighlight, colLink,
    colText, colTextSoft, colMuted, colDim, colFaint, colSwitchOff, colWarn, colWarnBg, colWarnText,
    colWarnFill, colGood, colGoodText, colGoodFill, colIsland, colPaint, colAxisX, colAxisY,
    colAxisZ, colOverlay;

// The interface scale: 1 until initScale runs.
extern float uiScale;

// The GUI's base font size in pixels: 13 × uiScale once fonts are loaded.
extern float baseFontSize;

// Design points to pixels.
inline float px(float points) { return points * uiScale; }

constexpr float kDefaultScale = 1.15f;
constexpr float kMinScale = 0.75f, kMaxScale = 2.5f;       // preference and run-time range
constexpr float kMinEnvScale = 0.5f, kMaxEnvScale = 4.0f;  // QUILLOMER_SCALE range

// Reads a QUILLOMER_SCALE value: a decimal number in 0.5..4, else nothing.
std::optional<float> parseEnvScale(std::string_view text);

// The start scale from the stored preference (0: none) and the environment
// value (empty: unset).
float startScale(float pref, std::string_view env);

// Sets uiScale from the stored preference and QUILLOMER_SCALE.
void initScale(float pref);

// Changes the scale at run time (clamped to 0.75..2.5), re-applies the theme
// and sets the base font size; the font atlas is rebuilt before the next frame.
void setUIScale(float scale);

struct themeColor {
  ImGuiCol idx = 0;
  ImVec4 col;
};
extern std::vector<themeColor> themeColors;

// Sets the style metrics of the current GUI context from uiScale and refills
// themeColors.
void applyTheme();
// Pushes every entry of themeColors as a style colour.
void pushTheme();
// Pops as many style colours as themeColors holds.
void popTheme();

}  // namespace ui
