// The support sizes dialog and the support diagram.
#include "ui/workspace/supports/supportsizes.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "support/support.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/shell.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/supports/state.h"

namespace ui {
namespace {

const ImVec4 kModel = hex(0x2C4A66);
const ImVec4 kPart = hex(0x6B7480);

const char* presetName(const prepState& st) {
  // The clamp keeps the index inside the three sizes. The pointer refers to the table's own
  // string, so it stays usable after the return.
  return support::Sizes[size_t(std::clamp(st.minSize, 0, 2))].Name.c_str();
}

std::string mmText(float v) { return core::Sprintf("%.2f %s", double(v), "mm"); }

// A size slider: rounds a changed value to its step and marks the sizes
// custom; notes the row under the mouse.
void sizeRow(int row, const char* id, const char* label, float& value, float lo, float hi,
             float step, prepState& st, int& hovered) {
  // Read before and after the slider is drawn, so the row's height is whatever the slider took up.
  const float top = ImGui::GetCursorScreenPos().y;
  if (sliderRow(id, label, mmText(value), value, lo, hi).changed) {
    // Rounds only on a change: a value that came in between two steps stays as it is until the
    // user moves it.
    value = roundToStep(value, step);
    st.custom = true;
  }
  const float bottom = ImGui::GetCursorScreenPos().y;
  const float my = ImGui::GetIO().MousePos.y;
  // The lower bound is excluded, so two rows that touch cannot both claim the mouse. Without a
  // hit, hovered keeps its value.
  if (ImGui::IsWindowHovered() && my >= top && my < bottom) hovered = row;
}

void rows(App& app, meshDoc& d, int& hovered) {
  prepState& st = d.pp;
  caption("Base");
  // Pads or raft can be chosen only for a lifted model; at lift 0 the choice stays stored but is
  // not offered.
  if (d.opt.LiftMM > 0) {
    const segResult r = segmented("##advbase", {"Pads", "Raft"}, int(st.base), {}, 0, 30);
    if (r.changed) st.base = r.index == 1 ? support::BaseRaft : support::BasePads;
  } else {
    hint("Lift is 0: the model prints on the plate, no base.");
  }
  caption("Standard support");
  sizeRow(rowTip, "##atip", "Contact tip diameter", st.std.TipD, 0.2f, 1.2f, 0.05f, st, hovered);
  sizeRow(rowCone, "##alen", "Contact cone length", st.std.TipLen, 1, 4, 0.1f, st, hovered);
  sizeRow(rowColumn, "##ashaft", "Column diameter", st.std.ShaftD, 0.6f, 2.5f, 0.05f, st, hovered);
  // Has to follow the column slider, so that the foot is worked out from the diameter set in this
  // frame.
  raiseFoot(st.std);
  caption("Base size");
  // A raft has no pad diameter, so the row is left out and rowPad cannot be reported as hovered.
  if (st.base == support::BasePads)
    sizeRow(rowPad, "##apad", "Pad diameter", st.padD, 4, 16, 0.5f, st, hovered);
  sizeRow(rowThickness, "##athick", "Thickness", st.raft, 0.4f, 3, 0.1f, st, hovered);
  const std::string next = nextSizeHint(st.minSize);
  if (!next.empty()) hint(next);
  caption("Keeping clear of the model");
  // Clearance and reach bypass sizeRow: they neither mark the sizes custom nor light a part of the
  // diagram. That is why resetEnabled compares these two with the defaults itself.
  if (sliderRow("##aclear", "Clearance", core::Sprintf("%.1f mm", double(st.clearMM)), st.clearMM,
                0.3f, 3)
          .changed)
    st.clearMM = roundToStep(st.clearMM, 0.1f);
  // Called after the rounding, so the text shows the value that was stored.
  hint(clearanceHint(st.clearMM));
  if (sliderRow("##aarm", "Bent support reach", reachText(st.armMM), st.armMM, 0, 20).changed)
    st.armMM = roundToStep(st.armMM, 0.5f);
  hint(
      "Where the way straight down is blocked or too close, a support may bend out on a 45\xC2\xB0 "
      "arm this far, then come down clear of the model. 0: never bent.");
  (void)app;
}

void body(App& app, meshDoc& d, float x, float y, float w, float h) {
  const float s = uiScale;
  rectFill(dl(), x, y, x + w, y + h, colPanel, 0);
  const float m = 20 * s, mx = x + w / 2;
  rectFill(dl(), x + m, y + m, mx, y + h - m, colRaised, 8);
  // The diagram is drawn before the rows, so it uses the highlight found in the previous frame.
  supportDiagram(d.pp, true, supportsOf(app).highlight, x + m + 8 * s, y + m + 8 * s, mx - 4 * s,
                 y + h - m - 8 * s);
  // Starts at none in each frame, so the highlight goes out when the mouse leaves the rows.
  int hovered = rowNone;
  scrollRegion(
      "##sa", [&] { rows(app, d, hovered); }, mx + 8 * s, y + 1, w - w / 2 - 8 * s, h - 1, colPanel,
      16 * s, 20 * s);
  // Must come after the scroll region, whose rows fill in hovered.
  supportsOf(app).highlight = hovered;
}

// A label of the diagram's right-hand column at height y.
void sideLabel(ImDrawList* dr, const std::string& text, bool lit, float R, float y) {
  const float s = uiScale;
  const ImVec4 col = lit ? colHighlight : colMuted;
  dr->AddLine(ImVec2(R + 2 * s, y), ImVec2(R + 6 * s, y), u32(col), 1.0f);
  drawText(dr, fontMono, text, 12, R + 8 * s, y - 8 * s, col);
}

}  // namespace

// Rounds to the nearest multiple of step. A step that is not positive, or a value that is not
// finite, gives the value back unchanged.
float roundToStep(float v, float step) {
  if (!(step > 0) || !std::isfinite(v)) return v;
  // Steps that divide a millimetre count in whole parts of it, so that a
  // half step such as 1.25 for 0.1 is met exactly.
  double per = 1 / double(step);
  // As a float, 0.1 is slightly too large and gives 9.99999985 parts. 1.25 would then count as
  // 12.4999998 and drop to 1.2; with exactly 10 parts it is 12.5 and rounds to 1.3. A step such as
  // 0.4 keeps its 2.5 parts.
  if (std::abs(per - std::round(per)) < 1e-4) per = std::round(per);
  return float(std::round(double(v) * per) / per);
}

// The choice of pads or raft does not count, since a reset leaves it alone.
bool resetEnabled(const prepState& st) {
  const support::Options def = support::DefaultSupport();
  return st.custom || st.clearMM != def.ClearMM || st.armMM != def.ArmMM;
}

void resetSizes(prepState& st) {
  const support::Options def = support::DefaultSupport();
  // Held across applyPreset and put back, so the reset keeps pads or raft whatever the preset
  // brings along.
  const support::Base base = st.base;
  st.applyPreset(st.minSize);
  st.base = base;
  st.clearMM = def.ClearMM;
  st.armMM = def.ArmMM;
}

std::string nextSizeHint(int minSize) {
  // The last size, index 2, has no next one; this check also keeps minSize + 1 inside the table.
  if (minSize < 0 || minSize > 1) return "";
  return core::Sprintf(
      "Supports that hold more, or stand taller than 25 mm, use the next size up (%s values).",
      support::Sizes[size_t(minSize + 1)].Name.c_str());
}

std::string clearanceHint(float clearMM) {
  // The second gap is 0.5 mm at most and never wider than the first: a clearance of 1.0 names 0.5,
  // one of 0.3 names 0.3.
  return core::Sprintf(
      "Gap kept between a support and the model where it does not touch it; closer, the two "
      "print as one. A support with no way down at this gap tries %.1f mm before it is left out.",
      double(std::min(clearMM, 0.5f)));
}

std::string reachText(float armMM) {
  // The negated test sends NaN the same way as 0 and negative values.
  if (!(armMM > 0)) return "never";
  return core::Sprintf("%.1f mm", double(armMM));
}

// Works out positions only and draws nothing. Widths follow the real sizes through k, while
// heights are shares of the available height, so the picture is not to scale vertically.
diagramLayout layoutDiagram(const prepState& st, bool labels, float scale, float x0, float y0,
                            float x1, float y1) {
  const float s = scale;
  diagramLayout g;
  g.L = labels ? 100 * s : 0;
  g.R = x1 - g.L;
  g.H = y1 - y0;
  // A raft has no width of its own here, so 14 mm stands in for it when the scale is chosen.
  const float P = st.base == support::BaseRaft ? 14 : st.padD;
  // Pixels per mm, so that the base fits the width. With scale 1, no labels, 200 px and a 10 mm
  // pad, this is 184 / 10 = 18.4. The floor of 6 mm and the cap of 22 stop small pads from blowing
  // up the drawing.
  g.k = std::min(22 * s, (x1 - x0 - g.L - 16 * s) / std::max(P, 6.0f));
  g.cx = x0 + (x1 - x0 - g.L) / 2;
  g.yT = y0 + 0.2f * g.H;
  // A 2 mm cone takes 12 % of the height. The clamp stops the stretching below 1.2 mm and above
  // 3.2 mm, which leaves room for the column.
  g.yC = g.yT + 0.12f * g.H * std::clamp(st.std.TipLen / 2, 0.6f, 1.6f);
  g.yP = y1 - 10 * s;
  // 7 % of the height for each mm: at 200 px, a base 1 mm thick is drawn 14 px high.
  g.t = std::clamp(st.raft, 0.4f, 3.0f) * g.H * 0.07f;
  g.yB = g.yP - g.t;
  g.yF = g.yB - 0.07f * g.H;
  // Half widths with a minimum in pixels, so thin tips and columns stay visible; the foot is kept
  // at least 2 px wider than the column on either side.
  g.a = std::max(st.std.TipD * g.k / 2, 1.0f);
  g.b = std::max(st.std.ShaftD * g.k / 2, 1.5f);
  g.f = std::max(st.std.BaseD * g.k / 2, 2 + g.b);
  g.p = g.k * P / 2;
  return g;
}

void supportDiagram(const prepState& st, bool labels, int hl, float x0, float y0, float x1,
                    float y1) {
  const float s = uiScale;
  const diagramLayout g = layoutDiagram(st, labels, s, x0, y0, x1, y1);
  ImDrawList* dr = dl();
  auto fill = [&](bool lit) { return u32(lit ? colAccent : kPart); };
  const float cx = g.cx;

  // The model the support holds.
  rectFill(dr, x0 + 8 * s, y0 + 4 * s, g.R - 8 * s, g.yT, kModel, 6);
  if (labels) drawText(dr, fontRegular, "model", 12, x0 + 16 * s, y0 + 10 * s, colMuted);

  // Contact cone and tip.
  dr->AddQuadFilled(ImVec2(cx - g.a, g.yT), ImVec2(cx + g.a, g.yT), ImVec2(cx + g.b, g.yC),
                    ImVec2(cx - g.b, g.yC), fill(hl == rowCone));
  // The tip is a contact area without height, so it is lit by a thick line across the cone's top
  // instead of a fill.
  if (hl == rowTip)
    dr->AddLine(ImVec2(cx - g.a - 3 * s, g.yT + 1), ImVec2(cx + g.a + 3 * s, g.yT + 1),
                u32(colAccentHover), 3 * s);

  // Column and foot.
  dr->AddRectFilled(ImVec2(cx - g.b, g.yC), ImVec2(cx + g.b, g.yF), fill(hl == rowColumn));
  dr->AddQuadFilled(ImVec2(cx - g.b, g.yF), ImVec2(cx + g.b, g.yF), ImVec2(cx + g.f, g.yB),
                    ImVec2(cx - g.f, g.yB), fill(hl == rowColumn));

  // The base.
  const bool baseLit = hl == rowPad || hl == rowThickness;
  // The left end of the base's underside, set by both branches and used to place the 45° label.
  float lowLeft = 0;
  if (st.base == support::BaseRaft) {
    lowLeft = x0 + 8 * s + g.t;
    // The underside is drawn in by g.t on both sides, the same as the base's height, which makes
    // the slopes exactly 45°.
    dr->AddQuadFilled(ImVec2(x0 + 8 * s, g.yB), ImVec2(g.R - 8 * s, g.yB),
                      ImVec2(g.R - 8 * s - g.t, g.yP), ImVec2(lowLeft, g.yP), fill(baseLit));
  } else {
    lowLeft = cx - g.p + g.t;
    dr->AddQuadFilled(ImVec2(cx - g.p, g.yB), ImVec2(cx + g.p, g.yB), ImVec2(cx + g.p - g.t, g.yP),
                      ImVec2(lowLeft, g.yP), fill(baseLit));
    if (labels) {
      const ImVec4 col = hl == rowPad ? colHighlight : colDim;
      const float y = g.yB - 6 * s;
      dr->AddLine(ImVec2(cx - g.p, y), ImVec2(cx + g.p, y), u32(col), 1.0f);
      // End ticks that make the line read as a dimension of the pad's full width.
      for (float ex : {cx - g.p, cx + g.p})
        dr->AddLine(ImVec2(ex, y - 3 * s), ImVec2(ex, y + 3 * s), u32(col), 1.0f);
      const std::string text = core::Sprintf("pad %.1f mm", double(st.padD));
      const float th = textSize(fontMono, text, 12).y;
      drawText(dr, fontMono, text, 12, cx - g.p + 4 * s, y - th - s, col);
    }
  }

  if (labels) {
    sideLabel(dr, core::Sprintf("tip %.2f", double(st.std.TipD)), hl == rowTip, g.R, g.yT + 2 * s);
    sideLabel(dr, core::Sprintf("cone %.1f", double(st.std.TipLen)), hl == rowCone, g.R,
              (g.yC + g.yT) / 2 + 10 * s);
    sideLabel(dr, core::Sprintf("column %.2f", double(st.std.ShaftD)), hl == rowColumn, g.R,
              (g.yC + g.yB) / 2);
    sideLabel(dr, core::Sprintf("%.1f mm", double(st.raft)), hl == rowThickness, g.R,
              (g.yB + g.yP) / 2);
    drawText(dr, fontRegular, "45\xC2\xB0", 10, lowLeft - 30 * s, g.yP - 16 * s, colDim);
  }

  // The plate.
  dr->AddLine(ImVec2(x0, g.yP + 1), ImVec2(g.R, g.yP + 1), u32(colDim), 2 * s);
  if (labels) drawText(dr, fontRegular, "plate", 10, x0 + 8 * s, g.yP + 2 * s, colDim);
}

bool supportAdvModal(App& app, float x, float y, float w, float h) {
  // The sizes belong to a model: without one the dialog says where they are.
  if (!workOf(app).mdoc)
    return scrollModal(
        "Support sizes", "The standard support and what it stands on.", "##supadvnone",
        [] {
          hint(
              "Support sizes belong to a model on the plate. Open an STL or a project, then "
              "set them here or in Supports > Advanced...");
        },
        x, y, w, h);
  // Both callbacks below work on this document directly, so a slider or the reset changes the
  // model's settings at once; there is no copy to apply or cancel.
  meshDoc& d = *workOf(app).mdoc;
  prepState& st = d.pp;
  const std::string subtitle =
      "Preset " + st.presetLabel() + ": the standard support and what it stands on.";
  return modalFrame(
      "Support sizes", subtitle,
      [&](float bx, float by, float bw, float bh) { body(app, d, bx, by, bw, bh); },
      [&](float right, float cy) {
        // Button 0 is the reset, greyed out while nothing differs from the defaults; button 1
        // closes the dialog and changes no sizes.
        const int b =
            footerButtons({std::string("Reset to ") + presetName(st) + "##sar", "Done##sad"}, 1,
                          {!resetEnabled(st), false}, right, cy);
        if (b == 0) resetSizes(st);
        if (b == 1) closeModal(app);
      },
      x, y, w, h);
}

}  // namespace ui
