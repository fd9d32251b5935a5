/*
 * Draws the controls of the interface in immediate mode. An interactive control usually calls hit,
 * which lays an invisible button at the cursor and reports its rectangle and mouse state, and then
 * paints over that rectangle through the window's draw list. Controls that only show something
 * paint first and reserve their space with a Dummy. Values belong to the caller and are changed in
 * place or returned; the one state kept here is which wrapped text field is being edited. Look
 * sizes are in design points, while rectangles and measured texts are in pixels.
 */
#include "ui/kit/widgets.h"

#include <imgui_internal.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cctype>
#include <cfloat>
#include <cmath>

#include "ui/kit/layoutlog.h"
#include "ui/kit/theme.h"

namespace ui {
namespace {

const ImVec4 kWhite(1, 1, 1, 1);

// A width in design points, or the available width for w <= 0.
float widthOr(float w) { return w > 0 ? px(w) : availW(); }

// A button-like control: fill, optional outline, centred label, focus ring.
struct buttonLook {
  // The colours for the resting, hovered and held states; a disabled button uses none of them.
  ImVec4 fill, hoverFill, heldFill;
  // Without a value the button has no outline, except while it is disabled.
  std::optional<ImVec4> outline;
  Font font;
  float points;
  ImVec4 text;
  // In design points: rectFill and rectLine apply the scale themselves.
  float rounding;
};

// The full label serves as the GUI's id, and only its visible part is drawn. The return value is
// true in the frame of the click.
bool drawButton(const std::string& label, float w, float h, const buttonLook& look) {
  hitState s = hit(label, widthOr(w), px(h));
  ImDrawList* d = dl();
  const bool off = controlsDisabled();
  // The order matters: disabled beats everything, and held comes before hovered because a pressed
  // button under the pointer is both.
  const ImVec4& fill = off         ? kDisabledFill
                       : s.held    ? look.heldFill
                       : s.hovered ? look.hoverFill
                                   : look.fill;
  rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, fill, look.rounding);
  if (off)
    rectLine(d, s.min.x, s.min.y, s.max.x, s.max.y, kDisabledOutline, look.rounding);
  else if (look.outline)
    rectLine(d, s.min.x, s.min.y, s.max.x, s.max.y, *look.outline, look.rounding);
  drawTextCentered(d, look.font, visible(label), look.points, s.min.x, s.min.y, s.max.x, s.max.y,
                   off ? kDisabledText : look.text);
  focusRing(s.min.x, s.min.y, s.max.x, s.max.y, look.rounding);
  return s.clicked;
}

}  // namespace

// Reads the flags in force at the moment of the call, so it has to run inside the disabled block.
// After EndDisabled it tells the outer state again, which is why tabButton and segmented look at
// their own flags for colours.
bool controlsDisabled() {
  return (ImGui::GetCurrentContext()->CurrentItemFlags & ImGuiItemFlags_Disabled) != 0;
}

