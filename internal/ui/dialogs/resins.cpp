// The Resin & cost dialog: the profile list on the left, the selected
// profile's tabs on the right (This print, Properties, Presets, Compare
// all), the money and time texts and the footer. The editor operations and
// the form are in resineditor.cpp.
//
// Sections: money and time texts; print figures; list; This print and
// Compare all; the dialog body.
#include "ui/dialogs/resins.h"

#include <imgui.h>
#include <imgui_stdlib.h>

#include <algorithm>
#include <cmath>

#include "advice/advice.h"
#include "core/text.h"
#include "prep/settings.h"
#include "ui/dialogs/state.h"
#include "ui/kit/figures.h"
#include "ui/kit/fonts.h"
#include "ui/kit/layoutlog.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/resinsettings.h"
#include "ui/shell/shell.h"

namespace ui {
namespace {

void space(float points) { ImGui::Dummy(ImVec2(1, px(points))); }

}  // namespace

// ---- Money and time texts ----

std::string currency(const resin::Profile& p) { return currencyPrefix(p.Currency); }

// Shows a dash when the profile gives no cost per millilitre; the negated test catches NaN as
// well. At 0.03 per ml, 50 ml comes to 1.50.
std::string fmtCost(const resin::Profile& p, double volumeML) {
  const double per = p.CostPerML();
  if (!(per > 0)) return "\xE2\x80\x93";
  return fmtMoney(volumeML * per, p.Currency);
}

// Zero, negative, NaN and infinite times show a dash. The longest time let through is 1e9 s, or
// 1e18 ns, where an int64 holds about 9.2e18.
std::string fmtSecs(double seconds) {
  if (!(seconds > 0) || !std::isfinite(seconds)) return "\xE2\x80\x93";
  // Nanoseconds, the fraction dropped; clamped far below the type's range.
  const double ns = std::min(seconds, 1e9) * 1e9;
  return advice::FmtDuration(advice::Duration(core::TruncToInt64(ns)));
}

// ---- Print figures ----

printFigures printFig(const App& app) {
  // An open model's figures come first, and a sliced file's are used when there are none. Callers
  // test any before they use the other values.
  printFigures f;
  if (const modelPrint m = app.rooms->modelPrintFigures(app); m.any) {
    f.any = true;
    f.volumeML = m.volumeML;
    f.heightMM = m.heightMM;
    f.layerMM = m.layerMM;
  } else if (const modelPrint s = app.rooms->slicedPrintFigures(app); app.sliced()) {
    f.any = s.any;
    f.volumeML = s.volumeML;
    f.heightMM = s.heightMM;
    f.layerMM = s.layerMM;
  }
  return f;
}

// ---- The list ----
namespace {

// Draws the row by hand over a hit area whose id comes from the profile's name, and returns
// whether it was clicked.
bool resinRow(const resin::ProfilePtr& p, bool selected, bool inUse) {
  const float h = px(34);
  hitState s = hit("##r" + p->Name, std::max(1.0f, availW()), h);
  ImDrawList* d = dl();
  if (selected)
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colSelect, 7);
  else if (s.hovered)
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaised, 7);
  if (inUse)
    d->AddCircleFilled(ImVec2(s.min.x + px(13), s.min.y + h / 2), px(3.5f), u32(colAccent), 12);
  std::string price;
  if (p->Price > 0) price = fmtMoney(p->Price, p->Currency);
  // The price is measured first, and the name gets what is left.
  const float priceW = price.empty() ? 0 : textSize(fontMono, price, 12).x;
  const float nameX = s.min.x + px(24);
  // The 16 points are the price's 10 point right margin and a 6 point gap before it.
  const float room = s.max.x - nameX - priceW - px(16);
  std::string name = p->Name;
  // Each pass drops four bytes and adds the three of the ellipsis, so the name gets one byte
  // shorter: "Abcdefgh", "Abcd…", "Abc…". The size test ends the loop when even a short name
  // doesn't fit.
  while (textSize(fontRegular, name, 12).x > room && name.size() > 4)
    name = name.substr(0, name.size() - 4) + "\xE2\x80\xA6";
  const ImVec2 ns = textSize(fontRegular, name, 12);
  const float ty = s.min.y + (h - ns.y) / 2;
  drawText(d, fontRegular, name, 12, nameX, ty, selected ? ImVec4(1, 1, 1, 1) : colTextSoft);
  if (!price.empty()) drawText(d, fontMono, price, 12, s.max.x - px(10) - priceW, ty, colMuted);
  return s.clicked;
}

