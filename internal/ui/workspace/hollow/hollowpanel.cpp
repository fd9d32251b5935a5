// The Hollow panel: settings, the hollow-and-holes run, resin use, the
// cavity list with its drainage banner and the layer check of the preview.
#include "ui/workspace/hollow/hollowpanel.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

#include "core/text.h"
#include "ui/kit/figures.h"
#include "ui/kit/fonts.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/cavities.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/workspace/holes/holes.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/supports/supfix.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// The drainage colours of the cavity list: green for two or more holes, amber for sealed, blue for
// a single hole. Green also marks the last column of the resin table and the savings line.
const ImVec4 kOk = hex(0x7FD6A3), kAmber = hex(0xF5B45A), kLink = hex(0x9FD2FF);
constexpr int kShownCavities = 8;
// Goes only into the text of the pillar hint; changing it here does not change the pillars of the
// result.
constexpr double kPillarMM = 1.6;
// A cavity has to hold more than this, in ml, before the panel suggests a lattice; exactly 15 does
// not trigger it.
constexpr double kLatticeBannerML = 15;

// Price per millilitre of the profile; 0 without one.
double costPerML(const resin::Profile* p) { return p ? p->CostPerML() : 0; }

const char* plural(int n) { return n == 1 ? "" : "s"; }

// Sets a fix's action that switches on automatic holes and re-runs.
fix drillForMe(App& app, meshDoc& doc, const char* tip) {
  // The action keeps plain pointers and runs when the button is pressed, so the app and the
  // document must outlive the fix.
  App* a = &app;
  meshDoc* d = &doc;
  return {"Drill them for me", tip, [a, d] {
            // Switched on before the re-run starts, so that run already has automatic holes in its
            // settings.
            d->pp.autoHole = true;
            rerunHoles(*a, *d);
          }};
}

// A fix that opens the Holes tool, optionally in placing mode.
fix openHoles(App& app, meshDoc& doc, const char* label, const char* tip, bool placing) {
  App* a = &app;
  meshDoc* d = &doc;
  return {label, tip, [a, d, placing] {
            workOf(*a).tool = prepTool::holes;
            // With placing false the placing mode is left as it is, not switched off.
            if (placing) holesOf(*a).placing.of(*a) = true;
          }};
}

// Draws the table at the cursor: 96-point columns ending at the right edge.
void table(const resinTable& t) {
  const float s = uiScale;
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const float L = at.x, W = availW(), line = 18 * s;
  const size_t n = t.heads.size();
  // Right edge of column i, counted back from the panel's edge. With two columns at scale 1 they
  // end at L + W - 96 and L + W.
  auto right = [&](size_t i) { return L + W - float(n - 1 - i) * 96 * s; };
  ImDrawList* d = dl();
  auto rightText = [&](Font f, const std::string& text, size_t col, float y, const ImVec4& c) {
    drawText(d, f, text, 12, right(col) - textSize(f, text, 12).x, y, c);
  };
  for (size_t i = 0; i < n; i++) rightText(fontRegular, t.heads[i], i, at.y, hex(0x8D949E));
  float y = at.y;
  for (const resinTable::line& r : t.rows) {
    y += line;
    drawText(d, fontRegular, r.label, 12, L, y, hex(0xA3AAB4));
    // Values beyond the number of headers are dropped, since they have no column to stand in.
    for (size_t i = 0; i < r.values.size() && i < n; i++) {
      // The last column is green only beside another one, so a lone Solid column keeps the neutral
      // colour.
      const bool last = n >= 2 && i + 1 == n;
      rightText(fontMono, r.values[i], i, y, last ? kOk : hex(0xE6E8EB));
    }
  }
  // The text went straight to the draw list, which does not move the layout cursor. This reserves
  // its height, the header line included: three rows take 4 × 18 = 72 points at scale 1, and
  // without it the next widget would overlap the table.
  ImGui::Dummy(ImVec2(W, float(t.rows.size() + 1) * line));
}

// A line of text in a colour, never read as a format.
void colouredText(const std::string& text, const ImVec4& c) {
  ImGui::PushStyleColor(ImGuiCol_Text, c);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

}  // namespace

double solidML(const meshDoc& d) {
  const double k = d.scale;
  // The scale applies to all three axes, hence the cube: at scale 2 a volume of 8000 mm³ becomes
  // 64 ml instead of 8.
  return d.volume * k * k * k / 1000;
}