// Lays the item and moves the layout cursor on, so the caller only has to paint between min and
// max. It stays the GUI's last item until another is laid; focusRing and IsItemDeactivated depend
// on that.
hitState hit(const std::string& id, float wPx, float hPx) {
  hitState s;
  s.min = ImGui::GetCursorScreenPos();
  // The GUI refuses zero-sized buttons.
  ImVec2 size(std::max(1.0f, wPx), std::max(1.0f, hPx));
  s.clicked = ImGui::InvisibleButton(id.c_str(), size, ImGuiButtonFlags_MouseButtonLeft);
  s.hovered = ImGui::IsItemHovered();
  // Active lasts until release, even when the pointer leaves the rectangle; the slider relies on
  // this to follow a drag past its ends.
  s.held = ImGui::IsItemActive();
  // Uses the enlarged size, so the reported rectangle is the one that takes clicks.
  s.max = ImVec2(s.min.x + size.x, s.min.y + size.y);
  noteLaid(id, s.min, s.max);
  if (s.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  return s;
}

ImDrawList* dl() { return ImGui::GetWindowDrawList(); }

// A missing face, or one that yields no font at this size, falls back to the GUI's current font,
// so text is still drawn.
ImFont* font(Font f) {
  ImFont* r = f ? f->at(baseFontSize) : nullptr;
  return r ? r : ImGui::GetFont();
}

uint32_t u32(const ImVec4& c) { return ImGui::ColorConvertFloat4ToU32(c); }

float availW() { return ImGui::GetContentRegionAvail().x; }

// "Open##files" gives "Open", and "##files" gives an empty view. The result points into the label,
// so the label has to outlive it.
std::string_view visible(std::string_view label) {
  size_t p = label.find("##");
  return p == std::string_view::npos ? label : label.substr(0, p);
}

void drawText(ImDrawList* d, Font f, std::string_view text, float points, float x, float y,
              const ImVec4& col) {
  if (text.empty()) return;
  auto [fnt, sizePx] = fontAt(f, points);
  // Passing the end pointer lets a view be drawn that has no terminating zero, such as a label cut
  // at "##".
  d->AddText(fnt, sizePx, ImVec2(x, y), u32(col), text.data(), text.data() + text.size());
}

// In a box from x 10 to 110, a text 40 wide starts at 10 + (100 - 40) / 2 = 40. A text larger than
// the box sticks out equally on both sides.
void drawTextCentered(ImDrawList* d, Font f, std::string_view text, float points, float x0,
                      float y0, float x1, float y1, const ImVec4& col) {
  ImVec2 sz = textSize(f, text, points);
  drawText(d, f, text, points, x0 + (x1 - x0 - sz.x) / 2, y0 + (y1 - y0 - sz.y) / 2, col);
}

// Drops characters from the end, measuring again after each one, until the rest and the dots fit
// in wPx pixels. A text that already fits comes back unchanged.
std::string fitText(Font f, std::string_view text, float points, float wPx) {
  if (textSize(f, text, points).x <= wPx) return std::string(text);
  const std::string_view dots = "\xE2\x80\xA6";
  size_t n = text.size();
  while (n > 0) {
    // UTF-8 continuation bytes have the top bits 10, so the cut never splits a character: with
    // "aé", 3 bytes long, n goes from 3 to 2, a continuation byte, then to 1, leaving "a".
    n--;  // back to the start of the character before n
    while (n > 0 && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) n--;
    std::string s = std::string(text.substr(0, n)) + std::string(dots);
    if (textSize(f, s, points).x <= wPx) return s;
  }
  // Reached when even the dots alone are too wide, or the text is empty and wPx negative, so the
  // result can exceed wPx.
  return std::string(dots);
}

float drawTextFit(ImDrawList* d, Font f, std::string_view text, float points, float x, float y,
                  float wPx, const ImVec4& col) {
  // Written as a negation so that a NaN width is turned away along with zero and negative ones.
  if (!(wPx > 0)) return 0;
  const std::string shown = fitText(f, text, points, wPx);
  const ImVec2 sz = textSize(f, shown, points);
  drawText(d, f, shown, points, x, y, col);
  if (shown.size() != text.size() &&
      ImGui::IsMouseHoveringRect(ImVec2(x, y), ImVec2(x + sz.x, y + sz.y)) &&
      ImGui::IsWindowHovered(ImGuiHoveredFlags_AllowWhenBlockedByActiveItem))
    ImGui::SetTooltip("%.*s", int(text.size()), text.data());
  // The width actually drawn, in pixels, dots included, so that a caller can place something after
  // the text.
  return sz.x;
}

void rectFill(ImDrawList* d, float x0, float y0, float x1, float y1, const ImVec4& col,
              float rounding) {
  d->AddRectFilled(ImVec2(x0, y0), ImVec2(x1, y1), u32(col), px(rounding));
}

// The path runs half a pixel inside the given edges, and the line stays 1 pixel wide at every
// scale; only the rounding is scaled.
void rectLine(ImDrawList* d, float x0, float y0, float x1, float y1, const ImVec4& col,
              float rounding) {
  d->AddRect(ImVec2(x0 + 0.5f, y0 + 0.5f), ImVec2(x1 - 0.5f, y1 - 0.5f), u32(col), px(rounding),
             ImDrawFlags_None, 1.0f);
}

// Tests the GUI's last item, so call it before another item is laid; painting in between does no
// harm. The ring lies 2 pixels outside the box, and its rounding grows by the same 2 to stay
// parallel. The GUI's own flag hides it while navigation highlights are off.
void focusRing(float x0, float y0, float x1, float y1, float rounding) {
  ImGuiContext& g = *GImGui;
  if (!ImGui::IsItemFocused() || g.NavDisableHighlight) return;
  dl()->AddRect(ImVec2(x0 - 2, y0 - 2), ImVec2(x1 + 2, y1 + 2), u32(colAccent), px(rounding) + 2,
                ImDrawFlags_None, 2.0f);
}

// The braces fill buttonLook in the order of its fields, so a field added in the middle shifts the
// values here and in secondaryButton.
bool primaryButton(const std::string& label, float w, float h) {
  return drawButton(
      label, w, h,
      {colAccent, colAccentHover, colAccentActive, std::nullopt, fontSemiBold, 13, kWhite, 7});
}

bool secondaryButton(const std::string& label, float w, float h) {
  return drawButton(
      label, w, h,
      {colRaised, colRaisedHover, colSelect, colLineHover, fontRegular, 12, colTextSoft, 7});
}

bool chip(const std::string& label, std::optional<ImVec4> dot) {
  std::string_view vis = visible(label);
  // The text has 12 points of room on each side. A dot adds 16: it spans 12 to 20, the text starts
  // at 28, and 12 remain on the right, which makes 40 beside the text. The offsets used for
  // drawing below have to agree with this sum.
  float w = textSize(fontRegular, vis, 12).x + px(24) + (dot ? px(16) : 0);
  hitState s = hit(label, w, px(32));
  ImDrawList* d = dl();
  const bool off = controlsDisabled();
  const ImVec4& fill = off         ? kDisabledFill
                       : s.held    ? colSelect
                       : s.hovered ? colRaisedHover
                                   : colRaised;
  rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, fill, 6);
  rectLine(d, s.min.x, s.min.y, s.max.x, s.max.y, off ? kDisabledOutline : colLineHover, 6);
  float cy = (s.min.y + s.max.y) / 2;
  if (dot) d->AddCircleFilled(ImVec2(s.min.x + px(16), cy), px(4), u32(*dot), 12);
  ImVec2 sz = textSize(fontRegular, vis, 12);
  drawText(d, fontRegular, vis, 12, s.min.x + px(dot ? 28 : 12), cy - sz.y / 2,
           off ? kDisabledText : colTextSoft);
  focusRing(s.min.x, s.min.y, s.max.x, s.max.y, 6);
  return s.clicked;
}