// Goes over the store twice, first for the user's own profiles and then for the built-in ones,
// with the same search applied to both.
void resinList(App& app) {
  modalState& m = app.sh.m;
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##rsearch", "Search resins", &m.search);
  noteLastItem("##rsearch");
  space(6);
  const std::string q = core::ToLowerASCII(m.search);
  const resin::ProfilePtr inUse = app.resin();
  for (int group = 0; group < 2; group++) {
    bool captioned = false;
    for (const resin::ProfilePtr& p : app.resins->Profiles) {
      if (p->Builtin != (group == 1)) continue;
      // Name and brand are searched as one text, without regard to ASCII case.
      if (!q.empty() && core::ToLowerASCII(p->Name + " " + p->Brand).find(q) == std::string::npos)
        continue;
      // The caption waits for the first match, so a group without matches shows none.
      if (!captioned) {
        space(4);
        caption(group == 0 ? "My profiles" : "Anycubic");
        captioned = true;
      }
      const bool selected = p == dialogsOf(app).editor.sel;
      // A click on the selected row is ignored, which keeps unsaved edits. Another row replaces
      // the draft and leaves the Properties tab for This print; the other tabs stay.
      if (resinRow(p, selected, p == inUse) && !selected) {
        dialogsOf(app).editor.edit(p);
        if (m.resinTab == 1) m.resinTab = 0;
      }
    }
  }
  space(8);
  if (linkButton("+ New profile")) {
    resin::Profile base;
    base.Name = "New resin";
    base.Density = 1.1;
    base.BottleML = 1000;
    // The new profile takes the currency of the resin in use, or the euro sign when there is no
    // such resin or it names none.
    base.Currency = inUse && !inUse->Currency.empty() ? inUse->Currency : "\xE2\x82\xAC";
    dialogsOf(app).editor.startNew(base);
    // Properties is the one tab open to a profile that isn't stored yet.
    m.resinTab = 1;
  }
}

// ---- This print and Compare all ----

struct option {
  resin::ProfilePtr p;
  // For the whole print, not per millilitre.
  double cost = 0;
};

// One resin of a comparison: its name, the cost and time of this print with
// it, and a Use button. Where the name would not fit left of the figures,
// the figures go on a second line under it.
void optionRow(App& app, const resin::ProfilePtr& p, double vol, double height, double layer) {
  const ImVec2 o = ImGui::GetCursorScreenPos();
  const float W = std::max(1.0f, availW()), right = o.x + W;
  const std::string t = fmtSecs(printSeconds(p.get(), height, layer));
  const std::string c = fmtCost(*p, vol);
  const ImVec2 ts = textSize(fontMono, t, 12), cs = textSize(fontMono, c, 12);
  const float buttonLeft = right - px(64), tRight = buttonLeft - px(12);
  // What is left for the name once the button, the time column, the cost and the gaps are taken.
  // In a 400 point row with a 40 point cost: 400 - 64 - 12 - 90 - 40 - 12 = 182.
  const float oneLineRoom = tRight - px(90) - cs.x - px(12) - o.x;
  // A long name is shortened on one line as long as it gets 120 points. With the 182 above it
  // stays on one line; a 260 point row leaves 42, so a name wider than that moves the figures
  // below it.
  const bool twoLines = oneLineRoom < std::min(textSize(fontRegular, p->Name, 12).x, px(120));
  const float H = twoLines ? px(52) : px(36), mid = o.y + H / 2;
  ImDrawList* d = dl();
  const float nameY = twoLines ? o.y + px(7) : mid - textSize(fontRegular, p->Name, 12).y / 2;
  const std::string name =
      fitText(fontRegular, p->Name, 12, twoLines ? buttonLeft - px(12) - o.x : oneLineRoom);
  const ImVec2 ns = textSize(fontRegular, name, 12);
  drawText(d, fontRegular, name, 12, o.x, nameY, colText);
  noteLaid("name: ", p->Name, ImVec2(o.x, nameY), ImVec2(o.x + ns.x, nameY + ns.y));
  // The figures: cost then time, right-aligned in their columns on one
  // line, or from the left under the name.
  const float figY = twoLines ? o.y + H - px(7) - cs.y : mid - cs.y / 2;
  const float costX = twoLines ? o.x : tRight - px(90) - cs.x;
  const float timeX = twoLines ? o.x + cs.x + px(16) : tRight - ts.x;
  drawText(d, fontMono, c, 12, costX, figY, colText);
  noteLaid("cost: ", p->Name, ImVec2(costX, figY), ImVec2(costX + cs.x, figY + cs.y));
  drawText(d, fontMono, t, 12, timeX, figY, colMuted);
  noteLaid("time: ", p->Name, ImVec2(timeX, figY), ImVec2(timeX + ts.x, figY + ts.y));
  // Kept in a variable because the click below can change app.resin(), and BeginDisabled and
  // EndDisabled must see the same answer.
  const bool used = p == app.resin();
  ImGui::SetCursorScreenPos(ImVec2(buttonLeft, mid - px(14)));
  if (used) ImGui::BeginDisabled();
  if (secondaryButton(used ? "In use##use" : "Use##use", 64, 28) && !used) selectResin(app, p);
  if (used) ImGui::EndDisabled();
  // The button moved the cursor, so it goes back to the row's corner and the Dummy claims the full
  // row; the next row then starts below it.
  ImGui::SetCursorScreenPos(o);
  ImGui::Dummy(ImVec2(W, H));
  d->AddLine(ImVec2(o.x, o.y + H - 0.5f), ImVec2(right, o.y + H - 0.5f), u32(colLine), 1.0f);
}

