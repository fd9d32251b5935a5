// The Holes tool: panel, hole list, placing holes by a click on the model,
// the numbered markers, and carrying hand-placed holes along shape changes
// and into the plan's frame.
#include "ui/workspace/holes/holes.h"

#include <imgui.h>

#include <cstdlib>
#include <glm/vec3.hpp>

#include "core/text.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/start.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/planframe.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// kOk has a second use: holeList leaves out the state text of a row in this colour, so only amber
// and soft states are written out.
const ImVec4 kOk = hex(0x7FD6A3), kAmber = hex(0xF5B45A), kSoft = hex(0xA3AAB4);

bool sameColour(const ImVec4& a, const ImVec4& b) {
  return a.x == b.x && a.y == b.y && a.z == b.z && a.w == b.w;
}

// Cavities without a hole, and with exactly one, over the result's holes.
std::pair<int, int> sealedAndSingle(const hollow::Result& hol) {
  // One counter per cavity. A hole whose Cav is negative or past the list counts for none. Three
  // cavities with one hole each in the first two give n = {1, 1, 0}, so sealed is 1 and single is
  // 2.
  std::vector<int> n(hol.Cavities.size(), 0);
  for (const hollow::Hole& h : hol.Holes)
    if (h.Cav >= 0 && size_t(h.Cav) < n.size()) n[size_t(h.Cav)]++;
  int sealed = 0, single = 0;
  for (int c : n) {
    if (c == 0) sealed++;
    if (c == 1) single++;
  }
  return {sealed, single};
}

// Removes a hole of the list: a hand-placed one leaves the drills, an
// automatic one is remembered as removed.
void removeRow(App& app, meshDoc& doc, const holeRow& r) {
  prepState& pp = doc.pp;
  if (r.drill >= 0) {
    // The index is checked before pushEdit, so a row that no longer fits the drills adds no undo
    // step and starts no run.
    if (size_t(r.drill) >= pp.drills.size()) return;
    doc.pushEdit();
    pp.drills.erase(pp.drills.begin() + r.drill);
  } else if (r.auto_ >= 0) {
    if (!pp.res || !pp.res->Hol || size_t(r.auto_) >= pp.res->Hol->Holes.size()) return;
    const hollow::Hole& h = pp.res->Hol->Holes[size_t(r.auto_)];
    // The entry names the hole by its cavity and whether it is the drain, not by its index, which
    // holds only for this one result. Removing the drain of the first cavity stores {0, true}.
    const hollow::Auto a{h.Cav, h.Drain};
    doc.pushEdit();
    pp.noHole.push_back(a);
  } else {
    return;
  }
  rerunHoles(app, doc);
}

}  // namespace

holesState& holesOf(App& app) { return roomPart<holesState>(workOf(app).holes); }
const holesState& holesOf(const App& app) { return roomPart<holesState>(workOf(app).holes); }

std::vector<holeRow> holeRows(const hollow::Result* hol, const std::vector<hollow::Drill>& drills) {
  std::vector<holeRow> rows;
  // Marks the drills that a hole of the result refers to, so the second loop does not list them
  // again.
  std::vector<bool> drilled(drills.size(), false);
  if (hol) {
    for (size_t i = 0; i < hol->Holes.size(); i++) {
      const hollow::Hole& h = hol->Holes[i];
      holeRow r;
      // holeMarkers numbers the same list in the same way, so #3 here is the marker 3 on the
      // model.
      r.num = int(i) + 1;
      r.size = 2 * h.R;
      if (h.Cav >= 0) r.cav = core::Sprintf("cavity %d", h.Cav + 1);
      // Drill counts from 1, and 0 means an automatic hole: Drill 2 is drills[1].
      if (h.Drill > 0) {
        r.kind = "placed";
        r.drill = h.Drill - 1;
        // The drills may have become fewer since the result was made. Such a hole still gets its
        // row, but marks nothing.
        if (size_t(r.drill) < drilled.size()) drilled[size_t(r.drill)] = true;
        r.state = "into the cavity";
        r.stCol = kOk;
        // A blind hole keeps its number and drill index, so it can still be removed, but names no
        // cavity.
        if (h.Blind) {
          r.state = "reaches no cavity";
          r.stCol = kAmber;
          r.cav.clear();
        }
      } else {
        r.kind = h.Drain ? "drain" : "vent";
        r.auto_ = int(i);
      }
      rows.push_back(std::move(r));
    }
  }
  // What is left was placed after the result was made, or there is no result yet. The size comes
  // from the drill itself, and num stays 0.
  for (size_t i = 0; i < drills.size(); i++) {
    if (drilled[i]) continue;
    holeRow r;
    r.size = drills[i].D;
    r.kind = "placed";
    r.state = "not drilled yet";
    r.stCol = kSoft;
    r.drill = int(i);
    rows.push_back(std::move(r));
  }
  return rows;
}