// Ten points lie on each side of the text, and a rounding of 12, half the height of 24, gives
// fully round ends.
bool pill(const std::string& label, const ImVec4& text, const ImVec4& fill) {
  std::string_view vis = visible(label);
  hitState s = hit(label, textSize(fontMedium, vis, 12).x + px(20), px(24));
  ImDrawList* d = dl();
  rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, fill, 12);
  // A thin white veil instead of a hover colour, since the fill is the caller's choice and has no
  // lighter partner.
  if (s.hovered) rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, ImVec4(1, 1, 1, 0.08f), 12);
  drawTextCentered(d, fontMedium, vis, 12, s.min.x, s.min.y, s.max.x, s.max.y, text);
  return s.clicked;
}

// The clickable area is just the measured text, without padding.
bool linkButton(const std::string& label) {
  std::string_view vis = visible(label);
  ImVec2 sz = textSize(fontRegular, vis, 12);
  hitState s = hit(label, sz.x, sz.y);
  const ImVec4 hover(169 / 255.0f, 215 / 255.0f, 1.0f, 1.0f);
  const ImVec4& col = controlsDisabled() ? kDisabledText : s.hovered ? hover : colLink;
  drawText(dl(), fontRegular, vis, 12, s.min.x, s.min.y, col);
  return s.clicked;
}

