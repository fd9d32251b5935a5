#include "ui/viewer/cavities.h"

#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>

#include "core/text.h"
#include "ui/dialogs/state.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"
#include "ui/viewer/layerview.h"

namespace ui {
namespace {

const ImVec4 kOkGreen(0.45f, 0.85f, 0.45f, 1);
const ImVec4 kTipBlue(0.45f, 0.80f, 1.0f, 1);
const ImVec4 kProblem(1.0f, 0.75f, 0.20f, 1);

bool noRanges(const resin::Profile& p) {
  return p.Presets.empty() && !p.LayerHeight.Set() && !p.Exposure.Set() &&
         !p.BottomExposure.Set() && !p.BottomLayers.Set() && !p.LiftSpeed.Set();
}

}  // namespace

void cavityView::update(const analysis::Stats& s) {
  all = s.Cavities;
  refilter();
}

void cavityView::refilter() {
  shown.clear();
  for (size_t i = 0; i < all.size(); i++)
    if (all[i].VolumeMM3 >= minVol) shown.push_back(int(i));
  std::stable_sort(shown.begin(), shown.end(), [&](int a, int b) {
    return all[size_t(a)].VolumeMM3 > all[size_t(b)].VolumeMM3;
  });
  selected = -1;
}

bool cavityView::visible(int64_t c) const {
  return c >= 0 && size_t(c) < all.size() && all[size_t(c)].VolumeMM3 >= minVol;
}

void gotoCavity(App& app, int i) {
  std::shared_ptr<document> d = currentDoc(app);
  if (!d || i < 0 || size_t(i) >= d->cavs.shown.size()) return;
  const int ci = d->cavs.shown[size_t(i)];
  if (ci < 0 || size_t(ci) >= d->cavs.all.size()) return;
  d->cavs.selected = i;
  d->issues.selected = -1;
  const analysis::Cavity c = d->cavs.all[size_t(ci)];
  requestLayer(app, int(c.MaxLayer));
  d->viewer->focus(c.CX, c.CY, boxSizeMM(d->file->Printer, c.MinX, c.MinY, c.MaxX, c.MaxY));
  d->viewer->flash = std::chrono::steady_clock::now();
}

void cavityList(App& app, document& d) {
  separatorText("Resin traps & suction cups");
  if (!d.stats) {
    ImGui::TextDisabled("%s", analysingText(d).c_str());
    return;
  }
  cavityView& cv = d.cavs;
  int traps = 0, cups = 0;
  for (int i : cv.shown)
    (cv.all[size_t(i)].Kind == analysis::CavityKind::ResinTrap ? traps : cups)++;
  const int listed = int(cv.shown.size()), hidden = int(cv.all.size()) - listed;
  if (listed > 0) {
    ImGui::TextColored(colTrap, "%d trap%s", traps, traps == 1 ? "" : "s");
    ImGui::SameLine();
    ImGui::TextColored(colCup, "%d suction cup%s", cups, cups == 1 ? "" : "s");
  } else {
    ImGui::TextColored(kOkGreen, "None above the size filter.");
  }
  if (hidden > 0) {
    ImGui::SameLine();
    ImGui::TextDisabled("(+%d smaller)", hidden);
  }
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip(
        "Resin trap: a hollow sealed on every side. Uncured resin stays inside;\nadd a drain hole "
        "near its first layer and a vent near its last.\n\nSuction cup: a hollow closed towards "
        "the plate and open only towards\nthe FEP while printing. Each peel pulls a vacuum in it. "
        "Add a vent at\nits closed end or turn the opening towards the plate.");
  ImGui::SetNextItemWidth(stepFieldWidth("0000.0"));
  float v = cv.minVol;
  if (ImGui::InputFloat("min mm\xC2\xB3", &v, 1.0f, 10.0f, "%.1f")) {
    cv.minVol = std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
    app.prefs.MinCavityVolume = cv.minVol;
    app.savePrefs();
    cv.refilter();
  }
  if (listed == 0) return;
  const float rowH = ImGui::GetTextLineHeightWithSpacing();
  const float hgt = rowH * float(std::min(listed, 6) + 1) + 8;
  if (!ImGui::BeginTable("cavities", 4,
                         ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV |
                             ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY,
                         ImVec2(0, hgt)))
    return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Kind");
  ImGui::TableSetupColumn("Layers");
  ImGui::TableSetupColumn("Volume mm\xC2\xB3");
  ImGui::TableSetupColumn("Section mm\xC2\xB2");
  ImGui::TableHeadersRow();
  for (int i = 0; i < listed; i++) {
    const analysis::Cavity& c = cv.all[size_t(cv.shown[size_t(i)])];
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::PushStyleColor(ImGuiCol_Text,
                          c.Kind == analysis::CavityKind::ResinTrap ? colTrap : colCup);
    const std::string label = std::string(analysis::String(c.Kind)) + "##cav" + std::to_string(i);
    if (ImGui::Selectable(label.c_str(), i == cv.selected, ImGuiSelectableFlags_SpanAllColumns))
      gotoCavity(app, i);
    ImGui::TableNextColumn();
    ImGui::Text("%lld\xE2\x80\x93%lld", (long long)c.FirstLayer, (long long)c.LastLayer);
    ImGui::TableNextColumn();
    ImGui::Text("%.1f", c.VolumeMM3);
    ImGui::TableNextColumn();
    ImGui::Text("%.1f", c.MaxAreaMM2);
    ImGui::PopStyleColor();
  }
  ImGui::EndTable();
}

std::vector<resin::Finding> sortedFindings(std::vector<resin::Finding> f) {
  std::stable_sort(f.begin(), f.end(), [](const resin::Finding& a, const resin::Finding& b) {
    return int(a.Severity) > int(b.Severity);
  });
  return f;
}

bool settingsMatch(const std::vector<resin::Finding>& f) {
  return std::all_of(f.begin(), f.end(),
                     [](const resin::Finding& x) { return x.Severity == resin::Severity::Tip; });
}

void settingsChecks(App& app, document& d) {
  resin::ProfilePtr p = app.resin();
  if (!p) return;
  separatorText(("Settings vs " + p->Name).c_str());
  if (noRanges(*p)) {
    ImGui::TextDisabled("This profile has no recommended ranges.");
    if (ImGui::SmallButton("Edit profile...")) {
      dialogsOf(app).editor.edit(p);  // an unchanged copy of this profile
      openModal(app, kResinDialog);
    }
    return;
  }
  const std::vector<resin::Finding> fs =
      sortedFindings(resin::Check(*p, d.settings, d.file->Printer.Name));
  if (settingsMatch(fs))
    ImGui::TextColored(kOkGreen, "Settings match the resin's recommendations.");
  for (const resin::Finding& f : fs) {
    if (f.Severity == resin::Severity::Tip)
      ImGui::TextColored(kTipBlue, "+");
    else if (f.Severity == resin::Severity::Warn)
      ImGui::TextColored(kProblem, "!");
    else
      ImGui::TextDisabled("i");
    ImGui::SameLine();
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(f.Message.c_str());
    ImGui::PopTextWrapPos();
  }
}

}  // namespace ui
