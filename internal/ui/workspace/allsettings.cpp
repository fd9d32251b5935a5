// The "All prepare settings" page, the summary of an installed result and
// the placement of a prepared result in the model view.
#include <imgui.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/workspace/allsettings.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

const ImVec4 kWarnText{1.0f, 0.75f, 0.2f, 1};
constexpr float kFieldW = 110;  // pixels, not scaled

std::string lastElement(const std::string& p) {
  const size_t k = p.find_last_of("/\\");
  return k == std::string::npos ? p : p.substr(k + 1);
}

void separatorText(const char* text) {
  ImGui::Spacing();
  ImGui::TextUnformatted(text);
  ImGui::Separator();
}

void tooltip(const char* text) {
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", text);
}

bool inputMM(const char* label, float& v) {
  ImGui::SetNextItemWidth(kFieldW);
  return ImGui::InputFloat(label, &v, 1, 10, "%.1f");
}

}  // namespace

void prepSummary(App&, meshDoc& d) {
  const prep::Prepared* r = d.pp.res.get();
  if (!r) return;
  if (r->Sup) {
    const support::Result& s = *r->Sup;
    ImGui::Text("%d supports: %d light, %d medium, %d heavy \xc2\xb7 %.1f ml", int(s.Points.size()),
                s.Counts[0], s.Counts[1], s.Counts[2], s.VolumeMM3 / 1000);
    if (s.Dropped > 0)
      ImGui::TextColored(kWarnText, "%d points had no way down and got no support.", s.Dropped);
  }
  if (r->Hol) {
    const hollow::Result& h = *r->Hol;
    if (h.Cavities.empty()) {
      ImGui::TextDisabled("Hollow: the model is too thin for a cavity.");
    } else {
      const size_t n = h.Cavities.size();
      ImGui::Text("Hollow: %d cavit%s, %.1f ml saved, %d holes (orange)", int(n),
                  n == 1 ? "y" : "ies", h.SavedML, int(h.Holes.size()));
    }
  }
}

