// The Prepare workspace: rail, tool panel dispatch and the Move & scale and
// Rotate panels.
#include "ui/workspace/workspace.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "prep/prep.h"
#include "ui/kit/figures.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/shell.h"
#include "ui/viewer/viewport.h"
#include "ui/workspace/holes/holes.h"
#include "ui/workspace/hollow/hollowpanel.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/euler.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/transform.h"
#include "ui/workspace/modelstats.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/suggestions/suggestions.h"
#include "ui/workspace/supports/supportspanel.h"
#include "ui/workspace/view/gizmo.h"
#include "ui/workspace/view/meshview.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// A width in pixels as the design points the widget kit takes.
float pts(float pixels) { return std::max(1.0f, pixels) / uiScale; }

// One slot of the rail. rail() tests the label first and moves on when it is empty, so the tool
// and icon of a separator are not read.
struct railEntry {
  const char* label;  // empty: the separator
  prepTool tool;
  Icon icon;
};
// Drawn top to bottom in this order. Each label is also the tail of its button's id
// ("##toolMove"), so two buttons must not share one.
const railEntry kRail[] = {
    {"Move", prepTool::move, icMove},    {"Rotate", prepTool::rotate, icRotate},
    {"", prepTool::move, nullptr},       {"Hollow", prepTool::hollow, icHollow},
    {"Holes", prepTool::holes, icHoles}, {"Supports", prepTool::supports, icSupports}};

// Draws the tool buttons and stores a click in workOf(app).tool. prepareWorkspace calls this
// before toolPanel, so the panel of a newly clicked tool shows in the same frame.
void rail(App& app, float x, float y, float h) {
  region(
      "##rail",
      [&] {
        edge(ImVec2(x + px(68) - 0.5f, y), ImVec2(x + px(68) - 0.5f, y + h));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(0, px(4)));
        for (const railEntry& e : kRail) {
          if (!*e.label) {
            ImVec2 c = ImGui::GetCursorScreenPos();
            // The draw list paints the line without moving the layout cursor; the Dummy below
            // takes up the separator's height, or the next button would be drawn over the line.
            dl()->AddLine(ImVec2(c.x + px(10), c.y + px(4)), ImVec2(c.x + px(46), c.y + px(4)),
                          u32(colLine));
            ImGui::Dummy(ImVec2(px(56), px(9)));
            continue;
          }
          if (railButton(std::string("##tool") + e.label, e.icon, e.label,
                         workOf(app).tool == e.tool)) {
            workOf(app).tool = e.tool;
          }
        }
        ImGui::PopStyleVar();
      },
      x, y, px(68), h, colRail, px(6), px(10));
}

}  // namespace

// Splits the rectangle from left to right into the rail (68 design pixels), the tool panel (300)
// and the viewport (the rest). At scale 1 and a width of 1000 the viewport starts at 368 and is
// 632 wide. Without a selected model nothing is drawn, and toolPanel relies on that because it
// dereferences the document unchecked.
void prepareWorkspace(App& app, float x, float y, float w, float h) {
  if (!workOf(app).mdoc) return;
  rail(app, x, y, h);
  scrollRegion(
      "##panel",
      [&] {
        edge(ImVec2(x + px(368) - 0.5f, y), ImVec2(x + px(368) - 0.5f, y + h));
        ImGui::PushStyleVar(ImGuiStyleVar_ItemSpacing, ImVec2(px(8), px(14)));
        toolPanel(app);
        ImGui::PopStyleVar();
      },
      x + px(68), y, px(300), h, colPanel, px(18), px(16));
  // In a window narrower than rail and panel the difference is negative, so the viewport's width
  // stops at 1.
  viewport(app, "prep", x + px(368), y, std::max(1.0f, w - px(368)), h);
}