std::vector<bannerText> holeBanners(const hollow::Result& hol, bool autoHoles) {
  std::vector<bannerText> out;
  int painted = 0;
  for (const hollow::Hole& h : hol.Holes) painted += h.Painted ? 1 : 0;
  if (painted > 0) {
    out.push_back(
        {1, core::Sprintf("%d automatic hole%s found no way out except through a painted "
                          "area. Place %s by hand where it may show.",
                          painted, painted == 1 ? "" : "s", painted == 1 ? "it" : "them")});
  }
  const int n = int(hol.Cavities.size());
  const auto [sealed, single] = sealedAndSingle(hol);
  // Sealed cavities come first and hide the banner about single holes: with counts {1, 1, 0} only
  // "1 of 3 cavities is sealed" appears.
  if (sealed > 0) {
    // With the automatic holes on, they found no way out of these: only a
    // hole by hand opens them.
    const std::string fix = autoHoles ? core::Sprintf(
                                            "The automatic holes found no way out of %s: place a "
                                            "hole by hand.",
                                            sealed == 1 ? "it" : "them")
                                      : "Place a hole or turn on the automatic drain and vent.";
    out.push_back(
        {1, core::Sprintf("%d of %d cavit%s %s sealed: uncured resin stays inside. %s", sealed, n,
                          n == 1 ? "y" : "ies", sealed == 1 ? "is" : "are", fix.c_str())});
  } else if (n > 0) {
    // Here each cavity has at least one hole, so no single ones means two or more in each. A
    // result without cavities gets neither banner.
    if (single == 0) {
      out.push_back({2, "Every cavity has a drain and a vent."});
    } else {
      out.push_back({0, core::Sprintf("%d cavit%s only one hole: resin drains slowly and the "
                                      "cavity can pull like a suction cup. Add a second one high "
                                      "up as a vent.",
                                      single, single == 1 ? "y has" : "ies have")});
    }
  }
  return out;
}

// ImGui does not show the part after ##; it only goes into the widget's ID.
std::string putBackLabel(size_t n) {
  return core::Sprintf("Put back %zu removed automatic hole%s##unskip", n, n > 1 ? "s" : "");
}

// Finds the owner by address, the selected document first and then the rest of the plate, because
// a run takes a shared pointer and the panels hold only a reference.
std::shared_ptr<meshDoc> docPtr(const App& app, const meshDoc& doc) {
  if (workOf(app).mdoc.get() == &doc) return workOf(app).mdoc;
  for (const std::shared_ptr<meshDoc>& d : workOf(app).plate)
    if (d.get() == &doc) return d;
  return nullptr;
}

void rerunHoles(App& app, meshDoc& doc) {
  // A document that is no longer on the plate gets no run, though the edit made to it stays.
  if (std::shared_ptr<meshDoc> d = docPtr(app, doc)) prepare(app, d, "", true);
}

