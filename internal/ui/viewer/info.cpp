#include "ui/viewer/info.h"

#include <epoxy/gl.h>
#include <imgui.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>

#include "advice/advice.h"
#include "core/text.h"
#include "ui/dialogs/resins.h"
#include "ui/dialogs/state.h"
#include "ui/kit/figures.h"
#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/shell/loading.h"
#include "ui/shell/modal.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"

namespace ui {

std::string liftText(double liftMM, double speedMMs, double lift2MM, double speed2MMs) {
  return advice::FmtLift(liftMM, speedMMs, lift2MM, speed2MMs);
}

std::vector<infoRow> fileRows(const slice::File& f) {
  // Photon Workshop files do not name their slicer.
  return {{"Name", baseName(f.Path)},
          {"Format", f.Format},
          {"Slicer", f.Summary.Software.empty() ? "\xE2\x80\x93" : f.Summary.Software}};
}

std::vector<infoRow> printerRows(const slice::Printer& p) {
  // The name and build height only when the file states them.
  std::vector<infoRow> r;
  if (!p.Name.empty()) r.push_back({"Model", p.Name});
  r.push_back(
      {"Resolution", core::Sprintf("%lld \xC3\x97 %lld px", (long long)p.ResX, (long long)p.ResY)});
  r.push_back({"Pixel", core::Sprintf("%.1f \xC3\x97 %.1f \xC2\xB5m", p.PixelX, p.PixelY)});
  r.push_back({"Plate", core::Sprintf("%.1f \xC3\x97 %.1f mm", double(p.ResX) * p.PixelX / 1000,
                                      double(p.ResY) * p.PixelY / 1000)});
  if (p.BuildZ > 0) r.push_back({"Max Z", core::Sprintf("%.0f mm", p.BuildZ)});
  return r;
}

std::vector<infoRow> printRows(const slice::File& f, const slice::Settings& s,
                               const analysis::Stats* stats) {
  std::vector<infoRow> r = {
      {"Layers", std::to_string(f.LayerCount())},
      {"Height", core::Sprintf("%.2f mm", f.HeightMM())},
      {"Layer height", core::Sprintf("%.3f mm", s.LayerHeight)},
      {"Bottom exposure", advice::FmtBottom(s)},
      {"Normal exposure", core::Sprintf("%.2f s", s.Exposure)},
      {"Lift", liftText(s.LiftHeight, s.LiftSpeed, f.Lift2.Height, f.Lift2.Speed)},
      {"Print time (slicer)", fmtDuration(f.Summary.PrintTime)},
      {"Volume (slicer)", core::Sprintf("%.2f ml", f.Summary.VolumeML)},
  };
  if (stats) {
    r.push_back({"Volume (measured)", core::Sprintf("%.2f ml", stats->VolumeML)});
    r.push_back({"Largest layer", advice::FmtAreaMM2(stats->MaxArea) +
                                      core::Sprintf(" @ %lld", (long long)stats->MaxLayer)});
  }
  if (f.Summary.Cost > 0)
    r.push_back({"Cost (slicer)", fmtMoney(f.Summary.Cost, f.Summary.Currency)});
  return r;
}

std::vector<infoRow> resinRows(const resin::Profile& p, double volumeML) {
  std::vector<infoRow> r;
  if (p.Density > 0) r.push_back({"Weight", advice::FmtWeightG(volumeML * p.Density)});
  const double perML = p.CostPerML();
  r.push_back({"Cost", perML > 0 ? fmtMoney(perML * volumeML, p.Currency)
                                 : std::string("set the bottle price in the profile")});
  return r;
}

float previewScale(int w, int h, float vw, float vh) {
  float s = 1;
  if (w > 0) s = std::min(s, 0.8f * vw / float(w));
  if (h > 0) s = std::min(s, 0.7f * vh / float(h));
  return s;
}

float infoLabelWidth(const std::vector<const std::vector<infoRow>*>& tables) {
  float w = 0;
  for (const std::vector<infoRow>* t : tables)
    if (t)
      for (const infoRow& r : *t) w = std::max(w, ImGui::CalcTextSize(r.label.c_str()).x);
  return w + px(24);
}

void infoTable(const std::string& title, const std::vector<infoRow>& rows, float labelW) {
  if (title.rfind("##", 0) != 0) separatorText(title.c_str());
  if (!(labelW > 0)) labelW = infoLabelWidth({&rows});
  if (!ImGui::BeginTable(title.c_str(), 2, ImGuiTableFlags_SizingStretchProp)) return;
  ImGui::TableSetupColumn("label", ImGuiTableColumnFlags_WidthFixed, labelW);
  ImGui::TableSetupColumn("value", ImGuiTableColumnFlags_WidthStretch);
  for (const infoRow& r : rows) {
    ImGui::TableNextRow();
    ImGui::TableNextColumn();
    ImGui::TextDisabled("%s", r.label.c_str());
    ImGui::TableNextColumn();
    ImGui::TextUnformatted(r.value.c_str());
  }
  ImGui::EndTable();
}

void resinSection(App& app, document& d, float labelW) {
  separatorText("Resin");
  resin::ProfilePtr p = app.resin();
  if (!p) {
    ImGui::TextDisabled("No resin profiles.");
    return;
  }
  ImGui::SetNextItemWidth(-90);
  if (ImGui::BeginCombo("##resin", p->Name.c_str())) {
    for (size_t i = 0; i < app.resins->Profiles.size(); i++) {
      const resin::ProfilePtr& q = app.resins->Profiles[i];
      ImGui::PushID(int(i));
      if (ImGui::Selectable(q->Name.c_str(), q == p)) {
        app.prefs.Resin = q->Name;
        app.savePrefs();
      }
      ImGui::PopID();
    }
    ImGui::EndCombo();
  }
  ImGui::SameLine();
  if (ImGui::Button("Edit...")) {
    dialogsOf(app).editor.edit(p);
    dialogsOf(app).editor.open = true;
  }
  const slice::Resin& fr = d.file->Resin;
  if (fr.Density > 0 && fr.BottleML > 0) {
    ImGui::TextDisabled("File has resin data:");
    ImGui::SameLine();
    if (ImGui::SmallButton("import as profile")) dialogsOf(app).editor.importFrom(*d.file);
  }
  if (d.stats) infoTable("##resinrows", resinRows(*p, d.stats->VolumeML), labelW);
}

void previewModal(App& app, document& d) {
  (void)app;
  const ImGuiViewport* vp = ImGui::GetMainViewport();
  ImGui::SetNextWindowSizeConstraints(ImVec2(0, 0), ImVec2(0.9f * vp->Size.x, 0.9f * vp->Size.y));
  if (!ImGui::BeginPopupModal("Printer preview", nullptr, ImGuiWindowFlags_AlwaysAutoResize))
    return;
  const std::vector<slice::Image>& imgs = d.file->Previews;
  if (d.previews.empty()) {
    for (const slice::Image& im : imgs) {
      GLuint t = 0;
      glGenTextures(1, &t);
      glBindTexture(GL_TEXTURE_2D, t);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
      const bool ok = im.W > 0 && im.H > 0 && im.Pix.size() >= size_t(im.W) * size_t(im.H) * 4;
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, ok ? im.W : 1, ok ? im.H : 1, 0, GL_RGBA,
                   GL_UNSIGNED_BYTE, ok ? im.Pix.data() : nullptr);
      glBindTexture(GL_TEXTURE_2D, 0);
      d.previews.push_back(t);
    }
  }
  auto draw = [&](size_t i) {
    const slice::Image& im = imgs[i];
    ImGui::TextDisabled("%d x %d px", im.W, im.H);
    const float s = previewScale(im.W, im.H, vp->Size.x, vp->Size.y);
    if (i < d.previews.size())
      ImGui::Image(ImTextureID(intptr_t(d.previews[i])),
                   ImVec2(std::max(1.0f, float(im.W) * s), std::max(1.0f, float(im.H) * s)));
  };
  if (imgs.size() == 1) {
    draw(0);
  } else if (ImGui::BeginTabBar("##previews")) {
    for (size_t i = 0; i < imgs.size(); i++) {
      const std::string tab = core::Sprintf("Preview %d", int(i) + 1);
      if (ImGui::BeginTabItem(tab.c_str())) {
        draw(i);
        ImGui::EndTabItem();
      }
    }
    ImGui::EndTabBar();
  }
  if (ImGui::Button("Close") || ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Escape)))
    ImGui::CloseCurrentPopup();
  ImGui::EndPopup();
}