// The result runs parallel to hol.Cavities, one entry per cavity in the same order, so the callers
// can use one index for both. Cavities without holes keep zero counts, which is what marks them as
// sealed.
std::vector<cavityHoles> cavityHoleCounts(const hollow::Result& hol) {
  std::vector<cavityHoles> out(hol.Cavities.size());
  for (const hollow::Hole& h : hol.Holes) {
    // Holes that name no cavity of this result are skipped, which also keeps the index below in
    // range.
    if (h.Cav < 0 || size_t(h.Cav) >= out.size()) continue;
    cavityHoles& c = out[size_t(h.Cav)];
    // The list order matters for holes placed by hand. Two of them give a drain and a vent, but a
    // placed hole followed by an automatic drain gives two drains and no vent. The panel therefore
    // judges drainage by holes(), the sum.
    if (h.Drain || (h.Drill > 0 && c.drains == 0)) {
      c.drains++;
    } else {
      c.vents++;
    }
    // R is a radius and the panel shows diameters: R 1.25 gives 2.5 mm.
    c.maxD = std::max(c.maxD, 2 * h.R);
  }
  return out;
}

std::vector<int> cavityOrder(const hollow::Result& hol, const std::vector<cavityHoles>& counts) {
  std::vector<int> order(hol.Cavities.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = int(i);
  // An index past the end of counts is treated as not sealed instead of being read.
  auto sealed = [&](int i) { return size_t(i) < counts.size() && counts[size_t(i)].holes() == 0; };
  // Sorts indices and leaves the cavities in place, because the counts and the Show buttons refer
  // to cavities by their index. Equal volumes keep their list order.
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    if (sealed(a) != sealed(b)) return sealed(a);
    return hol.Cavities[size_t(a)].VolumeML > hol.Cavities[size_t(b)].VolumeML;
  });
  return order;
}

resinTable resinRows(double solid, const hollow::Result* hol, const resin::Profile* profile) {
  resinTable t;
  // Volumes and headers grow in step, so the rows built from vols have exactly one value per
  // header.
  std::vector<double> vols{solid};
  t.heads.push_back("Solid");
  if (hol) {
    vols.push_back(std::max(solid - hol->SavedML, 0.0));
    t.heads.push_back("Hollow");
  }
  // Adds a row by calling text once for each volume. The callbacks run before add returns, so the
  // cost row may capture its currency by reference.
  auto add = [&](const char* label, auto text) {
    resinTable::line l{label, {}};
    for (double v : vols) l.values.push_back(text(v));
    t.rows.push_back(std::move(l));
  };
  add("Volume", [](double v) { return core::Sprintf("%.1f ml", v); });
  if (profile && profile->Density > 0) {
    const double g = profile->Density;
    add("Weight", [g](double v) { return core::Sprintf("%.0f g", g * v); });
  }
  const double cost = costPerML(profile);
  // A positive cost implies a profile, as costPerML gives 0 for none, so the pointer can be
  // followed inside.
  if (cost > 0) {
    const std::string cur = profile->Currency;
    add("Cost", [cost, &cur](double v) { return fmtMoney(cost * v, cur); });
  }
  return t;
}

std::string savesText(double savedML, double solid, const resin::Profile* profile) {
  // Divides by solid, which must be above 0; resinUse returns before this call when it is not.
  std::string s = core::Sprintf("Saves %.1f ml (%.0f%%)", savedML, 100 * savedML / solid);
  const double cost = costPerML(profile);
  // The money text is appended and never becomes part of a format string, so a percent sign in the
  // currency is shown as typed.
  if (cost > 0) s += " · " + fmtMoney(cost * savedML, profile->Currency);
  return s;
}

drainBanner drainageBanner(int sealed, int single) {
  // Sealed cavities take precedence: with 3 sealed and 2 single-hole ones the banner speaks only
  // of the 3. The single-hole text appears once none is sealed.
  if (sealed > 0)
    return {1, core::Sprintf("%d cavit%s no way out: uncured resin stays inside, and the cavity "
                             "pulls on every layer like a suction cup.",
                             sealed, sealed == 1 ? "y has" : "ies have")};
  if (single == 0) return {2, "Every cavity drains: a hole at its floor and one at its top."};
  return {0, core::Sprintf("%d cavit%s only one hole: resin drains slowly. A second one high up "
                           "lets air in.",
                           single, single == 1 ? "y has" : "ies have")};
}