void prepareBody(App& app) {
  std::shared_ptr<meshDoc> d = workOf(app).mdoc;
  if (!d) {
    ImGui::TextDisabled("Open an STL to support and slice it.");
    return;
  }
  prepState& pp = d->pp;
  const prep::Printer* pr = prepSync(app, *d);
  if (!pr) {
    const std::string t =
        "Slicing is only available for the " + prep::Printers().front().Name + ".";
    ImGui::PushStyleColor(ImGuiCol_Text, kWarnText);
    ImGui::TextUnformatted(t.c_str());
    ImGui::PopStyleColor();
    ImGui::TextDisabled("Pick it under Orientation > Printer & setup.");
    return;
  }

  const bool busy = pp.busy;
  ImGui::BeginDisabled(busy);
  separatorText("Position");
  inputMM("X mm", pp.x);
  ImGui::SameLine();
  inputMM("Y mm", pp.y);
  tooltip("Offset of the model's centre from the plate centre.");
  ImGui::TextDisabled("Lift %.1f mm and overhang %.0f\xc2\xb0 are set under Orientation.",
                      d->opt.LiftMM, d->opt.OverhangDeg);

  separatorText("Supports");
  if (checkbox("Add supports", pp.supports)) search(app, *d);
  if (pp.supports) {
    const auto& dens = support::Densities;
    const int di = std::clamp(pp.density, 0, 2);
    ImGui::SetNextItemWidth(kFieldW);
    if (ImGui::BeginCombo("density", std::string(dens[size_t(di)].Name).c_str())) {
      for (int i = 0; i < 3; i++) {
        const std::string item =
            core::Sprintf("%s (%.1f mm apart)", std::string(dens[size_t(i)].Name).c_str(),
                          double(dens[size_t(i)].SpacingMM));
        if (ImGui::Selectable(item.c_str(), i == di)) pp.density = i;
      }
      ImGui::EndCombo();
    }
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kFieldW);
    if (ImGui::BeginCombo("preset", pp.presetLabel().c_str())) {
      for (int i = 0; i < 3; i++) {
        const support::Size& s = support::Sizes[size_t(i)];
        const std::string item =
            core::Sprintf("%s (tip %.2f, column %.1f, pad %.0f mm)", s.Name.c_str(), double(s.TipD),
                          double(s.ShaftD), double(presetBases[size_t(i)].padD));
        if (ImGui::Selectable(item.c_str(), i == pp.minSize && !pp.custom)) pp.applyPreset(i);
      }
      ImGui::EndCombo();
    }
    tooltip(
        "Chitubox's support presets. Supports holding more, or standing tall,\nuse the next size "
        "up. Light leaves the fewest marks.");
    ImGui::SameLine();
    if (ImGui::Button("Sizes...")) openModal(app, kSupportSizesDialog);
    checkbox("May stand on the model", pp.onModel);
    tooltip(
        "Where the way straight down is blocked, a support may rest on the model\n(leaves a small "
        "mark there). Off: it bends out on an arm and comes down\nto the base instead; a point "
        "with no way to the base at all is left\nunsupported and listed under Problems.");
    ImGui::SameLine();
    checkbox("Braces", pp.braces);
    tooltip("Cross-brace supports taller than 10 mm.");
    if (d->opt.LiftMM > 0) {
      int base = pp.base;
      ImGui::RadioButton("Pads", &base, 0);
      ImGui::SameLine();
      ImGui::RadioButton("Raft", &base, 1);
      pp.base = base == 1 ? support::BaseRaft : support::BasePads;
    } else {
      ImGui::TextDisabled("Lift is 0: the model prints on the plate, no base.");
    }
  }

  separatorText("Hollow");
  checkbox("Hollow the model", pp.hollow);
  if (pp.hollow) {
    ImGui::SetNextItemWidth(kFieldW);
    ImGui::InputFloat("wall mm", &pp.wall, 0.5f, 1, "%.1f");
    ImGui::SameLine();
    ImGui::SetNextItemWidth(kFieldW);
    ImGui::InputFloat("holes mm", &pp.hole, 0.5f, 1, "%.1f");
    tooltip(
        "Diameter of the drain hole (bottom) and vent (top) drilled into\nevery cavity. 0 drills "
        "none: the cavities become resin traps.");
    // Not-a-number typed into a field reads as the low end.
    pp.wall = pp.wall >= 0.8f ? std::min(pp.wall, 10.0f) : 0.8f;
    pp.hole = pp.hole >= 0 ? std::min(pp.hole, 10.0f) : 0.0f;
  }

  ImGui::Spacing();
  if (ImGui::Button(pp.supports ? "Generate supports" : "Prepare")) runPrepare(app, d);
  tooltip("Place the model, hollow it and add supports; the model view shows the result.");
  prepSummary(app, *d);

  separatorText("Slicing");
  unprintableBanner(*d);
  sliceSettings(app, *d);

  ImGui::Spacing();
  if (ImGui::Button("Slice & save .pm7...")) sliceSave(app, d);
  {
    const std::string t = "Slices for the " + pr->Name +
                          ", checks the result for unsupported\nislands (adding supports until "
                          "there are none) and writes a .pm7.";
    tooltip(t.c_str());
  }
  ImGui::EndDisabled();

  if (const std::shared_ptr<job> j = jobOf(app, *d); busy && (!j || !j->active())) {
    ImGui::SameLine();
    const double tot = double(pp.prog->Total.load());
    const float f = tot > 0 ? float(std::clamp(double(pp.prog->Done.load()) / tot, 0.0, 1.0)) : 0;
    progressBar(f, std::max(1.0f, ImGui::GetContentRegionAvail().x - 80), ImGui::GetFrameHeight(),
                pp.stage);
    ImGui::SameLine();
    if (ImGui::Button("Cancel") && pp.cancel) pp.cancel();
  }

  ImGui::BeginDisabled(busy);
  if (!pp.msg.empty()) {
    if (pp.warn) {
      ImGui::TextColored(kWarnText, "!");
      ImGui::SameLine();
    }
    ImGui::PushTextWrapPos(0);
    ImGui::TextUnformatted(pp.msg.c_str());
    ImGui::PopTextWrapPos();
  }
  if (!pp.saved.empty() && !busy) {
    const std::string label = "Open " + lastElement(pp.saved);
    if (ImGui::Button(label.c_str())) {
      App* a = &app;
      const std::string path = pp.saved;
      app.Post([a, path] { a->OpenAt(path, 0); });
    }
    tooltip("Opens the sliced file in the layer viewer with all checks.");
  }
  ImGui::EndDisabled();
}

bool prepareAllModal(App& app, float x, float y, float w, float h) {
  return scrollModal(
      "All prepare settings", "Every option of supports, hollowing and slicing on one page.",
      "##pa", [&] { prepareBody(app); }, x, y, w, h);
}

}  // namespace ui