void holesPanel(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  panelTitle("Holes");
  if (!pp.hollow) {
    banner(0, "Holes are drilled into the hollow. Hollow the model first.");
    if (linkButton("Go to Hollow##holes")) workOf(app).tool = prepTool::hollow;
    return;
  }
  if (toggleRow("Drill for me", pp.autoHole)) rerunHoles(app, doc);
  if (pp.autoHole) {
    hint(
        "Per cavity: a drain at its floor and a vent at its top, each through the thinnest wall "
        "nearby, clear of painted areas.");
    // Segment 0 stands for holeAuto on and segment 1 for off, hence the swapped numbers here and
    // the comparison with 0 below.
    const segResult seg = segmented("##hsize", {"Smallest that drains", "Fixed size"},
                                    pp.holeAuto ? 0 : 1, {false, false}, 0, px(32));
    if (seg.changed) {
      pp.holeAuto = seg.index == 0;
      rerunHoles(app, doc);
    }
    if (pp.holeAuto) {
      // The sizes are literals of this text, so the hint does not follow a change of sizes made
      // elsewhere.
      hint(
          core::Sprintf("By cavity size: %.0f mm under 10 ml, %.1f mm to 60 ml, %.0f mm to 250 "
                        "ml, %.1f mm above.",
                        2.0, 2.5, 3.0, 3.5));
    }
  } else {
    hint("Off: only the holes you place are drilled.");
  }
  // Hidden only while both automatic settings are on; placeHole takes its diameter from pp.hole
  // even then. Moving the slider starts no run: the value waits for the next one, such as from
  // "Update holes".
  if (!pp.autoHole || !pp.holeAuto)
    sliderRow("##hole", "Diameter", core::Sprintf("%.1f mm", double(pp.hole)), pp.hole, 0.5f,
              10.0f);
  // A reference into the tool's state, so the button's toggle is what the canvas reads to decide
  // whether a click places a hole.
  bool& placing = holesOf(app).placing.of(app);
  if (secondaryButton(placing ? "Done placing##place" : "Place holes by hand", 0, px(36)))
    placing = !placing;
  if (placing)
    hint(
        "Click the model where a hole should go. It is drilled straight through the wall at that "
        "spot.");
  separator();
  holeList(app, doc);
  separator();
  if (secondaryButton("Update holes", 0, px(36))) rerunHoles(app, doc);
  toggleRow("Number the holes", holesOf(app).numbers);
  itemTooltip(
      "Shows every hole's number at its opening, as in the list above:\nfor checking where each "
      "one went.");
  // The banners describe the installed result, which can be older than the settings above, while
  // autoHole is the current switch.
  if (pp.res && pp.res->Hol)
    for (const bannerText& b : holeBanners(*pp.res->Hol, pp.autoHole)) banner(b.kind, b.text);
}

void holeList(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  const std::vector<holeRow> rows = holeRows(pp.res ? pp.res->Hol.get() : nullptr, pp.drills);
  caption(core::Sprintf("Holes (%d)", int(rows.size())));
  if (rows.empty()) hint("No holes yet.");
  // A removal waits until the loop is over, because it changes the drills and starts a run while
  // rows are still being drawn.
  int removed = -1;
  for (size_t i = 0; i < rows.size(); i++) {
    const holeRow& r = rows[i];
    // Every remove button is called "del", so the row's index must be part of the ID to tell them
    // apart.
    ImGui::PushID(core::Sprintf("hole%d", int(i)).c_str());
    // Taken before the row's texts move the cursor, so the remove buttons line up at the right
    // edge however long the texts are.
    const float right = ImGui::GetCursorScreenPos().x + availW();
    ImGui::AlignTextToFramePadding();
    withFont(fontSemiBold, 13, [&] {
      ImGui::TextUnformatted(r.num > 0 ? core::Sprintf("#%d", r.num).c_str() : "–");
    });
    ImGui::SameLine();
    withFont(fontMono, 12, [&] {
      ImGui::PushStyleColor(ImGuiCol_Text, kSoft);
      ImGui::TextUnformatted(core::Sprintf("%.1f mm", double(r.size)).c_str());
      ImGui::PopStyleColor();
    });
    ImGui::SameLine();
    const std::string kind = r.cav.empty() ? r.kind : r.kind + " · " + r.cav;
    ImGui::PushStyleColor(ImGuiCol_Text, kSoft);
    ImGui::TextUnformatted(kind.c_str());
    ImGui::PopStyleColor();
    if (!r.state.empty() && !sameColour(r.stCol, kOk)) {
      ImGui::SameLine();
      ImGui::PushStyleColor(ImGuiCol_Text, r.stCol);
      ImGui::TextUnformatted(r.state.c_str());
      ImGui::PopStyleColor();
    }
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(right - px(26), ImGui::GetCursorScreenPos().y));
    if (iconButton("del", icClose, "Remove this hole", 26)) removed = int(i);
    ImGui::PopID();
  }
  if (!pp.noHole.empty() && linkButton(putBackLabel(pp.noHole.size()))) {
    doc.pushEdit();
    pp.noHole.clear();
    rerunHoles(app, doc);
  }
  // rows is a separate list, so the row stays valid while removeRow erases from the drills.
  if (removed >= 0) removeRow(app, doc, rows[size_t(removed)]);
}

