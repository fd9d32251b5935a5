#include "ui/kit/theme.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string>

namespace ui {
namespace {
void applyThemeColors();
}  // namespace

ImVec4 hex(uint32_t rgb) { return hexA(rgb, 1.0f); }

ImVec4 hexA(uint32_t rgb, float alpha) {
  return ImVec4(float((rgb >> 16) & 0xFF) / 255.0f, float((rgb >> 8) & 0xFF) / 255.0f,
                float(rgb & 0xFF) / 255.0f, alpha);
}

const ImVec4 colCanvas = hex(0x101215);        // behind views, welcome and loading screens
const ImVec4 colBg = hex(0x121417);            // main window, input frames, tracks, tab strip
const ImVec4 colRail = hex(0x16191C);          // side rails and lists, title bars
const ImVec4 colPanel = hex(0x181B1F);         // panels, top and status bars, dialogs, popups
const ImVec4 colRaised = hex(0x1D2024);        // resting fill of buttons, chips, tabs
const ImVec4 colRaisedHover = hex(0x2A3038);   // hovered buttons, selected segment and tab
const ImVec4 colLine = hex(0x2A2E34);          // borders, separators, slider tracks
const ImVec4 colLineHover = hex(0x2F343B);     // outline of secondary buttons and chips
const ImVec4 colAccent = hex(0x3D8FD6);        // primary buttons, switches on, focus ring
const ImVec4 colAccentHover = hex(0x5AA3E3);   // hovered primary button
const ImVec4 colAccentActive = hex(0x3079B8);  // held primary button
const ImVec4 colSelect = hex(0x23384D);        // selection fills, held buttons
const ImVec4 colHighlight = hex(0x9FD2FF);     // content drawn on a selection
const ImVec4 colLink = hex(0x7CC4FF);          // the logo mark and text links
const ImVec4 colText = hex(0xE6E8EB);          // main text
const ImVec4 colTextSoft = hex(0xD5D9DE);      // text of secondary buttons, chips, banners
const ImVec4 colMuted = hex(0xA3AAB4);         // secondary text, hints, idle icons
const ImVec4 colDim = hex(0x8D949E);           // captions, disabled text
const ImVec4 colFaint = hex(0x6F7782);         // disabled segments and tabs
const ImVec4 colSwitchOff = hex(0x343A42);     // track of a switch that is off
const ImVec4 colWarn = hex(0xF5B45A);          // warning badges, marks and values
const ImVec4 colWarnBg = hex(0x4A3315);        // background of warning badges
const ImVec4 colWarnText = hex(0xF5C27F);      // text of warning banners
const ImVec4 colWarnFill = hex(0x2A2116);      // fill of warning banners
const ImVec4 colGood = hex(0x7FD6A3);          // good values and states
const ImVec4 colGoodText = hex(0x8FDCAE);      // text of ok banners
const ImVec4 colGoodFill = hex(0x17261D);      // fill of ok banners
const ImVec4 colIsland = hex(0xFF8A3D);        // islands and their markers
const ImVec4 colPaint = hex(0x2FB8A8);         // painted areas, hand-added supports
const ImVec4 colAxisX = hex(0xF07A62);
const ImVec4 colAxisY = hex(0x6CC87C);
const ImVec4 colAxisZ = hex(0x6AA8F0);
const ImVec4 colOverlay = hexA(0x181B1F, 0.92f);  // translucent boxes over views

float uiScale = 1.0f;
float baseFontSize = 13.0f;
std::vector<themeColor> themeColors;

std::optional<float> parseEnvScale(std::string_view text) {
  float v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
  if (!(v >= kMinEnvScale && v <= kMaxEnvScale)) return std::nullopt;
  return v;
}

float startScale(float pref, std::string_view env) {
  float s = kDefaultScale;
  if (pref > 0) s = std::clamp(pref, kMinScale, kMaxScale);
  if (auto e = parseEnvScale(env)) s = *e;
  return s;
}

void initScale(float pref) {
  const char* env = std::getenv("QUILLOMER_SCALE");
  uiScale = startScale(pref, env ? env : "");
}

void setUIScale(float scale) {
  // A NaN scale would poison every size; keep the current one instead.
  if (std::isnan(scale)) return;
  uiScale = std::clamp(scale, kMinScale, kMaxScale);
  applyTheme();
  baseFontSize = 13.0f * uiScale;
}

void applyTheme() {
  ImGuiStyle& st = ImGui::GetStyle();
  const float s = uiScale;
  st.WindowPadding = ImVec2(12 * s, 12 * s);
  st.FramePadding = ImVec2(10 * s, 7 * s);
  st.ItemSpacing = ImVec2(8 * s, 8 * s);
  st.ItemInnerSpacing = ImVec2(6 * s, 6 * s);
  st.CellPadding = ImVec2(10 * s, 6 * s);
  st.WindowRounding = 10 * s;
  st.ChildRounding = 8 * s;
  st.FrameRounding = 6 * s;
  st.PopupRounding = 8 * s;
  st.GrabRounding = 8 * s;
  st.TabRounding = 6 * s;
  st.ScrollbarRounding = 6 * s;
  st.ScrollbarSize = 10 * s;
  st.GrabMinSize = 12 * s;
  st.WindowBorderSize = 1;
  st.ChildBorderSize = 1;
  st.PopupBorderSize = 1;
  st.FrameBorderSize = 1;

  const ImVec4 clear(0, 0, 0, 0);
  themeColors = {
      {ImGuiCol_Text, colText},
      {ImGuiCol_TextDisabled, colDim},
      {ImGuiCol_WindowBg, colPanel},
      {ImGuiCol_ChildBg, clear},
      {ImGuiCol_PopupBg, colPanel},
      {ImGuiCol_Border, colLine},
      {ImGuiCol_BorderShadow, clear},
      {ImGuiCol_FrameBg, colBg},
      {ImGuiCol_FrameBgHovered, colRaised},
      {ImGuiCol_FrameBgActive, colRaisedHover},
      {ImGuiCol_TitleBg, colRail},
      {ImGuiCol_TitleBgActive, colRail},
      {ImGuiCol_TitleBgCollapsed, colRail},
      {ImGuiCol_MenuBarBg, colPanel},
      {ImGuiCol_ScrollbarBg, clear},
      {ImGuiCol_ScrollbarGrab, colRaisedHover},
      {ImGuiCol_ScrollbarGrabHovered, colLineHover},
      {ImGuiCol_ScrollbarGrabActive, colFaint},
      {ImGuiCol_CheckMark, colAccent},
      {ImGuiCol_SliderGrab, colText},
      {ImGuiCol_SliderGrabActive, colHighlight},
      {ImGuiCol_Button, colRaised},
      {ImGuiCol_ButtonHovered, colRaisedHover},
      {ImGuiCol_TextSelectedBg, colSelect},
      {ImGuiCol_ModalWindowDimBg, hexA(0x0A0B0D, 0.7f)},
      {ImGuiCol_ButtonActive, colSelect},
      {ImGuiCol_Header, colSelect},
      {ImGuiCol_HeaderHovered, colRaisedHover},
      {ImGuiCol_HeaderActive, colSelect},
      {ImGuiCol_Separator, colLine},
      {ImGuiCol_SeparatorHovered, colLineHover},
      {ImGuiCol_SeparatorActive, colAccent},
      {ImGuiCol_ResizeGrip, clear},
      {ImGuiCol_ResizeGripHovered, colLineHover},
      {ImGuiCol_ResizeGripActive, colAccent},
      {ImGuiCol_Tab, colRaised},
      {ImGuiCol_TabHovered, colRaisedHover},
      {ImGuiCol_TabActive, colRaisedHover},  // the selected tab
      // This GUI version draws no overline on the selected tab, so that slot
      // has no entry here.
      {ImGuiCol_TabUnfocused, colRaised},
      {ImGuiCol_TabUnfocusedActive, colRaisedHover},
      {ImGuiCol_PlotLines, colAccent},
      {ImGuiCol_PlotHistogram, colAccent},
      {ImGuiCol_TableHeaderBg, colRaised},
      {ImGuiCol_TableBorderStrong, colLine},
      {ImGuiCol_TableBorderLight, colLine},
      {ImGuiCol_TableRowBg, clear},
      {ImGuiCol_TableRowBgAlt, ImVec4(1, 1, 1, 0.02f)},
      {ImGuiCol_NavHighlight, colAccent},  // the keyboard navigation cursor
  };
  applyThemeColors();
}

namespace {
void applyThemeColors() {
  // The GUI draws some things after the frame's colours are popped (the
  // dimming behind a modal dialog), so the style keeps the theme's colours as
  // well as the list that is pushed each frame.
  ImGuiStyle& st = ImGui::GetStyle();
  for (const themeColor& c : themeColors) st.Colors[c.idx] = c.col;
}

}  // namespace

void pushTheme() {
  for (const themeColor& c : themeColors) ImGui::PushStyleColor(c.idx, c.col);
}

void popTheme() {
  if (!themeColors.empty()) ImGui::PopStyleColor(int(themeColors.size()));
}

}  // namespace ui