layerPockets countPockets(const std::vector<analysis::Cavity>& all, const std::vector<int>& listed,
                          const std::vector<slice::Layer>& layers, double bottomMM) {
  layerPockets p;
  for (const int i : listed) {
    // A listed index outside the cavity list is ignored and counts nowhere.
    if (i < 0 || size_t(i) >= all.size()) continue;
    const analysis::Cavity& c = all[size_t(i)];
    const bool trap = c.Kind == analysis::CavityKind::ResinTrap;
    (trap ? p.traps : p.cups)++;
    const bool known = c.LastLayer >= 0 && size_t(c.LastLayer) < layers.size();
    // A pocket belongs to the base only if its topmost layer is at or below the underside; one
    // that reaches above it counts as in the model. With bottomMM at 0 nothing is in the base.
    if (bottomMM > 0 && known && layers[size_t(c.LastLayer)].Z <= bottomMM)
      (trap ? p.baseTraps : p.baseCups)++;
  }
  return p;
}

namespace {

// "2 resin traps and 1 suction cup", either alone when the other is 0.
std::string pocketWords(int traps, int cups) {
  std::string s;
  if (traps > 0) s += core::Sprintf("%d resin trap%s", traps, plural(traps));
  if (traps > 0 && cups > 0) s += " and ";
  if (cups > 0) s += core::Sprintf("%d suction cup%s", cups, plural(cups));
  return s;
}

}  // namespace

std::string layerCheckText(const layerPockets& p) {
  if (p.inModel() <= 0 && p.inBase() <= 0) return "";
  std::string s = "Layer preview: ";
  if (p.inModel() > 0) {
    // The base pockets are also part of the totals, so they are taken off here. 1 trap and 3 cups,
    // 2 of the cups in the base, read "1 resin trap and 1 suction cup" here and "2 suction cups"
    // in the sentence below.
    s += pocketWords(p.traps - p.baseTraps, p.cups - p.baseCups) +
         ": enclosed pockets that hold resin. Drill a hole into each, low down.";
  }
  if (p.inBase() > 0) {
    if (p.inModel() > 0) s += " And ";
    s += pocketWords(p.baseTraps, p.baseCups) +
         " under the model, in its supports' base: not in the hollow, holes in the model do "
         "not reach " +
         (p.inBase() == 1 ? "it." : "them.");
  }
  return s;
}

int layerAtOrAbove(const std::vector<slice::Layer>& layers, double z) {
  if (layers.empty()) return -1;
  // The binary search relies on the layers being sorted by Z. A height above the top layer finds
  // nothing and falls back to the last index.
  const auto it = std::lower_bound(layers.begin(), layers.end(), z,
                                   [](const slice::Layer& l, double v) { return l.Z < v; });
  if (it == layers.end()) return int(layers.size()) - 1;
  return int(it - layers.begin());
}

void hollowPanel(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  panelTitle("Hollow");
  toggleRow("Hollow the model", pp.hollow);
  if (pp.hollow) {
    sliderRow("##wall", "Wall thickness", core::Sprintf("%.1f mm", double(pp.wall)), pp.wall, 0.8f,
              10.0f);
    toggleRow("Lattice inside", pp.lattice);
    itemTooltip(
        "A cubic grid of struts through the cavity: holds up thin walls\nover large spans, for a "
        "little more resin.");
    if (pp.lattice) {
      sliderRow("##latc", "Cell size", core::Sprintf("%.1f mm", double(pp.latCell)), pp.latCell,
                3.0f, 20.0f);
      sliderRow("##lats", "Strut thickness", core::Sprintf("%.1f mm", double(pp.latStrut)),
                pp.latStrut, 0.6f, 3.0f);
    }
    toggleRow("Drill drain holes", pp.autoHole);
    itemTooltip(
        "A drain at each cavity's floor and a vent at its top, the\nsmallest that still drains, "
        "through the thinnest wall.\nTurn off to place every hole yourself in Holes.");
  }
  const bool hasHol = pp.res && pp.res->Hol;
  // The same button serves three cases and makes the same call in each: with hollowing off it only
  // brings up the resin use, and after a first hollow result it offers an update.
  const char* action = !pp.hollow ? "Show resin use" : hasHol ? "Update hollow" : "Hollow";
  if (primaryButton(std::string(action) + "##hol", 0, px(40))) rerunHoles(app, doc);
  hint("Supports come after the holes: generate them in Supports.");
  if (!pp.res) return;
  separator();
  // Keep the result alive while its rows run fixes that may replace it.
  const std::shared_ptr<const prep::Prepared> res = pp.res;
  // With the switch off an earlier hollow result is hidden even though it is still stored. The raw
  // pointer stays valid because res shares ownership until the panel is drawn.
  const hollow::Result* hol = pp.hollow ? res->Hol.get() : nullptr;
  resinUse(app, doc, hol);
  if (!hol) return;
  separator();
  hollowCavities(app, doc, *hol);
  layerTraps(app, doc);
}