// The id is separate from the label, so the label can change without the GUI taking this for a new
// item. Being selected outranks being hovered in the look.
bool railButton(const std::string& id, Icon icon, const std::string& label, bool selected,
                bool compact) {
  // The 20 point icon is centred across the width, 18 + 20 + 18 = 56, and in the compact form also
  // down the height, 9 + 20 + 9 = 38. The tall form puts the label at 32, below the icon's end at
  // 28.
  hitState s = hit(id, px(56), px(compact ? 38 : 52));
  ImDrawList* d = dl();
  ImVec4 content = colMuted;
  if (selected) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colSelect, 8);
    content = colHighlight;
  } else if (s.hovered) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaised, 8);
    content = colText;
  }
  std::string_view vis = visible(label);
  if (compact) {
    if (icon) icon(d, u32(content), s.min.x + px(18), s.min.y + px(9), px(20));
    // The compact form has no room for the label, so it shows as a tooltip. The precision bounds
    // the print, because the view can end before the string does.
    if (s.hovered) ImGui::SetTooltip("%.*s", int(vis.size()), vis.data());
  } else {
    if (icon) icon(d, u32(content), s.min.x + px(18), s.min.y + px(8), px(20));
    ImVec2 sz = textSize(fontRegular, vis, 10);
    drawText(d, fontRegular, vis, 10, s.min.x + (s.max.x - s.min.x - sz.x) / 2, s.min.y + px(32),
             content);
  }
  focusRing(s.min.x, s.min.y, s.max.x, s.max.y, 8);
  return s.clicked;
}

bool iconButton(const std::string& id, Icon icon, const std::string& tooltip, float size) {
  hitState s = hit(id, px(size), px(size));
  ImDrawList* d = dl();
  ImVec4 content = controlsDisabled() ? kDisabledText : colMuted;
  if (s.held) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colSelect, 6);
  } else if (s.hovered) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaised, 6);
    content = colText;
  }
  // The icon keeps 16 points whatever the button's size: a button of 30 leaves 7 around it.
  float is = px(16);
  if (icon)
    icon(d, u32(content), s.min.x + (s.max.x - s.min.x - is) / 2,
         s.min.y + (s.max.y - s.min.y - is) / 2, is);
  if (!tooltip.empty() && s.hovered) ImGui::SetTooltip("%s", tooltip.c_str());
  focusRing(s.min.x, s.min.y, s.max.x, s.max.y, 6);
  return s.clicked;
}

bool tabButton(const std::string& label, bool selected, bool enabled, const std::string& badge) {
  std::string_view vis = visible(label);
  // Measured in the medium face even when the tab is drawn in the regular one, so that selecting a
  // tab does not change its width and move its neighbours.
  float labelW = textSize(fontMedium, vis, 13).x;
  float w = labelW + px(32);
  // The first 12 repeats the padding that badgeAt adds to its text, and the 6 is the gap before
  // the badge; change them together with the drawing.
  if (!badge.empty()) w += textSize(fontMedium, badge, 11).x + px(12) + px(6);
  if (!enabled) ImGui::BeginDisabled();
  hitState s = hit(label, w, px(32));
  if (!enabled) ImGui::EndDisabled();
  ImDrawList* d = dl();
  Font f = fontRegular;
  ImVec4 col = !enabled ? colFaint : s.hovered ? colText : colMuted;
  if (selected) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaisedHover, 6);
    f = fontMedium;
    col = kWhite;
  }
  float cy = (s.min.y + s.max.y) / 2;
  ImVec2 sz = textSize(f, vis, 13);
  drawText(d, f, vis, 13, s.min.x + px(16), cy - sz.y / 2, col);
  // The badge follows the text as drawn, so it shifts slightly with the face. Being 18 high in a
  // tab of 32, it sits 7 points down.
  if (!badge.empty())
    badgeAt(badge, s.min.x + px(16) + sz.x + px(6), s.min.y + px(32 - 18) / 2, colWarn, colWarnBg);
  focusRing(s.min.x, s.min.y, s.max.x, s.max.y, 6);
  return enabled && s.clicked;
}