void toolPanel(App& app) {
  std::shared_ptr<meshDoc> keep = workOf(app).mdoc;  // a panel may replace the selection
  meshDoc& doc = *keep;
  // Runs before any panel is drawn. The result is null when the chosen printer has no preparation;
  // Move and Rotate work without it, while the other three tools show only a notice.
  const prep::Printer* printer = prepSync(app, doc);
  const prepTool tool = workOf(app).tool;
  if (tool == prepTool::move) {
    movePanel(app, doc);
  } else if (tool == prepTool::rotate) {
    rotatePanel(app, doc);
  } else {
    const char* title = tool == prepTool::supports ? "Supports"
                        : tool == prepTool::hollow ? "Hollow"
                                                   : "Holes";
    if (printer == nullptr) {
      panelTitle(title);
      banner(1, "Supports, hollowing and slicing are available for the " +
                    prep::Printers().front().Name +
                    ". Pick it in the printer menu in the top bar.");
      // Leaves before prepFooter, so the notice stands alone in the panel.
      return;
    }
    // Read once: a button in the panel may start a run and change doc.pp.busy, and BeginDisabled
    // and EndDisabled must still pair up.
    const bool busy = doc.pp.busy;
    if (busy) ImGui::BeginDisabled();
    if (tool == prepTool::supports) {
      supportsPanel(app, doc);
    } else if (tool == prepTool::hollow) {
      hollowPanel(app, doc);
    } else {
      holesPanel(app, doc);
    }
    if (busy) ImGui::EndDisabled();
  }
  prepFooter(app, doc);
}

// The label is painted on the draw list and a Dummy of the same width holds its place, with the
// field on the same line. The result is true while the user is still typing. Callers that want the
// finished entry ask IsItemDeactivatedAfterEdit right afterwards, so the field has to stay the
// last item submitted here. The id comes from the label, so a panel that shows "X" twice needs a
// PushID around one of them.
bool axisInput(const std::string& label, float* value, const char* format, const ImVec4& colour,
               float width) {
  ImGui::AlignTextToFramePadding();
  ImVec2 at = ImGui::GetCursorScreenPos();
  ImVec2 sz = textSize(fontSemiBold, label, 13);
  drawText(dl(), fontSemiBold, label, 13, at.x, at.y + ImGui::GetStyle().FramePadding.y, colour);
  ImGui::Dummy(ImVec2(sz.x, ImGui::GetFrameHeight()));
  ImGui::SameLine(0, px(8));
  ImGui::SetNextItemWidth(std::max(1.0f, width));
  bool changed = false;
  withFont(fontMono, 13,
           [&] { changed = ImGui::InputFloat(("##" + label).c_str(), value, 0, 0, format); });
  return changed;
}

// Works on each axis alone and reports the larger of the two overhangs, not their sum. A box from
// -5 to 61 on a 60 mm side is 5 past the low edge and 1 past the high one, which gives 5.
std::array<float, 2> pastPlate(const std::array<glm::vec3, 2>& box, double plateW, double plateH) {
  auto past = [](float lo, float hi, double size) {
    const float over = std::max(-lo, hi - float(size));
    return over > 0.005f ? over : 0.0f;  // a box touching the edge is on the plate
  };
  return {past(box[0].x, box[1].x, plateW), past(box[0].y, box[1].y, plateH)};
}

std::string heightWithLiftText(const meshDoc& d) { return fmtMM(printHeightMM(d)); }

// Takes the result of pastPlate, where 0 means on the plate, and joins the axes with "and" only
// when both are past.
std::string pastPlateText(const std::array<float, 2>& past) {
  if (past[0] <= 0 && past[1] <= 0) return "";
  std::string where;
  if (past[0] > 0) where = core::Sprintf("%.1f mm in X", double(past[0]));
  if (past[1] > 0)
    where += (where.empty() ? "" : " and ") + core::Sprintf("%.1f mm in Y", double(past[1]));
  return "Past the plate edge by " + where +
         ": nothing cures there, so supports and slicing are refused.";
}

// The reason comes from orient::WhyNotAlone; an empty reason means the orientation stands by
// itself, and rotatePanel then shows the good verdict.
std::string noSupportsNote(const orient::Metrics& m) {
  const std::string why = orient::WhyNotAlone(m);
  if (why.empty()) return "";
  return "Cannot print without supports: " + why + ". Add supports, or turn it onto a flat face.";
}

// A position field, drawn in the warning colours while the model reaches
// past the plate along its axis.
static bool positionInput(const char* label, float* value, const ImVec4& colour, float width,
                          bool past) {
  if (past) {
    ImGui::PushStyleColor(ImGuiCol_FrameBg, colWarnBg);
    ImGui::PushStyleColor(ImGuiCol_Text, colWarn);
  }
  const bool changed = axisInput(label, value, "%.1f mm", colour, width);
  // Takes off both colours pushed above; the count must follow the number of pushes, or the style
  // stack is left unbalanced.
  if (past) ImGui::PopStyleColor(2);
  return changed;
}

