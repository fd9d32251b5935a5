// The widget kit: the custom-drawn controls that the shell, the dialogs, the
// viewer and the preparation workspace call every frame. Each control places
// an invisible hit area at the GUI cursor, reads its hover, hold and click
// state and paints itself on the current window's draw list in the palette
// colours and font slots. Immediate-mode: the caller owns every value.
//
// Sizes are design points (× uiScale), text sizes points; line widths of 1
// and 2 pixels are not scaled. A label may end in "##" and an identity
// suffix: the whole text is the identity, only the part before "##" shows.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/kit/fonts.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"

namespace ui {

struct hitState {
  bool hovered = false, held = false, clicked = false;
  ImVec2 min, max;  // the hit rectangle in screen pixels
};

// Primitives.
hitState hit(const std::string& id, float wPx, float hPx);
ImDrawList* dl();
ImFont* font(Font f);
uint32_t u32(const ImVec4& c);
float availW();
std::string_view visible(std::string_view label);
void drawText(ImDrawList* d, Font f, std::string_view text, float points, float x, float y,
              const ImVec4& col);
void drawTextCentered(ImDrawList* d, Font f, std::string_view text, float points, float x0,
                      float y0, float x1, float y1, const ImVec4& col);
// The text when it is at most wPx wide, else as much of its start as fits
// with "…" after it (cut between characters).
std::string fitText(Font f, std::string_view text, float points, float wPx);
// Draws text shortened by fitText to at most wPx; when it was shortened and
// the pointer rests on it, a tooltip shows the whole text. Returns the width
// drawn in pixels.
float drawTextFit(ImDrawList* d, Font f, std::string_view text, float points, float x, float y,
                  float wPx, const ImVec4& col);
void rectFill(ImDrawList* d, float x0, float y0, float x1, float y1, const ImVec4& col,
              float rounding);
void rectLine(ImDrawList* d, float x0, float y0, float x1, float y1, const ImVec4& col,
              float rounding);
void focusRing(float x0, float y0, float x1, float y1, float rounding);

// The one look of a disabled control, drawn by every control of the kit
// inside the GUI's disabled block (ImGui::BeginDisabled): a flat resting
// fill without accent, hover or held states, a quiet outline and faint text.
inline const ImVec4& kDisabledFill = colRaised;
inline const ImVec4& kDisabledOutline = colLine;
inline const ImVec4& kDisabledText = colFaint;
// The GUI's disabled block is open: controls drawn now are disabled.
bool controlsDisabled();

// Controls; each returns its result in the frame of the interaction.
bool primaryButton(const std::string& label, float w, float h);
bool secondaryButton(const std::string& label, float w, float h);
bool chip(const std::string& label, std::optional<ImVec4> dot = std::nullopt);
bool pill(const std::string& label, const ImVec4& text, const ImVec4& fill);
bool linkButton(const std::string& label);
// A rail button 56 × 52 with the icon over its label; compact: 56 × 38 with
// the icon alone and the label in a tooltip.
bool railButton(const std::string& id, Icon icon, const std::string& label, bool selected,
                bool compact = false);
bool iconButton(const std::string& id, Icon icon, const std::string& tooltip, float size);

// Clicked and enabled: a disabled tab never reports a click.
bool tabButton(const std::string& label, bool selected, bool enabled,
               const std::string& badge = "");

struct segResult {
  int index = -1;  // the selection after this frame
  bool changed = false;
};
// Segments side by side, w points wide (w <= 0: the width available) and h
// tall; where the labels do not fit in one row they take more rows, each h
// tall less the outer padding, so that no label is cut.
segResult segmented(const std::string& id, const std::vector<std::string>& labels, int selected,
                    const std::vector<bool>& disabled, float w, float h);
// How many segments of the labels fit in one row of wPx pixels (at least 1),
// and the height in pixels of the control wPx wide with rows h points tall.
int segmentedColumns(const std::vector<std::string>& labels, float wPx);
float segmentedHeight(const std::vector<std::string>& labels, float wPx, float h);

bool toggleRow(const std::string& label, bool& flag);
// The GUI's check box in colours that read on panels and dialogs: a box in
// the switch-off fill with a visible outline and a bright mark.
bool checkbox(const std::string& label, bool& flag);
// The width for a number field with step buttons that shows `widest` (its
// longest expected value text) uncut in the current font.
float stepFieldWidth(const char* widest);
// A multi-line text field w × h pixels (w ≤ 0: the width available) whose
// text wraps at the field's width while it is not being edited; a click
// edits it in the GUI's own multi-line field. True when the text changed.
bool wrappedTextField(const char* id, std::string& text, float w, float h);
// A progress bar w × h pixels at the cursor: a track in the switch-off fill
// (visible on the canvas and on panels) and the done part in the accent; an
// optional text centred over it.
void progressBar(float fraction, float w, float h, const std::string& text = "");

struct sliderResult {
  bool changed = false, released = false;
};
sliderResult sliderRow(const std::string& id, const std::string& label,
                       const std::string& valueText, float& value, float lo, float hi);

// The slider's value for a mouse position, and its knob position for a
// value: both clamp t to 0..1 (equal bounds give lo and t = 0).
float sliderValueAt(float mouseX, float x0, float width, float lo, float hi);
float sliderT(float value, float lo, float hi);

// Text and layout.
void statRow(const std::string& label, const std::string& value, const ImVec4& valueCol);
void banner(int kind, const std::string& text);
float badgeAt(const std::string& text, float x, float y, const ImVec4& textCol, const ImVec4& fill);
void caption(const std::string& text);
void separator();
void hint(const std::string& text);
void panelTitle(const std::string& text);

// A tooltip on the last item while it is hovered.
void itemTooltip(const std::string& text);

}  // namespace ui
