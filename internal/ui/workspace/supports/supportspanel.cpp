/*
 * Draws the Supports panel anew each frame and writes the user's choices straight into the model's
 * preparation state. The settings come first, then a small side view with a summary line, then the
 * button that starts the preparation. Below it stand the figures of the last result, read from
 * pp.res, which may be absent. The two text functions only format their arguments, so they can be
 * used without a window.
 */
#include "ui/workspace/supports/supportspanel.h"

#include <imgui.h>

#include <algorithm>

#include "core/text.h"
#include "support/support.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"
#include "ui/shell/modal.h"
#include "ui/viewer/suggest.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/supports/supedit.h"
#include "ui/workspace/supports/supfix.h"
#include "ui/workspace/supports/supportsizes.h"

namespace ui {
namespace {

// Class 0 is unpainted; an empty paint list also gives false.
bool anyPainted(const meshDoc& doc) {
  return std::any_of(doc.paint.begin(), doc.paint.end(), [](uint8_t c) { return c != 0; });
}

// Needs a result that holds supports; the caller checks this. Rows that would say nothing are left
// out: the hollow row without inside columns, the contacts row without paint.
void resultRows(App& app, meshDoc& doc, const support::Result& sup) {
  statRow("Supports", supportCountText(sup.Points.size(), sup.Counts), colText);
  const int inside = int(std::count_if(sup.Points.begin(), sup.Points.end(),
                                       [](const support::Point& p) { return p.Inside; }));
  if (inside > 0) {
    statRow("Inside the hollow", core::Sprintf("%d", inside), colText);
    itemTooltip(
        wrap("Columns that hold the hollow's ceiling from inside, standing on its floor or "
             "on the lattice. Nobody sees them; they print with the model.",
             60));
  }
  // 1000 mm³ make 1 ml, so 12500 mm³ reads "12.5 ml".
  statRow("Support resin", core::Sprintf("%.1f ml", sup.VolumeMM3 / 1000), colText);
  if (anyPainted(doc)) {
    // With paint present a count of 0 is shown too, in the good colour, as it tells the user that
    // the painted areas stayed free.
    statRow("Contacts on painted areas", core::Sprintf("%d", sup.Protected),
            sup.Protected > 0 ? colWarn : colGood);
    if (sup.Protected > 0) {
      hint("Lowest points inside painted areas still need a tip; they get the smallest one.");
    }
  }
  supportFixes(app, doc);
}

}  // namespace

// The base is named only when the model is lifted. raft is the thickness of either base: pads of
// 12 mm with raft 1 read "pads 12.0 × 1.0 mm", a raft reads "raft 1.0 mm".
std::string supportSummary(const std::string& presetLabel, float tipD, float shaftD, double liftMM,
                           int base, float raft, float padD) {
  std::string s = core::Sprintf("%s: tip %.2f, column %.2f mm", presetLabel.c_str(), tipD, shaftD);
  if (liftMM > 0) {
    s += base == support::BaseRaft ? core::Sprintf(", raft %.1f mm", raft)
                                   : core::Sprintf(", pads %.1f × %.1f mm", padD, raft);
  }
  return s;
}

// 12 points with counts 5, 4 and 3 give "12  (5 / 4 / 3)". The total is not checked against the
// counts.
std::string supportCountText(size_t points, const std::array<int, 3>& counts) {
  return core::Sprintf("%d  (%d / %d / %d)", int(points), counts[0], counts[1], counts[2]);
}

void supportsPanel(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  panelTitle("Supports");
  if (toggleRow("Add supports", pp.supports)) search(app, doc);
  if (pp.supports) {
    caption("Density");
    // The labels keep the order of the table, so the index of a segment can be stored directly as
    // pp.density.
    std::vector<std::string> dens;
    for (const support::Density& d : support::Densities) dens.emplace_back(d.Name);
    segResult ds = segmented("##density", dens, pp.density, {}, 0, 30);
    if (ds.changed) pp.density = ds.index;

    caption("Preset");
    std::vector<std::string> sizes;
    for (const support::Size& s : support::Sizes) sizes.push_back(s.Name);
    segResult ss = segmented("##minsize", sizes, pp.minSize, {}, 0, 30);
    itemTooltip(
        "Chitubox's support presets: tip, column and pad sizes.\nSupports holding more, or "
        "standing tall, use the next size up.\nLight leaves the fewest marks.");
    // Applied only on a change: doing it each frame would overwrite custom sizes set in the
    // dialog.
    if (ss.changed) pp.applyPreset(ss.index);

    const bool lifted = doc.opt.LiftMM > 0;
    if (lifted) {
      caption("Base");
      // The base doubles as the segment index, so the labels must keep the order of the enum, pads
      // before raft. Without a lift the row is hidden, but pp.base keeps its value for the next
      // lift.
      segResult bs = segmented("##base", {"Pads", "Raft"}, int(pp.base), {}, 0, 30);
      itemTooltip(
          "Pads: a round pad under each support, as Chitubox makes them.\nRaft: one slab under "
          "all of them.\nBoth have a 45° edge for the spatula.");
      if (bs.changed) pp.base = bs.index == 1 ? support::BaseRaft : support::BasePads;
    } else {
      hint("Lift is 0 (Rotate > Setup): the model prints on the plate, no base.");
    }

    // The box and the diagram go to absolute positions taken from the cursor. The box must be
    // filled first, or it would cover the diagram.
    const ImVec2 c = ImGui::GetCursorScreenPos();
    const float aw = availW();
    rectFill(dl(), c.x, c.y, c.x + aw, c.y + px(96), colRaised, 8);
    const float bx0 = c.x + px(6), by0 = c.y + px(4), bx1 = c.x + aw - px(6),
                by1 = c.y + px(96) - px(2);
    supportDiagram(pp, false, rowNone, bx0, by0, bx1, by1);
    // Drawing into the draw list does not move the layout cursor; this reserves the 96 px box and
    // a 6 px gap, so the next row does not land on top of it. The width is held to at least 1.
    ImGui::Dummy(ImVec2(std::max(1.0f, aw), px(96) + px(6)));

    hint(supportSummary(pp.presetLabel(), pp.std.TipD, pp.std.ShaftD, doc.opt.LiftMM, int(pp.base),
                        pp.raft, pp.padD));
    if (secondaryButton("Advanced...##supadv", 0, 30)) openModal(app, kSupportSizesDialog);
    toggleRow("May stand on the model", pp.onModel);
    itemTooltip(
        "Where the way straight down is blocked, a support may rest on the model\n(leaves a "
        "small mark there). Off: it bends out on an arm and comes down\nto the base instead; a "
        "point with no way to the base at all is left\nunsupported and listed under Problems.");
    toggleRow("Cross braces", pp.braces);
    separator();
    supportEditRow(app, doc);
    separator();
  }
  if (primaryButton(pp.supports ? "Generate supports" : "Place model", 0, 40)) {
    // prepare takes the owning pointer, while the panel has only a reference. The one-element list
    // copies the selected model's pointer, which keeps the model alive during the call; if doc is
    // not the selected model, nothing starts.
    for (const meshDocPtr& d : {workOf(app).mdoc}) {
      if (d && d.get() == &doc) prepare(app, d, "", false);
    }
  }
  // Outside the block above, so a stored result with supports stays listed even while "Add
  // supports" is off.
  if (pp.res && pp.res->Sup) resultRows(app, doc, *pp.res->Sup);
}

}  // namespace ui