// Position edits go into doc.pp and take effect through doc.apply with the current orientation.
// Scale and size edits go through setScale or reshape, and only once the entry is finished.
void movePanel(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  panelTitle("Move & scale");
  caption("Position on plate");
  // Half the row less the gap between the fields, less room for the axis letter and its gap.
  const float fw = (availW() - px(8)) / 2 - px(22);
  // Measured once, before the fields, so that both field colours and the banner speak of the same
  // box.
  const std::array<float, 2> past = pastPlate(doc.placed.box, doc.opt.PlateW, doc.opt.PlateH);
  bool moved = positionInput("X", &pp.x, colAxisX, fw, past[0] > 0);
  ImGui::SameLine(0, px(8));
  // The |= draws the Y field whatever X returned; a short-circuiting || would drop it from the
  // frame in which X changes.
  moved |= positionInput("Y", &pp.y, colAxisY, fw, past[1] > 0);
  if (const std::string w = pastPlateText(past); !w.empty()) banner(1, w);
  if (secondaryButton("Center on plate", 0, 34)) {
    pp.x = pp.y = 0;
    moved = true;
  }
  if (moved) doc.apply(doc.curName, doc.cur);

  separator();
  platePanel(app, doc);
  separator();

  caption("Scale");
  float pct = doc.scale * 100;
  ImGui::SetNextItemWidth(std::max(1.0f, availW() - 3 * (px(44) + px(6))));
  withFont(fontMono, 15, [&] { ImGui::InputFloat("##scale", &pct, 0, 0, "%.1f %%"); });
  // Waits for the end of the entry, so typing "150" does not scale to 1 % and 15 % on the way.
  // Zero and negative entries are dropped, and the field shows the document's scale again.
  if (ImGui::IsItemDeactivatedAfterEdit() && pct > 0) setScale(app, doc, pct / 100);
  for (float p : {50.0f, 100.0f, 200.0f}) {
    ImGui::SameLine(0, px(6));
    if (secondaryButton(core::Sprintf("%.0f##sc%.0f", p, p), 44, 34)) setScale(app, doc, p / 100);
  }
  const float target = fitScale(doc);
  if (target > 0 &&
      secondaryButton(core::Sprintf("Fit to plate (max %.0f %%)", 100 * double(target)), 0, 34)) {
    fitToPrinter(app, doc);
  }

  separator();
  caption("Size on the plate");
  const ImVec4 cols[] = {colAxisX, colAxisY, colAxisZ};
  const char* names[] = {"X", "Y", "Z"};
  for (int a = 0; a < 3; a++) {
    // The extent along the plate's axis as the model lies now, so turning the model changes which
    // of its own dimensions is shown here.
    const float old = doc.placed.box[1][a] - doc.placed.box[0][a];
    float n = old;
    // The labels X and Y are already used by the position fields above, so the index keeps the ids
    // apart.
    ImGui::PushID(a);
    axisInput(names[a], &n, "%.2f mm", cols[a], availW() - px(22));
    // Refers to the last item submitted, so it has to follow axisInput directly.
    const bool done = ImGui::IsItemDeactivatedAfterEdit();
    ImGui::PopID();
    // Written as !(n > 0) so that NaN is refused as well. A flat extent of 0 is skipped because
    // the ratio below divides by it.
    if (!done || !(n > 0) || !(old > 0) || n == old) continue;
    if (viewStateOf(app).uniform) {
      // The ratio is applied on top of the present scale: 20 mm changed to 30 mm at scale 2 gives
      // 1.5 * 2 = 3.
      setScale(app, doc, n / old * doc.scale);
    } else {
      mesh::Rot d;
      // Indices 0, 4 and 8 are the diagonal of the 3 by 3 matrix, so the factor acts along one
      // plate axis: 20 mm changed to 30 mm puts 1.5 there.
      d[a * 4] = n / old;
      reshape(app, doc, d);
    }
  }
  toggleRow("Keep proportions", viewStateOf(app).uniform);
  const float half = pts((availW() - px(8)) / 2);
  if (secondaryButton("Mirror X", half, 34)) {
    mesh::Rot d;
    // Mirroring is a factor of -1 on the axis, sent down the same path as an uneven resize.
    d[0] = -1;
    reshape(app, doc, d);
  }
  ImGui::SameLine(0, px(8));
  if (secondaryButton("Mirror Y", half, 34)) {
    mesh::Rot d;
    d[4] = -1;
    reshape(app, doc, d);
  }
  // Offered only while the shape differs from the identity. The undo step is pushed before
  // anything changes, and the rotation is copied before setShape and set again under the same
  // name, so the orientation is kept.
  if (!(doc.shape.M == mesh::Rot::Identity().M) && linkButton("Reset size and mirror")) {
    doc.pushEdit();
    doc.autoApply = false;
    const mesh::Rot keep = doc.cur.Rot();
    doc.setShape(mesh::Rot::Identity());
    doc.setRot(doc.curName, keep);
    search(app, doc);
  }

  separator();
  statRow("Footprint", core::Sprintf("%.1f × %.1f mm", doc.cur.M.FootW, doc.cur.M.FootH), colText);
  statRow("Height (with lift)", heightWithLiftText(doc), colText);
  // Without candidates there is no search result yet, so the warning is held back.
  if (!doc.cands.empty() && !doc.cur.M.Fits) {
    banner(1, "Does not fit the " + app.printerName() + " in this orientation.");
  }
}