// Shows cost, amount, weight and time of the current print with one resin, then up to three
// cheaper ones.
void resinThisPrint(App& app, const resin::ProfilePtr& p) {
  if (!p) return;
  const printFigures f = printFig(app);
  if (!f.any) {
    hint("Open a model or a sliced file to see what the print costs with this resin.");
    return;
  }
  const double per = p->CostPerML();
  statRow("Cost", per > 0 ? fmtCost(*p, f.volumeML) : "set the bottle price", colText);
  statRow("Resin used", core::Sprintf("%.1f ml", f.volumeML), colText);
  // Grams per millilitre times millilitres: 1.1 and 50 ml give 55 g.
  if (p->Density > 0) statRow("Weight", advice::FmtWeightG(p->Density * f.volumeML), colText);
  const double secs = printSeconds(p.get(), f.heightMM, f.layerMM);
  if (secs > 0) statRow("Time with its preset", "~" + fmtSecs(secs), colText);
  space(8);
  // Without a preset for this layer height the banner says that times can't be estimated.
  if (p->PresetFor(f.layerMM)) {
    const pm7::Settings s = prep::SettingsFor(p.get(), f.layerMM);
    banner(0, core::Sprintf(
                  "Preset at %.2f mm layers: exposure %.1f s, %d bottom layers at %.0f "
                  "s, lift %s.",
                  f.layerMM, s.Exposure, int(s.BottomLayers), s.BottomExposure,
                  advice::FmtLift(s.LiftHeight, s.LiftSpeed, s.Lift2Height, s.Lift2Speed).c_str()));
  } else {
    banner(0, "No exposure presets in this profile: times cannot be estimated.");
  }
  if (const std::shared_ptr<slice::File> file = app.rooms->slicedFile(app);
      file && file->Resin.Density > 0 && file->Resin.BottleML > 0) {
    space(4);
    if (linkButton("Import the file's resin as a profile")) {
      // This clears the editor's selection, which p refers to when called from resinDetail. The
      // code below may compare p but must not dereference it.
      dialogsOf(app).editor.importFrom(*file);
      app.sh.m.resinTab = 1;
    }
  }
  std::vector<option> opts;
  for (const resin::ProfilePtr& q : app.resins->Profiles) {
    if (q == p) continue;
    const double qc = q->CostPerML();
    // Resins without a price are left out. With a price for this resin the others must be strictly
    // cheaper: at 0.04 per ml, 0.03 is listed and 0.04 is not. Without one, any priced resin
    // qualifies.
    if (!(qc > 0) || (per > 0 && !(qc < per))) continue;
    opts.push_back({q, qc * f.volumeML});
  }
  if (opts.empty()) return;
  // Stable, so resins of equal cost keep the store's order.
  std::stable_sort(opts.begin(), opts.end(),
                   [](const option& a, const option& b) { return a.cost < b.cost; });
  space(14);
  caption("Cheaper for this print");
  for (size_t i = 0; i < opts.size() && i < 3; i++) {
    // The rows' buttons share their labels, so the index keeps their ids apart.
    ImGui::PushID(int(i));
    optionRow(app, opts[i].p, f.volumeML, f.heightMM, f.layerMM);
    ImGui::PopID();
  }
  space(4);
  if (linkButton(core::Sprintf("Compare all %d", int(app.resins->Profiles.size()))))
    app.sh.m.resinTab = 3;
}

