// The paint brush in the Prepare workspace: its input on the model canvas
// (strokes, bracket keys, the circle under the mouse), the circle drawing,
// the "Protect surfaces" block of the Rotate panel and the start keyword.
#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>
#include <glm/vec4.hpp>

#include "core/text.h"
#include "orient/orient.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/start.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/toolprefs.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// The brush settings at first use: the saved tool preferences when they
// hold a radius, else 3 mm, "Never", stopping at sharp edges.
void brushDefaults(App& app) {
  // A radius above 0 marks the settings as filled in, so later calls, such as protectRow's while
  // the panel is drawn, return here and keep the user's choices.
  brushState& b = paintOf(app).brush;
  if (b.radius > 0) return;
  // The fallback carries radius 0, so a result with radius 0 means that no usable brush was saved.
  const brushPrefs saved =
      savedBrush(decodeToolPrefs(app.prefs.Tools), {0, b.cls, b.fill, b.sharp});
  if (saved.radius > 0) {
    b.radius = saved.radius;
    b.cls = saved.cls;
    b.fill = saved.fill;
    b.sharp = saved.sharp;
    return;
  }
  b.radius = 3;
  b.cls = 3;
  b.sharp = true;
}

// The "paint" keyword: the surfaces facing up are protected, the brush is
// on, and the orientation search restarts with the painting preset, whose
// best result the model takes.
void paintUpFacing(App& app, meshDoc& d) {
  d.paint = upFacingPaint(d.full);
  d.paintGen++;
  paintOf(app).on = true;
  paintOf(app).erase = false;
  brushDefaults(app);
  // The painting preset is found by its position, so it has to remain the last entry of
  // orient::Presets.
  const size_t last = orient::Presets.size() - 1;
  d.preset = int(last);
  d.weights = orient::Presets[last].W;
  d.autoApply = true;
  d.syncProtect();  // the search scores against the painted areas
  search(app, d);
}

// The current orientation scored again against the new protect entries.
void rescore(meshDoc& d) {
  // The protect entries must be synced before setRot, which is given the unchanged name and
  // rotation, so the model is scored again without being turned.
  d.syncProtect();
  d.setRot(d.curName, d.cur.Rot());
}

// Finds the circle's size on screen by projecting two points: the picked one, and one a brush
// radius away at right angles to the view, so that the distance is not foreshortened. If either
// cannot be projected, curOn stays false as brushInput left it and no circle is drawn.
void placeCircle(App& app, meshDoc& d, const pickResult& p, uint8_t cls, float left, float top) {
  brushState& b = paintOf(app).brush;
  const meshView& v = viewOf(app, d);
  const glm::vec4 w4 = v.model * glm::vec4(p.point, 1.0f);
  const glm::vec3 world(w4.x, w4.y, w4.z);
  glm::vec3 look = v.target - v.camPos;
  // A zero vector cannot be normalized, so it is passed on as it is and brushSide returns its
  // fallback.
  if (glm::length(look) > 0) look = glm::normalize(look);
  const mesh::Vec s = brushSide({look.x, look.y, look.z});
  const screenPoint a = v.project(world);
  const screenPoint e = v.project(world + glm::vec3(s.X, s.Y, s.Z) * b.radius);
  if (!a.ok || !e.ok) return;
  b.cur = ImVec2(left + a.x, top + a.y);
  // Filling does not depend on the radius, so its circle is a fixed 6 px marker.
  b.curR = b.fill ? px(6) : std::hypot(e.x - a.x, e.y - a.y);
  b.curCol = cls == 0 ? colWarn : colPaint;
  b.curOn = true;
}