// Finds the largest number of columns whose cells hold the widest label, measured in the medium
// face because the selected segment uses it. At scale 1, four labels with a widest cell of 60 in
// 200 pixels: four columns give (200 - 6 - 6) / 4 = 47, too narrow, and three give 63.3, so the
// answer is 3. It never goes below 1, even if that does not fit or there are no labels.
int segmentedColumns(const std::vector<std::string>& labels, float wPx) {
  const int n = int(labels.size());
  float widest = 0;
  for (const std::string& l : labels)
    widest = std::max(widest, textSize(fontMedium, visible(l), 12).x + px(16));
  int cols = std::max(n, 1);
  auto segW = [&](int c) { return (wPx - px(3) * 2 - float(c - 1) * px(2)) / float(c); };
  while (cols > 1 && segW(cols) < widest) cols--;
  return cols;
}

float segmentedHeight(const std::vector<std::string>& labels, float wPx, float h) {
  const size_t n = labels.size(), cols = size_t(segmentedColumns(labels, wPx));
  // Rounds up: 4 labels in 3 columns take (4 + 2) / 3 = 2 rows. No labels still count as one row,
  // which also keeps rows - 1 from wrapping around.
  const size_t rows = n ? (n + cols - 1) / cols : 1;
  // At scale 1 and h = 30, a row is 24 high, so one row totals 30 again and two rows total 24 + 2
  // + 24 + 6 = 56.
  const float p = px(3), g = px(2), rowH = px(h) - 2 * p;
  return float(rows) * rowH + float(rows - 1) * g + 2 * p;
}

// Lays one hit area per segment by moving the cursor by hand, then reserves the whole block as one
// item. A selected index outside the labels highlights nothing and is returned as it came unless a
// segment is clicked.
segResult segmented(const std::string& id, const std::vector<std::string>& labels, int selected,
                    const std::vector<bool>& disabled, float w, float h) {
  segResult r{selected, false};
  const float W = widthOr(w);
  const size_t n = labels.size();
  // Labels that would not fit side by side go on to more rows of the same
  // height.
  const size_t cols = size_t(segmentedColumns(labels, W));
  const float p = px(3), g = px(2), rowH = px(h) - 2 * p;
  const float H = segmentedHeight(labels, W, h);
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const ImVec2 local = ImGui::GetCursorPos();
  ImDrawList* d = dl();
  rectFill(d, o.x, o.y, o.x + W, o.y + H, colBg, 7);
  // Scopes the segment ids, so that two controls may use the same labels. Within one control the
  // labels have to differ.
  ImGui::PushID(id.c_str());
  const float iw = (W - 2 * p - float(cols - 1) * g) / float(cols);
  for (size_t i = 0; i < n; i++) {
    const size_t row = i / cols, column = i % cols;
    ImGui::SetCursorScreenPos(
        ImVec2(o.x + p + float(column) * (iw + g), o.y + p + float(row) * (rowH + g)));
    // The list may be shorter than the labels; segments beyond its end are enabled.
    bool off = i < disabled.size() && disabled[i];
    if (off) ImGui::BeginDisabled();
    hitState s = hit(labels[i], iw, rowH);
    if (off) ImGui::EndDisabled();
    bool isSel = int(i) == selected;
    Font f = fontRegular;
    ImVec4 col = off ? colFaint : s.hovered ? colText : colMuted;
    if (isSel) {
      rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaisedHover, 5);
      f = fontMedium;
      col = kWhite;
    }
    drawTextCentered(d, f, visible(labels[i]), 12, s.min.x, s.min.y, s.max.x, s.max.y, col);
    if (s.clicked && !off) {
      // Clicking the segment that is already selected does not count as a change.
      if (int(i) != selected) r.changed = true;
      r.index = int(i);
    }
  }
  ImGui::PopID();
  // Returns to where the control began, so that the Dummy covers the whole block and the layout
  // continues below it, not after the last segment.
  ImGui::SetCursorPos(local);
  ImGui::Dummy(ImVec2(std::max(1.0f, W), std::max(1.0f, H)));
  return r;
}