void resinUse(App& app, meshDoc& doc, const hollow::Result* hol) {
  caption("Resin for the model");
  const resin::ProfilePtr profile = app.resin();
  const double solid = solidML(doc);
  table(resinRows(solid, hol, profile.get()));
  // Written as a negation so that a NaN volume also stops here; the code below divides by solid.
  if (!hol || !(solid > 0)) {
    hint("Supports not included. Hollow to see what it saves.");
    return;
  }
  const float s = uiScale, W = availW();
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const double hollowML = std::max(solid - hol->SavedML, 0.0);
  rectFill(dl(), at.x, at.y, at.x + W, at.y + 8 * s, hex(0x2A2E34), 4);
  // The filled share of the bar is what the hollow model still needs: 100 ml solid with 30 ml
  // saved fills 70% of the width. The clamp keeps the bar inside its track.
  const float part = float(std::clamp(hollowML / solid, 0.0, 1.0)) * W;
  if (part > 0) rectFill(dl(), at.x, at.y, at.x + part, at.y + 8 * s, hex(0x3D8FD6), 4);
  ImGui::Dummy(ImVec2(W, 14 * s));
  colouredText(savesText(hol->SavedML, solid, profile.get()), kOk);
  double lattice = 0;
  for (const hollow::Cavity& c : hol->Cavities) lattice += c.LatticeML;
  if (lattice > 0) {
    hint(core::Sprintf("The lattice uses %.1f ml of that back. Supports not included.", lattice));
  } else {
    hint("Supports not included.");
  }
}

void hollowCavities(App& app, meshDoc& doc, const hollow::Result& hol) {
  prepState& pp = doc.pp;
  // Returns before the banners: with no cavities both counts would be 0 and the banner would claim
  // that every cavity drains.
  if (hol.Cavities.empty()) {
    hint("The model is too thin for a cavity at this wall thickness: it prints solid.");
    return;
  }
  caption(core::Sprintf("Cavities (%d)", int(hol.Cavities.size())));
  if (hol.Pillars > 0) {
    hint(
        core::Sprintf("%d inner pillar%s (%.1f mm) hold parts of the ceiling that would start in "
                      "mid-air inside the hollow, where supports cannot reach.",
                      hol.Pillars, plural(hol.Pillars), kPillarMM));
  }
  const std::vector<cavityHoles> counts = cavityHoleCounts(hol);
  const std::vector<int> order = cavityOrder(hol, counts);
  int sealed = 0, single = 0;
  double largest = 0;
  // Counts over all cavities, not just the rows shown, so the banner and the lattice advice also
  // cover those left out of the list.
  for (size_t i = 0; i < counts.size(); i++) {
    sealed += counts[i].holes() == 0 ? 1 : 0;
    single += counts[i].holes() == 1 ? 1 : 0;
    largest = std::max(largest, hol.Cavities[i].VolumeML);
  }
  // A click on Show is only noted in the loop and carried out at the end, once the list, banners
  // and fixes are drawn.
  int show = -1;
  const size_t shown = std::min(order.size(), size_t(kShownCavities));
  for (size_t k = 0; k < shown; k++) {
    const int ci = order[k];
    const cavityHoles& c = counts[size_t(ci)];
    // The rows share the button label "Show##cav"; the cavity index on the ID stack keeps the
    // buttons apart.
    ImGui::PushID(ci);
    // Taken at the start of the row, while the cursor is still at the left edge; after SameLine
    // the same sum would lie too far right.
    const float right = ImGui::GetCursorScreenPos().x + availW();
    withFont(fontMono, 12, [&] {
      ImGui::TextUnformatted(core::Sprintf("%6.1f ml", hol.Cavities[size_t(ci)].VolumeML).c_str());
    });
    ImGui::SameLine();
    if (c.holes() == 0) {
      colouredText("sealed: needs holes", kAmber);
    } else if (c.holes() == 1) {
      colouredText(core::Sprintf("one hole · %.1f mm", double(c.maxD)), kLink);
    } else {
      colouredText(core::Sprintf("drain + vent · %.1f mm", double(c.maxD)), kOk);
    }
    ImGui::SameLine();
    ImGui::SetCursorScreenPos(ImVec2(right - px(40), ImGui::GetCursorScreenPos().y));
    if (linkButton("Show##cav")) show = ci;
    ImGui::PopID();
  }
  if (order.size() > shown)
    hint(core::Sprintf("and %d more, all draining.", int(order.size() - shown)));
  if (hol.Filled > 0) {
    hint(
        core::Sprintf("%d pocket%s under %.1f ml left solid: too small to drain, they cost little "
                      "resin.",
                      hol.Filled, plural(hol.Filled), hollow::DefaultHollow().MinCavity));
  }

  const drainBanner b = drainageBanner(sealed, single);
  banner(b.kind, b.text);
  std::vector<fix> fixes;
  if (sealed > 0) {
    // Switching automatic holes on is offered only while they are off. If they are on and a cavity
    // is still sealed, placing holes by hand is the one fix left.
    if (!pp.autoHole)
      fixes.push_back(
          drillForMe(app, doc, "Turn on automatic holes: the smallest drain and vent per cavity."));
    fixes.push_back(openHoles(app, doc, "I'll place them",
                              "Open Holes and click the model where each hole should go.", true));
  } else if (single == 0) {
    if (pp.autoHole)
      fixes.push_back(openHoles(app, doc, "Move or add holes",
                                "Open Holes: place holes by hand, or turn the automatic ones off.",
                                false));
  } else {
    if (!pp.autoHole) fixes.push_back(drillForMe(app, doc, "Turn on automatic holes."));
    fixes.push_back(openHoles(app, doc, "Add a vent by hand",
                              "Open Holes and click high on the model above the cavity.", true));
  }
  // With every cavity drained and automatic holes off no fix applies, so no row is drawn.
  if (!fixes.empty()) fixRow(fixes);

  if (!pp.lattice && largest > kLatticeBannerML) {
    banner(0, core::Sprintf("The largest cavity holds %.0f ml: its walls span far without "
                            "support. A lattice inside keeps them from sagging.",
                            largest));
    App* a = &app;
    meshDoc* d = &doc;
    fixRow({{"Add a lattice", "A cubic grid of struts through the cavity.", [a, d] {
               d->pp.lattice = true;
               rerunHoles(*a, *d);
             }}});
  }
  if (show >= 0) showCavity(app, doc, hol.Cavities[size_t(show)]);
}