void protectSearch(App& app, meshDoc& d, float painted) {
  const size_t last = orient::Presets.size() - 1;
  const char* label = d.busy                  ? "Searching orientations...##protect"
                      : d.preset == int(last) ? "Search again, protecting painted areas##protect"
                                              : "Orient to protect painted areas##protect";
  // The area arrives in mm² and 100 mm² make 1 cm², so 250 is shown as 2.5 cm².
  statRow("Painted", core::Sprintf("%.1f cm²", double(painted) / 100), colPaint);
  // Read once, so that BeginDisabled and EndDisabled stay paired even if d.busy changes in
  // between.
  const bool busy = d.busy;
  if (busy) ImGui::BeginDisabled();
  const bool go = primaryButton(label, 0, 38);
  if (busy) ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s",
                      "Finds the orientation that keeps supports off the painted surfaces\n"
                      "(Never: none there; Tiny tips: only the smallest), then applies it.");
  }
  if (go && !busy) {
    // The preset, its weights and autoApply are all set before search starts, so that the run uses
    // them.
    d.preset = int(last);
    d.weights = orient::Presets[last].W;
    d.pushEdit();
    d.autoApply = true;
    search(app, d);
  }
  if (linkButton("Clear painting")) {
    // Recorded before the paint is wiped, so that undoing can bring it back. The orientation is
    // scored again at the end because nothing is protected any more.
    d.pushPaint();
    std::fill(d.paint.begin(), d.paint.end(), uint8_t(0));
    d.paintGen++;
    rescore(d);
  }
}

void brushControls(App& app, meshDoc& d) {
  brushState& b = paintOf(app).brush;
  bool& erase = paintOf(app).erase;
  segResult m = segmented("##pmode", {"Add paint", "Erase paint"}, erase ? 1 : 0, {}, 0, 32);
  if (m.changed) erase = m.index == 1;
  if (!erase) {
    const std::vector<std::string> names(kPaintClasses.begin(), kPaintClasses.end());
    // Classes run from 1 to 3 and the control's indices from 0 to 2: class 3 selects index 2,
    // "Never", and choosing index 0 stores class 1. Class 0 is not offered because it stands for
    // erasing.
    segResult c = segmented("##cls", names, std::clamp(int(b.cls), 1, 3) - 1, {}, 0, 30);
    if (c.changed) b.cls = uint8_t(c.index + 1);
  }
  segResult f = segmented("##bfill", {"Brush", "Fill smooth area"}, b.fill ? 1 : 0, {}, 0, 30);
  if (f.changed) b.fill = f.index == 1;
  if (!b.fill) {
    // The slider covers 0.5 to 30 mm; the bracket keys reach up to kBrushMaxMM.
    sliderRow("##brad", "Brush radius  [ ]", core::Sprintf("%.1f mm", double(b.radius)), b.radius,
              0.5f, 30);
    toggleRow("Stop at sharp edges", b.sharp);
  }
  hint(erase ? "Drag over painted areas to remove the paint. E or holding Shift switches back to "
               "painting; drag off the model to turn the view."
             : "Drag on the model to paint. E or holding Shift switches to erasing; drag off the "
               "model to turn the view.");
  if (!d.paintUndo.empty() && linkButton("Undo last stroke  (Ctrl+Z)")) d.undoPaint();
}

}  // namespace

// Steps by a factor instead of a fixed amount, so small and large brushes change at the same rate:
// 3 mm grows to 3.75 and shrinks back to 3. At the limits, 0.6 / 1.25 = 0.48 becomes 0.5 and 45 *
// 1.25 = 56.25 becomes 50.
float bracketRadius(float radius, int dir) {
  if (dir < 0) return std::max(radius / 1.25f, kBrushMinMM);
  if (dir > 0) return std::min(radius * 1.25f, kBrushMaxMM);
  return radius;
}

mesh::Vec brushSide(mesh::Vec v) {
  // At right angles to v, since v.X * v.Y - v.Y * v.X = 0; a view along (0, 1, 0) gives (1, 0, 0).
  // Looking straight up or down leaves a length near 0, which cannot be normalized, hence the
  // fixed fallback.
  const mesh::Vec s{v.Y, -v.X, 0};
  if (s.Len() < 0.0001f) return {1, 0, 0};
  return s.Normalize();
}

paintState& paintOf(App& app) { return roomPart<paintState>(workOf(app).paint); }
const paintState& paintOf(const App& app) { return roomPart<paintState>(workOf(app).paint); }