void resinCompare(App& app) {
  const printFigures f = printFig(app);
  if (!f.any) {
    hint("Open a model or a sliced file to compare resins for it.");
    return;
  }
  // Sorts a copy of the pointers, so the profile list on the left keeps its order.
  std::vector<resin::ProfilePtr> all = app.resins->Profiles;
  std::stable_sort(all.begin(), all.end(),
                   [](const resin::ProfilePtr& a, const resin::ProfilePtr& b) {
                     const double ca = a->CostPerML(), cb = b->CostPerML();
                     const bool pa = ca > 0, pb = cb > 0;
                     // Priced resins go before those without a price, which count as equal among
                     // themselves and keep their order. Costs of 0.03, none and 0.02 come out as
                     // 0.02, 0.03, none.
                     if (pa != pb) return pa;
                     return pa && ca < cb;
                   });
  hint(core::Sprintf("%.1f ml, %.1f mm tall, %.2f mm layers. Time uses each resin's preset.",
                     f.volumeML, f.heightMM, f.layerMM));
  space(6);
  for (size_t i = 0; i < all.size(); i++) {
    ImGui::PushID(int(i));
    optionRow(app, all[i], f.volumeML, f.heightMM, f.layerMM);
    ImGui::PopID();
  }
}

// The heading and summary are read from the draft, so they follow what is typed in Properties
// before it is saved.
void resinDetail(App& app) {
  resinEditor& ed = dialogsOf(app).editor;
  modalState& m = app.sh.m;
  if (!ed.sel && !ed.dirty) {
    hint("Select a resin.");
    return;
  }
  withFont(fontSemiBold, 15, [&] { ImGui::TextUnformatted(ed.draft.Name.c_str()); });
  std::vector<std::string> parts;
  if (!ed.draft.Brand.empty()) parts.push_back(ed.draft.Brand);
  if (!ed.draft.Type.empty()) parts.push_back(ed.draft.Type);
  if (ed.draft.BottleML > 0) parts.push_back(core::Sprintf("%.0f ml bottle", ed.draft.BottleML));
  if (ed.draft.Builtin) parts.push_back("built-in");
  std::string summary;
  // The separator goes before each part but the first, so empty fields leave no stray dots.
  for (size_t i = 0; i < parts.size(); i++) summary += (i ? " \xC2\xB7 " : "") + parts[i];
  hint(summary);
  space(8);
  const bool stored = bool(ed.sel);
  // A new draft has no stored profile for the other tabs to work on, so they are disabled below
  // and a tab left over from before is corrected here.
  if (!stored && m.resinTab != 1) m.resinTab = 1;
  // 440 points wide, or the width there is (the labels take two rows when
  // they do not fit in one).
  segResult r =
      segmented("##rtabs", {"This print", "Properties", "Presets", "Compare all"}, m.resinTab,
                {!stored, false, !stored, !stored}, std::min(440.0f, availW() / uiScale), 30);
  m.resinTab = r.index;
  space(12);
  switch (m.resinTab) {
    case 0:
      resinThisPrint(app, ed.sel);
      break;
    case 1:
      resinForm(app);
      break;
    case 2:
      manufacturerData(ed.draft);
      break;
    case 3:
      resinCompare(app);
      break;
    default:
      break;
  }
}

}  // namespace

// ---- The dialog body ----

bool resinModal(App& app, float x, float y, float w, float h) {
  // resinList, resinThisPrint and resinCompare use app.resins without testing it, so the dialog
  // must not get that far without a store.
  if (!app.resins) return true;
  // At scale 1 a body 1000 wide gives the list 280, one 700 wide gives it 238, and one 400 wide
  // gives it the minimum of 180.
  auto body = [&](float bx, float by, float bw, float bh) {
    // The list keeps 280 points where the dialog has the room, and gives
    // the detail column its share in a narrow window.
    const float listW = std::min(px(280), std::max(px(180), bw * 0.34f));
    scrollRegion(
        "##rlist", [&] { resinList(app); }, bx, by, listW, bh, colRail, px(14), px(14));
    edge(ImVec2(bx + listW - 0.5f, by), ImVec2(bx + listW - 0.5f, by + bh));
    scrollRegion(
        "##rdetail", [&] { resinDetail(app); }, bx + listW, by, std::max(1.0f, bw - listW), bh,
        colPanel, px(24), px(18));
  };
  auto footer = [&](float right, float cy) {
    resinEditor& ed = dialogsOf(app).editor;
    const resin::ProfilePtr inUse = app.resin();
    // False with nothing selected, so the label below reads the selection's name just when there
    // is one.
    const bool canUse = ed.sel && ed.sel != inUse;
    const std::string useLabel = (canUse ? "Use " + ed.sel->Name : std::string("In use")) + "##ru";
    int clicked =
        footerButtons({"Close##rc", useLabel}, 1, {false, !canUse || ed.dirty}, right, cy);
    if (clicked == 0) closeModal(app);
    if (clicked == 1) {
      selectResin(app, ed.sel);
      closeModal(app);
    }
  };
  return modalFrame("Resin & cost", "", body, footer, x, y, w, h);
}

}  // namespace ui