void layerTraps(App& app, meshDoc& doc) {
  const previewState* pv = workOf(app).preview.get();
  if (!pv || !pv->d || !pv->d->stats || !pv->d->file) return;
  // A preview made from other settings would describe a different model, so the check stays silent
  // until the keys match again.
  if (pv->key != previewKey(app, doc)) return;
  const document& pd = *pv->d;
  const layerPockets p = countPockets(pd.cavs.all, pd.cavs.shown, pd.file->Layers, pv->bottom);
  const std::string text = layerCheckText(p);
  if (text.empty()) {
    hint("Layer preview: no resin traps or suction cups.");
    return;
  }
  banner(1, text);
  App* a = &app;
  std::vector<fix> fixes{{"Show me", "Open the layer view at the first one.", [a] {
                            a->sh.mode(workspaceTab::prepare) = viewMode::split;
                            gotoCavity(*a, 0);
                          }}};
  // Pockets in the supports' base cannot be reached by a hole in the model, so the Holes tool is
  // offered only when at least one pocket is in the model.
  if (p.inModel() > 0)
    fixes.push_back(openHoles(app, doc, "Place a hole",
                              "Open Holes and click the model over the pocket.", true));
  fixRow(fixes);
}

void showCavity(App& app, meshDoc& doc, const hollow::Cavity& c) {
  app.sh.mode(workspaceTab::prepare) = viewMode::split;
  const glm::vec3 lo(c.Min.X, c.Min.Y, c.Min.Z), hi(c.Max.X, c.Max.Y, c.Max.Z);
  meshView& v = viewOf(app, doc);
  v.target = (lo + hi) * 0.5f;
  // Twice the diagonal of the cavity's box, but never closer than 40: a 10 × 10 × 10 box has a
  // diagonal of 17.3, which would give 34.6 and is raised to 40.
  v.dist = std::max(2 * glm::length(hi - lo), 40.0f);
  v.dirty = true;
  if (workOf(app).preview && workOf(app).preview->d && workOf(app).preview->d->file) {
    // Picks the layer through the middle of the cavity's height: from Z 2 to 6 it is the first
    // layer at or above 4. No layers gives -1, and nothing is requested.
    const int n = layerAtOrAbove(workOf(app).preview->d->file->Layers,
                                 (double(c.Min.Z) + double(c.Max.Z)) / 2);
    if (n >= 0) requestLayer(app, n);
  }
}

}  // namespace ui