bool brushInput(App& app, meshDoc& d, bool hovered, float left, float top) {
  brushState& b = paintOf(app).brush;
  const ImGuiIO& io = ImGui::GetIO();
  // The bracket keys are ignored while a text field has the keyboard, so typing a bracket does not
  // resize the brush.
  if (hovered && !io.WantTextInput) {
    if (ImGui::IsKeyPressed(GLFW_KEY_LEFT_BRACKET, true)) {
      b.radius = bracketRadius(b.radius, -1);
    } else if (ImGui::IsKeyPressed(GLFW_KEY_RIGHT_BRACKET, true)) {
      b.radius = bracketRadius(b.radius, +1);
    }
  }
  // A running stroke goes on when the mouse leaves the canvas, so that the release of the button
  // is still noticed below and ends it.
  if (!hovered && !b.stroke) {
    b.curOn = false;
    return false;
  }
  const worldRay r = viewOf(app, d).ray(io.MousePos.x - left, io.MousePos.y - top);
  const pickResult p = viewOf(app, d).pickAt(d.full, r.origin, r.dir);
  const bool hit = p.tri >= 0;
  const bool clicked = hovered && ImGui::IsMouseClicked(ImGuiMouseButton_Left);
  // A stroke starts only with a click on the model; a drag begun beside it leaves the mouse to the
  // view. pushPaint runs once here and not for each dab, so one undo takes back the whole stroke.
  if (hovered && hit && clicked) {
    b.stroke = true;
    d.pushPaint();
  }
  // Scoring waits for the end of the stroke instead of running on every painted frame. As this
  // precedes the painting below, the frame of the release adds no paint.
  if (b.stroke && !ImGui::IsMouseDown(ImGuiMouseButton_Left)) {
    b.stroke = false;
    rescore(d);
  }
  // Shift erases while painting and paints while erasing.
  const uint8_t cls = io.KeyShift != paintOf(app).erase ? 0 : b.cls;
  // The brush paints on each frame while the button is held over the model; a fill acts only on
  // the frame of the click.
  if (b.stroke && hit && (!b.fill || clicked)) {
    d.paintAt(b, p.tri, cls, {p.point.x, p.point.y, p.point.z});
  }
  b.curOn = false;
  if (hovered && hit) {
    ImGui::SetMouseCursor(ImGuiMouseCursor_None);
    placeCircle(app, d, p, cls, left, top);
  }
  // A running stroke keeps the mouse even off the model, so the view does not turn in the middle
  // of it.
  return b.stroke || (hovered && hit);
}

void drawBrush(App& app) {
  const brushState& b = paintOf(app).brush;
  // Uses the circle that brushInput stored, so brushInput has to run earlier in the frame.
  if (!b.curOn) return;
  dl()->AddCircle(b.cur, b.curR, u32(b.curCol), 32, px(2));
}

void protectRow(App& app, meshDoc& d) {
  caption("Protect surfaces");
  brushDefaults(app);
  const bool on = paintOf(app).on;
  if (secondaryButton(on ? "Done painting##paint" : "Paint areas to protect", 0, 36)) {
    paintOf(app).on = !on;
    // Laying a face flat is switched off whether painting is being turned on or off.
    viewStateOf(app).layFlat.of(app) = false;
  }
  const auto [count, area] = d.painted();
  // Shown whenever something is painted, even with the brush off, so the search can still be
  // started after "Done painting".
  if (count > 0) protectSearch(app, d, float(area));
  // Reads the state again instead of using on, so the controls appear or vanish in the same frame
  // as the click.
  if (!paintOf(app).on) return;
  brushControls(app, d);
}

bool paintKeyword(App& app, const std::string& w) {
  if (w == "paint" && workOf(app).mdoc) {
    paintUpFacing(app, *workOf(app).mdoc);
    return true;
  }
  if (w == "erase") {
    // The shell has already switched the brush on in erase mode.
    brushDefaults(app);
    return true;
  }
  return false;
}

}  // namespace ui
