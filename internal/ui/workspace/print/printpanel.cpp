// The drawn print settings blocks: the print profile row and the layer
// height, exposure and motion fields of the selected object.
#include <imgui.h>
#include <imgui_stdlib.h>

#include <cmath>

#include "advice/advice.h"
#include "core/text.h"
#include "prep/settings.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"
#include "ui/shell/shell.h"
#include "ui/viewer/info.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/print/printsettings.h"

namespace ui {
namespace {

// Places the cursor for a field 150 pt wide ending at the content's right.
void fieldLabel(const char* label) {
  ImGui::AlignTextToFramePadding();
  ImGui::PushStyleColor(ImGuiCol_Text, colMuted);
  ImGui::TextUnformatted(label);
  ImGui::PopStyleColor();
  ImGui::SameLine();
  float right = ImGui::GetWindowContentRegionMax().x;
  ImGui::SetCursorPosX(std::max(ImGui::GetCursorPosX(), right - px(150)));
  ImGui::SetNextItemWidth(px(150));
}

// Exposures, lift heights and speeds a print needs above 0: their fields
// store at least this.
constexpr double kLeastPrintable = 0.1;

// A float field; the stored value is the entry, or least when the entry is
// below it (by default negatives become 0).
void floatField(const char* label, const char* unit, double& v, const char* fmt, float step,
                double least = 0) {
  ImGui::PushID(label);
  fieldLabel(label);
  float f = float(v);
  const std::string format = std::string(fmt) + " " + unit;
  bool changed = false;
  withFont(fontMono, 13,
           [&] { changed = ImGui::InputFloat("##v", &f, step, step * 10, format.c_str()); });
  if (changed) v = fieldValue(f, least);
  ImGui::PopID();
}

// An integer field; the stored value is the entry clamped to 0..200.
void intField(const char* label, int64_t& v, const char* tip) {
  ImGui::PushID(label);
  fieldLabel(label);
  int n = int(std::clamp<int64_t>(v, -1000000, 1000000));
  bool changed = false;
  withFont(fontMono, 13, [&] { changed = ImGui::InputInt("##v", &n); });
  if (tip != nullptr) itemTooltip(tip);
  if (changed) v = layerField(n);
  ImGui::PopID();
}

std::string durationText(double seconds) {
  if (!(seconds > 0)) return "–";
  return advice::FmtDuration(advice::Duration(core::TruncToInt64(seconds * 1e9)));
}

void profileAdjust(App& app, prep::Profile& prof) {
  struct slider {
    const char *id, *label;
    double prep::Profile::*f;
    float lo, hi;
  };
  const slider sliders[] = {{"##lh", "Lift height", &prep::Profile::LiftH, 50, 200},
                            {"##ls", "Lift and retract speed", &prep::Profile::LiftS, 30, 250},
                            {"##w", "Rest before exposure", &prep::Profile::Wait, 0, 400}};
  for (const slider& s : sliders) {
    float pct = float(prof.*s.f * 100);
    if (sliderRow(s.id, s.label, core::Sprintf("%.0f %%", pct), pct, s.lo, s.hi).changed) {
      prof.*s.f = factorFromPercent(pct);
    }
  }
  prof.LiftH = std::max(prof.LiftH, 0.05);
  prof.LiftS = std::max(prof.LiftS, 0.05);
  prof.Wait = std::max(prof.Wait, 0.01);
  hint("Percent of the resin's values, normal layers only.");

  ImGui::SetNextItemWidth(std::max(1.0f, availW() - px(128)));
  ImGui::InputTextWithHint("##pname", "Name", &printOf(app).name);
  ImGui::SameLine();
  const bool ok = canSaveProfileAs(printOf(app).name);
  if (!ok) ImGui::BeginDisabled();
  bool save = secondaryButton("Save as profile", 120, 26);
  if (!ok) ImGui::EndDisabled();
  if (isBuiltinProfileName(trimmedName(printOf(app).name)) &&
      ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s", "The built-in profiles keep their names.");
  }
  if (save && ok) {
    prof = saveProfileAs(printOf(app).user, prof, printOf(app).name);
    saveProfiles(app);
  }
  for (const prep::Profile& u : printOf(app).user) {
    if (u.Name != prof.Name) continue;
    if (linkButton("Delete \"" + u.Name + "\"##pdel")) {
      deleteUserProfile(printOf(app).user, u.Name);
      saveProfiles(app);
    }
    break;
  }
}

void profileChoice(App& app, prep::Profile& prof) {
  const std::vector<prep::Profile> choices = profileChoices(printOf(app).user);
  const int sel = selectedProfile(choices, prof);
  const size_t nBuiltin = prep::BuiltinProfiles().size();
  if (choices.size() > 4) {
    ImGui::SetNextItemWidth(availW());
    const std::string preview = prof.Name + (sel < 0 ? " (changed)" : "");
    if (ImGui::BeginCombo("##prof", preview.c_str())) {
      for (size_t i = 0; i < choices.size(); i++) {
        if (i == nBuiltin) ImGui::Separator();
        ImGui::PushID(int(i));
        if (ImGui::Selectable(choices[i].Name.c_str(), int(i) == sel)) prof = choices[i];
        ImGui::PopID();
      }
      ImGui::EndCombo();
    }
    return;
  }
  std::vector<std::string> labels;
  for (const prep::Profile& p : choices) labels.push_back(p.Name);
  segResult r = segmented("##prof", labels, sel, {}, 0, 32);
  if (r.changed && r.index >= 0 && r.index < int(choices.size())) prof = choices[r.index];
}

}  // namespace

printState& printOf(App& app) { return roomPart<printState>(workOf(app).print); }

void loadProfiles(App& app) {
  if (app.configDir.empty()) return;
  auto profs = prep::LoadProfiles(app.configDir / "profiles.yaml");
  if (profs.ok())
    printOf(app).user = *profs;
  else
    app.errorMsg = "print profiles: " + profs.error().Message();
}

void saveProfiles(App& app) {
  if (app.configDir.empty()) return;
  core::Status st = prep::SaveProfiles(app.configDir / "profiles.yaml", printOf(app).user);
  if (!st.ok()) app.errorMsg = "print profiles: " + st.error().Message();
}

void profileRow(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  caption("Print profile");
  profileChoice(app, pp.prof);
  if (printOf(app).adjust) {
    ImGui::SetNextItemOpen(true);
    printOf(app).adjust = false;
  }
  if (ImGui::TreeNode("Adjust##prof")) {
    profileAdjust(app, pp.prof);
    ImGui::TreePop();
  }
  const pm7::Settings s = pp.prof.Apply(pp.set);
  statRow("Lift (normal layers)", liftText(s.LiftHeight, s.LiftSpeed, s.Lift2Height, s.Lift2Speed),
          colText);
  statRow("Retract, rest", core::Sprintf("%s, %.1f s", retractText(s).c_str(), s.OffTime), colText);
  const double height = doc.cur.M.HeightMM;
  if (height > 0 && pp.set.LayerHeight > 0) {
    double secs = prep::PrintSeconds(s, layerCount(height, pp.set.LayerHeight));
    statRow("Print time (before the large-layer slowdown)", durationText(secs), colText);
  }
  toggleRow("Slower lift on large layers", pp.split);
  itemTooltip(
      "Layers with a large cross-section, or over a cavity open to the FEP,\npull hardest on it: "
      "they peel 40 % slower and 20 % higher\n(64 % slower at twice the size).");
  if (pp.split) {
    sliderRow("##split", "Large means over", core::Sprintf("%.0f cm²", pp.splitCM2), pp.splitCM2, 2,
              100);
  }
  hint(
      "Bottom layers keep the resin's values. Per-layer lift is written in the file; check that "
      "your printer honours it.");
  separator();
}

void sliceSettings(App& app, meshDoc& doc) {
  prepState& pp = doc.pp;
  resin::ProfilePtr r = app.resin();
  const std::string resinName = r ? r->Name : "no resin";

  const std::vector<layerChoice> choices = layerChoices(r.get());
  std::vector<std::string> labels;
  for (const layerChoice& c : choices) labels.push_back(c.label);
  caption("Layer height");
  segResult seg = segmented("##layerh", labels, litLayerChoice(choices, pp.layerH), {}, 0, 30);
  if (seg.changed && seg.index >= 0 && seg.index < int(choices.size())) {
    pp.layerH = choices[seg.index].mm;
    pp.layerHSet = true;
  }
  hint("• the resin has a preset for this height; others are interpolated.");
  if (r && r->Type == "high-speed" && pp.layerH < 0.1) {
    banner(0,
           "This resin is made for 0.10 mm layers: half the layers, print time and file size. "
           "Keep thinner layers for fine detail.");
    if (linkButton("Use 0.10 mm##fast")) {
      pp.layerH = 0.1;
      pp.layerHSet = true;
    }
  }
  separator();
  caption("Exposure and motion  ·  from " + resinName);

  pm7::Settings& s = pp.set;
  floatField("Exposure", "s", s.Exposure, "%.2f", 0.1f, kLeastPrintable);
  floatField("Rest before exposure", "s", s.OffTime, "%.1f", 0.1f);
  floatField("Bottom exposure", "s", s.BottomExposure, "%.1f", 1, kLeastPrintable);
  intField("Bottom layers", s.BottomLayers, nullptr);
  intField("Transition layers", s.TransitionLayers,
           "Layers after the bottom ones whose exposure steps down to normal.");

  bool two = s.Lift2Height > 0 && s.Lift2Speed > 0;
  if (toggleRow("Two-stage lift", two)) s = two ? prep::TwoStage(s) : prep::OneStage(s);
  itemTooltip(
      "Peel slowly off the FEP, where the suction is, then lift and come back fast:\nsafer on "
      "large layers for a fraction of a second per layer.");
  if (s.Lift2Height > 0 && s.Lift2Speed > 0) {
    floatField("Peel height", "mm", s.LiftHeight, "%.1f", 0.5f, kLeastPrintable);
    floatField("Peel speed", "mm/s", s.LiftSpeed, "%.1f", 0.5f, kLeastPrintable);
    floatField("Then lift", "mm", s.Lift2Height, "%.1f", 0.5f);
    floatField("at", "mm/s", s.Lift2Speed, "%.1f", 0.5f);
    floatField("Retract speed", "mm/s", s.Retract2Speed, "%.1f", 0.5f, kLeastPrintable);
    floatField("Last mm down at", "mm/s", s.RetractSpeed, "%.1f", 0.5f, kLeastPrintable);
  } else {
    floatField("Lift height", "mm", s.LiftHeight, "%.1f", 0.5f, kLeastPrintable);
    floatField("Lift speed", "mm/s", s.LiftSpeed, "%.1f", 0.5f, kLeastPrintable);
    floatField("Retract speed", "mm/s", s.RetractSpeed, "%.1f", 0.5f, kLeastPrintable);
  }
  floatField("Bottom lift height", "mm", s.BottomLiftHeight, "%.1f", 0.5f, kLeastPrintable);
  floatField("Bottom lift speed", "mm/s", s.BottomLiftSpeed, "%.1f", 0.5f, kLeastPrintable);

  if (linkButton("Reset to the resin's values") && r) s = prep::SettingsFor(r.get(), pp.layerH);
  hint("These are the Balanced values; the profile above scales the normal layers' motion.");
  s.LayerHeight = pp.layerH;

  if (pp.res && pp.layerH > 0) {
    float top = 0;
    bool any = false;
    for (const mesh::Vec& v : pp.res->Placed.V) {
      if (!any || v.Z > top) top = v.Z;
      any = true;
    }
    int64_t n = layerCount(top, pp.layerH);
    double secs = prep::PrintSeconds(pp.prof.Apply(s), n);
    ImGui::BeginDisabled();
    ImGui::TextUnformatted(
        core::Sprintf("%lld layers, about %s", (long long)n, durationText(secs).c_str()).c_str());
    ImGui::EndDisabled();
  }
}

void unprintableBanner(const meshDoc& doc) {
  if (const std::string faults = unprintableText(printSettings(doc)); !faults.empty())
    banner(1, faults);
}

void printSettingsBody(App& app) {
  if (!workOf(app).mdoc) return;
  prepSync(app, *workOf(app).mdoc);
  unprintableBanner(*workOf(app).mdoc);
  profileRow(app, *workOf(app).mdoc);
  sliceSettings(app, *workOf(app).mdoc);
}

bool printModal(App& app, float x, float y, float w, float h) {
  if (!workOf(app).mdoc) return true;
  return modalFrame(
      "Print settings", "Layer height and exposure for slicing, from the resin's presets.",
      [&](float bx, float by, float bw, float bh) {
        scrollRegion(
            "##ps", [&] { printSettingsBody(app); }, bx, by, bw, bh, colPanel, px(24), px(16));
      },
      [&](float right, float cy) {
        if (footerButtons({"Done##psd"}, 0, {}, right, cy) == 0) closeModal(app);
      },
      x, y, w, h);
}

bool printKeyword(App& app, const std::string& w) {
  if (w != "profadj") return false;
  printOf(app).adjust = true;
  return true;
}

}  // namespace ui