void placeHole(App& app, meshDoc& doc, float x, float y) {
  const ImVec2 m = ImGui::GetIO().MousePos;
  // The mouse is in window coordinates and the view counts from the canvas corner: with the corner
  // at (10, 10), the mouse at (85, 35) becomes (75, 25).
  const worldRay r = viewOf(app, doc).ray(m.x - x, m.y - y);
  const pickResult p = viewOf(app, doc).pickAt(doc.full, r.origin, r.dir);
  // A miss returns before pushEdit, so it leaves no undo step and starts no run.
  if (p.tri < 0) return;
  const std::array<mesh::Vec, 3> c = doc.full.Tri(size_t(p.tri));
  const mesh::Vec n = mesh::TriNormal(c);
  doc.pushEdit();
  // The drill keeps the normal of the hit triangle and a copy of the diameter, so moving the
  // slider later does not resize holes already placed.
  doc.pp.drills.push_back({{p.point.x, p.point.y, p.point.z}, n, doc.pp.hole});
  rerunHoles(app, doc);
}

void holeMarkers(App& app, meshDoc& doc, float x, float y) {
  const prepState& pp = doc.pp;
  if (!pp.res || !pp.res->Hol) return;
  const float s = uiScale, rad = 9 * s;
  ImDrawList* d = dl();
  const auto& holes = pp.res->Hol->Holes;
  for (size_t i = 0; i < holes.size(); i++) {
    const hollow::Hole& h = holes[i];
    const screenPoint q = viewOf(app, doc).project(glm::vec3(h.B.X, h.B.Y, h.B.Z));
    // An opening that cannot be projected gets no marker, but the numbers of the others do not
    // shift, since they come from the index.
    if (!q.ok) continue;
    const ImVec2 c(x + q.x, y + q.y);
    d->AddCircleFilled(c, rad, u32(hexA(0x181B1F, 0.92f)), 20);
    d->AddCircle(c, rad, u32(h.Blind ? kAmber : hex(0xFF8A3D)), 20, 2 * s);
    drawTextCentered(d, fontSemiBold, std::to_string(i + 1), 12, c.x - rad, c.y - rad, c.x + rad,
                     c.y + rad, hex(0xE6E8EB));
  }
}

bool holeKeyword(App& app, const std::string& w) {
  const std::shared_ptr<meshDoc> d = workOf(app).mdoc;
  // Foreign words are turned down before the document is looked at, so one of these three words
  // counts as handled even when no model is loaded.
  if (w != "drilled" && w != "lattice" && w != "hollowrun") return false;
  if (!d) return true;
  prepState& pp = d->pp;
  // The defaults go in first, so that the values set below are not overwritten by them.
  if (!pp.init) pp.defaults();
  d->autoApply = false;  // a later search result must not drop the result
  pp.hollow = true;
  if (w == "drilled") {
    pp.autoHole = app.script.autoHole;
    // The middle of the bounding box's side at the highest x, drilled with the normal along +x. A
    // box from 0 to (20, 10, 6) gives (20, 5, 3). Any drills placed before are replaced.
    const mesh::Vec at{d->hi.X, (d->lo.Y + d->hi.Y) / 2, (d->lo.Z + d->hi.Z) / 2};
    pp.drills = {{at, {1, 0, 0}, pp.hole}};
    runPrepare(app, d);
  } else if (w == "lattice") {
    pp.lattice = true;
    runPrepare(app, d);
  } else {
    pp.autoHole = true;
    // The same short run as rerunHoles, while the other two words go through runPrepare.
    prepare(app, d, "", true);
  }
  return true;
}

}  // namespace ui