bool toggleRow(const std::string& label, bool& flag) {
  hitState s = hit(label, availW(), px(30));
  // Flipped before painting, so the switch shows its new state in the same frame.
  if (s.clicked) flag = !flag;
  ImDrawList* d = dl();
  float cy = (s.min.y + s.max.y) / 2;
  std::string_view vis = visible(label);
  ImVec2 sz = textSize(fontRegular, vis, 13);
  drawText(d, fontRegular, vis, 13, s.min.x, cy - sz.y / 2, s.hovered ? kWhite : colText);
  // The track is 34 by 20 points at the right end. The knob's centre lies 10 from the track's end
  // with a radius of 8, leaving a margin of 2. The whole row takes the click, but the focus ring
  // surrounds only the track.
  float x1 = s.max.x, x0 = x1 - px(34), y0 = cy - px(10), y1 = cy + px(10);
  rectFill(d, x0, y0, x1, y1, flag ? colAccent : colSwitchOff, 10);
  if (flag)
    d->AddCircleFilled(ImVec2(x1 - px(10), cy), px(8), u32(kWhite), 16);
  else
    d->AddCircleFilled(ImVec2(x0 + px(10), cy), px(8), u32(colMuted), 16);
  focusRing(x0, y0, x1, y1, 10);
  return s.clicked;
}

bool checkbox(const std::string& label, bool& flag) {
  ImGui::PushStyleColor(ImGuiCol_FrameBg, colSwitchOff);
  ImGui::PushStyleColor(ImGuiCol_FrameBgHovered, colLineHover);
  ImGui::PushStyleColor(ImGuiCol_FrameBgActive, colRaisedHover);
  ImGui::PushStyleColor(ImGuiCol_Border, colFaint);
  ImGui::PushStyleColor(ImGuiCol_CheckMark, colLink);
  const bool changed = ImGui::Checkbox(label.c_str(), &flag);
  // The count has to match the pushes above, or the GUI's colour stack goes out of balance.
  ImGui::PopStyleColor(5);
  return changed;
}

// Shows wrapped text until it is clicked, and from the next frame on puts an editor of the same
// size in its place until that loses focus. Width and height are in pixels here. The id is hashed
// with the GUI's id stack, so the field has to be drawn under the same stack in each frame to be
// recognised.
bool wrappedTextField(const char* id, std::string& text, float w, float h) {
  static ImGuiID editing = 0;  // the field being edited, one at a time
  if (w <= 0) w = std::max(1.0f, availW());
  const ImGuiID me = ImGui::GetID(id);
  if (editing == me) {
    // Focus is asked for only while nothing is active: this starts the editing without another
    // click, and then leaves the active editor alone.
    if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
    const bool changed = ImGui::InputTextMultiline(id, &text, ImVec2(w, h));
    if (ImGui::IsItemDeactivated()) editing = 0;
    return changed;
  }
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const ImGuiStyle& st = ImGui::GetStyle();
  hitState s = hit(id, w, h);
  ImDrawList* d = dl();
  // The style's rounding is scaled already and rectFill scales again, so the division cancels one
  // of the two: at scale 1.5, 9 / 1.5 = 6, which px turns back into 9.
  rectFill(d, o.x, o.y, o.x + w, o.y + h, s.hovered ? colRaised : colBg,
           st.FrameRounding / uiScale);
  rectLine(d, o.x, o.y, o.x + w, o.y + h, colLine, st.FrameRounding / uiScale);
  const ImVec2 pad = st.FramePadding;
  // Text longer than the box is cut one pixel inside the edge, so it does not paint over the
  // outline.
  d->PushClipRect(ImVec2(o.x + 1, o.y + 1), ImVec2(o.x + w - 1, o.y + h - 1), true);
  d->AddText(ImGui::GetFont(), ImGui::GetFontSize(), ImVec2(o.x + pad.x, o.y + pad.y), u32(colText),
             text.data(), text.data() + text.size(), w - 2 * pad.x);
  d->PopClipRect();
  // Has to come after hit, which has just set the hand cursor.
  if (s.hovered) ImGui::SetMouseCursor(ImGuiMouseCursor_TextInput);
  if (s.clicked) editing = me;
  return false;
}

// Room for the widest text, the padding, and two square buttons as high as a frame, each with its
// spacing. It measures in the current font, so call it with the font the field will use. The
// result is in pixels.
float stepFieldWidth(const char* widest) {
  const ImGuiStyle& st = ImGui::GetStyle();
  const float buttons = 2 * (ImGui::GetFrameHeight() + st.ItemInnerSpacing.x);
  return ImGui::CalcTextSize(widest).x + 2 * st.FramePadding.x + buttons + px(8);
}