void infoBody(App& app) {
  std::shared_ptr<document> dp = openDoc(app);
  if (!dp) {
    ImGui::TextDisabled("No file");
    return;
  }
  document& d = *dp;
  const slice::File& f = *d.file;
  // One label column width for every table, so their values line up.
  const std::vector<infoRow> file = fileRows(f), printer = printerRows(f.Printer),
                             print = printRows(f, d.settings, d.stats.get());
  std::vector<infoRow> resinR;
  if (resin::ProfilePtr p = app.resin(); p && d.stats) resinR = resinRows(*p, d.stats->VolumeML);
  const float labelW = infoLabelWidth({&file, &printer, &print, &resinR});
  infoTable("File", file, labelW);
  infoTable("Printer", printer, labelW);
  infoTable("Print", print, labelW);
  resinSection(app, d, labelW);
  if (!f.Previews.empty()) {
    ImGui::Spacing();
    if (ImGui::Button("Printer preview...")) ImGui::OpenPopup("Printer preview");
    previewModal(app, d);
  }
}

bool fileInfoModal(App& app, float x, float y, float w, float h) {
  const std::string path = openDoc(app) ? openDoc(app)->file->Path : std::string();
  return scrollModal(
      "File info", path, "##fi", [&] { infoBody(app); }, x, y, w, h);
}

}  // namespace ui