// The rotation comes from the search, a typed angle, a step button or a face pick. Typing an angle
// and Reset push an undo step and clear autoApply before they set the rotation, while Auto-orient
// sets autoApply and starts a search.
void rotatePanel(App& app, meshDoc& doc) {
  panelTitle("Rotate");
  caption("Automatic");
  const int np = int(orient::Presets.size());
  // A preset index outside the table reads as "Custom".
  std::string preview = "Optimise for: " + (doc.preset >= 0 && doc.preset < np
                                                ? std::string(orient::Presets[doc.preset].Name)
                                                : std::string("Custom"));
  ImGui::SetNextItemWidth(availW());
  if (ImGui::BeginCombo("##preset", preview.c_str())) {
    for (int i = 0; i < np; i++) {
      std::string name(orient::Presets[i].Name);
      if (ImGui::Selectable(name.c_str(), i == doc.preset)) {
        doc.preset = i;
        doc.weights = orient::Presets[i].W;
        app.prefs.OrientPreset = i;
        app.savePrefs();
        // New weights only reorder the candidates already found, so no search is started. The
        // choice is also saved in the preferences.
        doc.reranked();
      }
    }
    ImGui::EndCombo();
  }
  const float half = pts((availW() - px(8)) / 2);
  if (doc.busy) ImGui::BeginDisabled();
  bool autoOrient = primaryButton("Auto-orient", half, 36);
  if (doc.busy) ImGui::EndDisabled();
  if (autoOrient && !doc.busy) {
    doc.pushEdit();
    doc.autoApply = true;
    search(app, doc);
  }
  ImGui::SameLine(0, px(8));
  if (secondaryButton("Suggestions...", half, 36)) openModal(app, kOrientDialog);

  separator();
  caption("Manual");
  // The stored index is clamped, so a value outside the table cannot read past its end.
  const double step =
      kTiltSteps[std::clamp(viewStateOf(app).tiltStep, 0, int(kTiltSteps.size()) - 1)];
  const std::array<double, 3> ang = euler(doc.cur.Rot());
  const ImVec4 cols[] = {colAxisX, colAxisY, colAxisZ};
  const char* names[] = {"X", "Y", "Z"};
  const mesh::Vec axes[] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
  for (int a = 0; a < 3; a++) {
    ImGui::PushID(a);
    float v = float(ang[a]);
    axisInput(names[a], &v, "%.1f°", cols[a], availW() - px(22) - 2 * px(44) - 2 * px(6));
    if (ImGui::IsItemDeactivatedAfterEdit() && double(v) != ang[a]) {
      // A typed angle replaces one of the three Euler angles and the rotation is rebuilt from all
      // of them. The buttons beside it instead turn by the step about the axis, which can change
      // more than one of the angles shown.
      std::array<double, 3> e = ang;
      e[a] = v;
      doc.pushEdit();
      doc.autoApply = false;
      doc.setRot("Manual", fromEuler(e[0], e[1], e[2]));
    }
    ImGui::SameLine(0, px(6));
    if (secondaryButton("\u2212" + core::FormatG(step) + "°", 44, 32)) {
      doc.rotateBy(-step, axes[a]);
    }
    ImGui::SameLine(0, px(6));
    if (secondaryButton("+" + core::FormatG(step) + "°", 44, 32)) doc.rotateBy(step, axes[a]);
    ImGui::PopID();
  }
  std::vector<std::string> steps;
  for (double s : kTiltSteps) steps.push_back(core::FormatG(s) + "°");
  segResult seg = segmented("##step", steps, viewStateOf(app).tiltStep, {}, 0, 30);
  if (seg.changed) viewStateOf(app).tiltStep = seg.index;
  hint(
      "Or drag a ring in the view, along the ring: turns in the step above, Shift for fine and "
      "free.");
  if (secondaryButton(
          viewStateOf(app).layFlat.of(app) ? "Click a face...##lay" : "Lay face on plate", half,
          34)) {
    // A second click while the pick is armed calls it off.
    viewStateOf(app).layFlat.of(app) = !viewStateOf(app).layFlat.of(app);
  }
  itemTooltip("Then click a face of the model: it is turned to lie on the plate.");
  ImGui::SameLine(0, px(8));
  if (secondaryButton("Reset", half, 34)) {
    doc.pushEdit();
    doc.autoApply = false;
    doc.setRot("As loaded", mesh::Rot::Identity());
  }
  itemTooltip("Back to the file's own orientation.");
  // Read once, because undoLast may empty the list before the matching EndDisabled.
  const bool noUndo = doc.undo.empty();
  if (noUndo) ImGui::BeginDisabled();
  if (linkButton(core::Sprintf("Undo (Ctrl+Z)##undo%d", int(doc.undo.size()))) && !noUndo) {
    undoLast(app, doc);
  }
  if (noUndo) ImGui::EndDisabled();

  separator();
  protectRow(app, doc);
  separator();

  caption("Live at this angle");
  const orient::Metrics& m = doc.cur.M;
  statRow("Orientation", doc.curName, colText);
  // The verdict is shown only for an orientation scored without supports.
  if (m.Bare) {
    const std::string note = noSupportsNote(m);
    statRow("Without supports", note.empty() ? "stands on the plate" : "cannot print",
            note.empty() ? colGood : colWarn);
    if (!note.empty()) hint(note);
  }
  // Areas are kept in mm² and shown in cm²: 250 mm² reads 2.5.
  statRow("Overhang area", core::Sprintf("%.1f cm²", m.OverhangMM2 / 100), colText);
  statRow("Support resin (est.)", core::Sprintf("~%.1f ml", std::max(m.SupportML, 0.0)), colText);
  statRow("Support tips", core::Sprintf("%d", m.Tips()), colText);
  statRow("Height", core::Sprintf("%.1f mm", m.HeightMM), colText);
  statRow("Peak peel area", core::Sprintf("%.1f cm²", m.MaxAreaMM2 / 100), colText);
  if (!doc.opt.Protect.empty()) {
    statRow("Painted area needing supports", core::Sprintf("%.1f cm²", m.PaintedMM2 / 100),
            m.PaintedMM2 > 0 ? colWarn : colGood);
  }

  separator();
  caption("Setup");
  float lift = float(doc.opt.LiftMM);
  sliderResult lr =
      sliderRow("##lift", "Lift above plate", core::Sprintf("%.1f mm", lift), lift, 0, 15);
  doc.opt.LiftMM = lift;
  // The lift is stored while the slider moves, but the search waits for the release.
  if (lr.released) search(app, doc);
  float ov = float(doc.opt.OverhangDeg);
  sliderResult orr =
      sliderRow("##ov", "Needs support past", core::Sprintf("%.0f°", ov), ov, 10, 85);
  if (orr.changed) {
    doc.opt.OverhangDeg = ov;
    // The threshold changes what the view shows, so it is redrawn during the drag; the search
    // again waits for the release.
    viewOf(app, doc).dirty = true;
  }
  if (orr.released) search(app, doc);
}

// Shows inline progress only when the run is not covered by an active job of this document. The
// message stays after the run, and the button for the saved file appears once nothing is running.
void prepFooter(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  if (const std::shared_ptr<job> j = jobOf(app, doc); pp.busy && !(j && j->active())) {
    separator();
    const int64_t total = pp.prog->Total.load(), done = pp.prog->Done.load();
    // A total of 0 means no amount is known yet; the bar stays empty and nothing is divided by
    // zero.
    const float frac = total > 0 ? float(double(done) / double(total)) : 0.0f;
    progressBar(frac, availW(), px(6));
    hint(pp.stage);
    if (secondaryButton("Cancel##prep", 0, 32) && pp.cancel) pp.cancel();
  }
  if (!pp.msg.empty()) banner(pp.warn ? 1 : 2, pp.msg);
  if (!pp.saved.empty() && !pp.busy) {
    if (secondaryButton("Open " + baseName(pp.saved), 0, 34)) {
      App* a = &app;
      const std::string path = pp.saved;
      // The path is copied into the posted call, which runs later, when pp.saved may already hold
      // something else.
      app.Post([a, path] { a->OpenAt(path, 0); });
    }
  }
}

}  // namespace ui