void progressBar(float fraction, float w, float h, const std::string& text) {
  // NaN and both infinities show an empty bar; other values are clamped to 0..1.
  const float f = std::isfinite(fraction) ? std::clamp(fraction, 0.0f, 1.0f) : 0.0f;
  const ImVec2 o = ImGui::GetCursorScreenPos();
  ImDrawList* d = dl();
  const float r = std::min(h / 2, ImGui::GetStyle().FrameRounding);
  d->AddRectFilled(o, ImVec2(o.x + w, o.y + h), u32(colSwitchOff), r);
  // A started bar is at least as wide as its two rounded ends: at 1 % of 200 pixels with r = 6, it
  // is 12 wide instead of 2.
  if (f > 0) d->AddRectFilled(o, ImVec2(o.x + std::max(w * f, 2 * r), o.y + h), u32(colAccent), r);
  if (!text.empty()) {
    const ImVec2 ts = textSize(fontRegular, text, 12);
    drawText(d, fontRegular, text, 12, o.x + (w - ts.x) / 2, o.y + (h - ts.y) / 2, colText);
  }
  ImGui::Dummy(ImVec2(w, h));
}

// The share of the range below the value: 12.5 in 10..20 gives 0.25. An empty or reversed range,
// or a NaN, gives 0.
float sliderT(float value, float lo, float hi) {
  if (!(hi > lo)) return 0;
  float t = (value - lo) / (hi - lo);
  return std::isnan(t) ? 0 : std::clamp(t, 0.0f, 1.0f);
}

// The inverse of sliderT for a pointer position: with a track from x 100, 200 wide, and a range of
// 10..20, x = 150 gives t = 0.25 and so 12.5. Positions beyond the ends give the ends, and an
// unusable range or width gives lo.
float sliderValueAt(float mouseX, float x0, float width, float lo, float hi) {
  if (!(hi > lo) || !(width > 0)) return lo;
  float t = (mouseX - x0) / width;
  t = std::isnan(t) ? 0 : std::clamp(t, 0.0f, 1.0f);
  if (t >= 1) return hi;  // exactly hi at the end, whatever the rounding
  return lo + (hi - lo) * t;
}

// The caller formats valueText before the call, so during a drag the text is from before this
// frame's change, while the knob already stands at the new value.
sliderResult sliderRow(const std::string& id, const std::string& label,
                       const std::string& valueText, float& value, float lo, float hi) {
  sliderResult r;
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float A = availW();
  ImDrawList* d = dl();
  drawText(d, fontRegular, visible(label), 12, top.x, top.y, colMuted);
  ImVec2 vs = textSize(fontMono, valueText, 12);
  drawText(d, fontMono, valueText, 12, top.x + A - vs.x, top.y, colText);
  ImGui::SetCursorScreenPos(ImVec2(top.x, top.y + px(18)));
  hitState s = hit(id, A, px(20));
  float t;
  if (s.held) {
    // The value jumps to the pointer as soon as the track is pressed; the knob need not be
    // grabbed.
    float v = sliderValueAt(ImGui::GetIO().MousePos.x, s.min.x, A, lo, hi);
    if (v != value) {
      value = v;
      r.changed = true;
    }
    t = sliderT(value, lo, hi);
  } else {
    t = sliderT(value, lo, hi);
  }
  // True in the frame in which the drag ends. It asks about the last item, so no other item may be
  // laid between hit and this line.
  r.released = ImGui::IsItemDeactivated();
  float y = s.min.y + px(10);
  rectFill(d, s.min.x, y - px(2), s.min.x + A, y + px(2), colLine, 2);
  rectFill(d, s.min.x, y - px(2), s.min.x + t * A, y + px(2), colAccent, 2);
  ImVec2 knob(s.min.x + t * A, y);
  if (s.hovered || s.held) d->AddCircleFilled(knob, px(11), u32(colSelect), 20);
  d->AddCircleFilled(knob, px(8), u32(colText), 20);
  return r;
}

