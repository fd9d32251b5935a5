#include "ui/viewer/issues.h"

#include <imgui.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/text.h"
#include "ui/kit/redraw.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/cavities.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/layerview.h"

namespace ui {
namespace {

const ImVec4 kOkGreen(0.45f, 0.85f, 0.45f, 1);

}  // namespace

void separatorText(const char* text) {
  ImGui::TextUnformatted(text);
  ImGui::Separator();
}

void issueView::update(const analysis::Stats& s) {
  all = s.Islands;
  selected = -1;
  refilter();
}

void issueView::refilter() {
  shown.clear();
  for (const analysis::Island& i : all)
    if (i.AreaMM2 >= minArea) shown.push_back(i);
  if (byArea)
    std::stable_sort(
        shown.begin(), shown.end(),
        [](const analysis::Island& a, const analysis::Island& b) { return a.Pixels > b.Pixels; });
  selected = -1;
}

float pulse(const void* owner, int item) {
  const pulseRuns::beat b =
      pulseRunsOf().at({owner, item}, ImGui::GetFrameCount(), pulseRuns::clock::now());
  if (b.running) requestFrames();  // the mark moves on its own
  return b.value;
}

int stepTarget(const std::vector<analysis::Island>& shown, int selected, int layer, int d) {
  const int n = int(shown.size());
  if (n == 0) return -1;
  int target;
  if (selected >= 0) {
    target = selected + d;
  } else {
    int j = 0;
    while (j < n && shown[size_t(j)].Layer < layer) j++;
    if (j == n) j = 0;
    target = d > 0 ? j : j - 1;
  }
  return (n + target % n) % n;
}

double boxSizeMM(const slice::Printer& p, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY) {
  return std::max(double(maxX - minX) * p.PixelX, double(maxY - minY) * p.PixelY) / 1000;
}

void gotoIsland(App& app, int i) {
  std::shared_ptr<document> d = currentDoc(app);
  if (!d || i < 0 || size_t(i) >= d->issues.shown.size()) return;
  d->issues.selected = i;
  d->cavs.selected = -1;
  d->issues.scrollTo = true;
  const analysis::Island is = d->issues.shown[size_t(i)];
  requestLayer(app, int(is.Layer));
  d->viewer->focus(is.CX, is.CY, boxSizeMM(d->file->Printer, is.MinX, is.MinY, is.MaxX, is.MaxY));
  d->viewer->flash = std::chrono::steady_clock::now();
  app.rooms->islandShown(app, *d, is);
}

void stepIsland(App& app, int dir) {
  std::shared_ptr<document> d = currentDoc(app);
  if (!d) return;
  const int t = stepTarget(d->issues.shown, d->issues.selected, d->layer, dir);
  if (t >= 0) gotoIsland(app, t);
}

bool islandNavigator(App& app, document& d, const std::string& id) {
  const int n = int(d.issues.shown.size());
  if (n == 0) return false;
  ImGui::PushID(id.c_str());
  if (ImGui::ArrowButton("##previsland", ImGuiDir_Left)) stepIsland(app, -1);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Previous island (Shift+N)");
  ImGui::SameLine();
  const std::string label = d.issues.selected >= 0
                                ? core::Sprintf("island %d/%d", d.issues.selected + 1, n)
                                : core::Sprintf("%d island%s", n, n == 1 ? "" : "s");
  ImGui::TextColored(colIslandFill, "%s", label.c_str());
  ImGui::SameLine();
  if (ImGui::ArrowButton("##nextisland", ImGuiDir_Right)) stepIsland(app, +1);
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("Next island (N)");
  ImGui::PopID();
  return true;
}

void islandKeys(App& app) {
  if (!ImGui::IsWindowFocused(ImGuiFocusedFlags_RootAndChildWindows)) return;
  if (ImGui::GetIO().WantTextInput) return;
  if (ImGui::IsKeyPressed(GLFW_KEY_N)) stepIsland(app, ImGui::GetIO().KeyShift ? -1 : +1);
}

void islandList(App& app, document& d) {
  separatorText("Islands");
  if (!d.stats) {
    ImGui::TextDisabled("%s", analysingText(d).c_str());
    return;
  }
  issueView& iv = d.issues;
  if (iv.all.empty()) {
    ImGui::TextColored(kOkGreen, "No islands: every region starts on something below it.");
    return;
  }
  const int listed = int(iv.shown.size()), hidden = int(iv.all.size()) - listed;
  if (listed > 0)
    ImGui::TextColored(colIslandFill, "%d island%s", listed, listed == 1 ? "" : "s");
  else
    ImGui::TextColored(kOkGreen, "No islands above the size filter.");
  if (hidden > 0) {
    ImGui::SameLine();
    ImGui::TextDisabled("(+%d smaller than %.3f mm\xC2\xB2)", hidden, double(iv.minArea));
  }
  if (ImGui::IsItemHovered())
    ImGui::SetTooltip(
        "An island is a region that starts in mid-air: nothing is lit directly\nbelow it on the "
        "previous layer, so it will not attach to the print\nand is likely to fail or stick to "
        "the vat film. Add supports there.");
  ImGui::SetNextItemWidth(stepFieldWidth("00.000"));
  float v = iv.minArea;
  if (ImGui::InputFloat("min mm\xC2\xB2", &v, 0.01f, 0.1f, "%.3f")) {
    iv.minArea = std::isfinite(v) ? std::max(v, 0.0f) : 0.0f;
    app.prefs.MinIslandArea = iv.minArea;
    app.savePrefs();
    iv.refilter();
  }
  ImGui::SameLine();
  if (checkbox("largest first", iv.byArea)) iv.refilter();
  islandNavigator(app, d, "issues");
  islandKeys(app);

  const float rowH = ImGui::GetTextLineHeightWithSpacing();
  const float hgt =
      std::max(ImGui::GetContentRegionAvail().y - ImGui::GetStyle().ItemSpacing.y, rowH * 8);
  if (!ImGui::BeginTable("islands", 4,
                         ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerV |
                             ImGuiTableFlags_SizingStretchProp | ImGuiTableFlags_ScrollY,
                         ImVec2(0, hgt)))
    return;
  ImGui::TableSetupScrollFreeze(0, 1);
  ImGui::TableSetupColumn("Layer");
  ImGui::TableSetupColumn("Z mm");
  ImGui::TableSetupColumn("Area mm\xC2\xB2");
  ImGui::TableSetupColumn("X, Y mm");
  ImGui::TableHeadersRow();
  const slice::File& f = *d.file;
  ImGuiListClipper clip;
  clip.Begin(listed);
  if (iv.scrollTo && iv.selected >= 0 && iv.selected < listed)
    clip.ForceDisplayRangeByIndices(iv.selected, iv.selected + 1);
  while (clip.Step()) {
    for (int i = clip.DisplayStart; i < clip.DisplayEnd; i++) {
      const analysis::Island& is = iv.shown[size_t(i)];
      ImGui::TableNextRow();
      ImGui::TableNextColumn();
      const std::string label = core::Sprintf("%lld##is%d", (long long)is.Layer, i);
      if (ImGui::Selectable(label.c_str(), i == iv.selected, ImGuiSelectableFlags_SpanAllColumns)) {
        gotoIsland(app, i);
        iv.scrollTo = false;
      }
      if (iv.scrollTo && i == iv.selected) {
        ImGui::SetScrollHereY(0.5f);
        iv.scrollTo = false;
      }
      ImGui::TableNextColumn();
      const double z =
          is.Layer >= 0 && size_t(is.Layer) < f.Layers.size() ? f.Layers[size_t(is.Layer)].Z : 0.0;
      ImGui::Text("%.2f", z);
      ImGui::TableNextColumn();
      ImGui::Text("%.3f", is.AreaMM2);
      ImGui::TableNextColumn();
      ImGui::Text("%.1f, %.1f", is.CX * f.Printer.PixelX / 1000, is.CY * f.Printer.PixelY / 1000);
    }
  }
  clip.End();
  ImGui::EndTable();
}

void issuesBody(App& app) {
  std::shared_ptr<document> d = currentDoc(app);
  if (!d) {
    ImGui::TextDisabled("No file");
    return;
  }
  settingsChecks(app, *d);
  cavityList(app, *d);
  islandList(app, *d);
}

}  // namespace ui