void statRow(const std::string& label, const std::string& value, const ImVec4& valueCol) {
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float A = availW();
  ImDrawList* d = dl();
  drawText(d, fontRegular, label, 12, top.x, top.y, colMuted);
  ImVec2 vs = textSize(fontMono, value, 12);
  drawText(d, fontMono, value, 12, top.x + A - vs.x, top.y, valueCol);
  // The texts are only painted and take no space, so the Dummy reserves the row. noteLastItem
  // comes after it because the Dummy is the item it is to refer to.
  ImGui::Dummy(ImVec2(std::max(1.0f, A), px(17)));
  noteLastItem("row: ", label);
}

void banner(int kind, const std::string& text) {
  ImVec4 fill = colRaised, col = colTextSoft;
  if (kind == 1) {
    fill = colWarnFill;
    col = colWarnText;
  } else if (kind == 2) {
    fill = colGoodFill;
    col = colGoodText;
  }
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float A = availW();
  // Kept at 1 or more, because the GUI takes a wrap width of 0 or less as no wrapping.
  const float wrap = std::max(1.0f, A - px(24));
  auto [fnt, sizePx] = fontAt(fontRegular, 12);
  // Measured with the same font, size and wrap width as the drawing below, so the box is as high
  // as the text plus 12 points above and below.
  ImVec2 sz = fnt->CalcTextSizeA(sizePx, FLT_MAX, wrap, text.c_str(), text.c_str() + text.size());
  float h = sz.y + px(24);
  ImDrawList* d = dl();
  rectFill(d, top.x, top.y, top.x + A, top.y + h, fill, 8);
  d->AddText(fnt, sizePx, ImVec2(top.x + px(12), top.y + px(12)), u32(col), text.c_str(),
             text.c_str() + text.size(), wrap);
  ImGui::Dummy(ImVec2(std::max(1.0f, A), h));
  noteLastItem("banner: ", text);
}

// Paints only and lays no item, so the caller has to reserve the space; the returned width in
// pixels helps with that.
float badgeAt(const std::string& text, float x, float y, const ImVec4& textCol,
              const ImVec4& fill) {
  float w = textSize(fontMedium, text, 11).x + px(12);
  ImDrawList* d = dl();
  rectFill(d, x, y, x + w, y + px(18), fill, 9);
  drawTextCentered(d, fontMedium, text, 11, x, y, x + w, y + px(18), textCol);
  return w;
}

void caption(const std::string& text) {
  std::string up = text;
  // Works byte by byte, and the cast is needed because toupper is undefined for negative values
  // other than EOF.
  for (char& c : up) c = char(std::toupper(static_cast<unsigned char>(c)));
  const ImVec2 top = ImGui::GetCursorScreenPos();
  drawText(dl(), fontMedium, up, 11, top.x, top.y, colDim);
  ImGui::Dummy(ImVec2(std::max(1.0f, availW()), px(14)));
  noteLastItem("caption: ", text);
}

void separator() {
  const ImVec2 top = ImGui::GetCursorScreenPos();
  const float A = availW();
  dl()->AddLine(ImVec2(top.x, top.y), ImVec2(top.x + A, top.y), u32(colLine), 1.0f);
  ImGui::Dummy(ImVec2(std::max(1.0f, A), 1.0f));
}

void hint(const std::string& text) {
  withFont(fontRegular, 12, [&] {
    ImGui::PushStyleColor(ImGuiCol_Text, colMuted);
    // 0 wraps at the right edge of the content region. The pops below undo both pushes before
    // withFont ends.
    ImGui::PushTextWrapPos(0.0f);
    ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
    noteLastItem("hint: ", text);
    ImGui::PopTextWrapPos();
    ImGui::PopStyleColor();
  });
}

void panelTitle(const std::string& text) {
  withFont(fontSemiBold, 15,
           [&] { ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size()); });
  noteLastItem("title: ", text);
}

void itemTooltip(const std::string& text) {
  // Refers to the item laid just before the call. The "%s" keeps percent signs in the text from
  // being read as formats.
  if (!text.empty() && ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text.c_str());
}

}  // namespace ui
