// The layer rail at the right of the Layers pane: a vertical slider over all
// layers with an area histogram, ticks for islands, cavities and support
// points without support, the current layer and the Plots button.
#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "advice/advice.h"
#include "core/text.h"
#include "ui/kit/icons.h"
#include "ui/kit/theme.h"
#include "ui/kit/widgets.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/layerview.h"

namespace ui {
namespace {

const ImVec4 kBar = hexA(0x6AA8F0, 0.35f);

const char* plural(int n) { return n == 1 ? "" : "s"; }

void plotsButton(App& app, float x, float y, float w, float h) {
  ImGui::SetCursorScreenPos(ImVec2(x + px(6), y + h - px(54)));
  hitState s = hit("##plots", w - px(12), px(44));
  ImDrawList* d = dl();
  ImVec4 col = colMuted;
  if (app.sh.plots) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colSelect, 8);
    col = colHighlight;
  } else if (s.hovered) {
    rectFill(d, s.min.x, s.min.y, s.max.x, s.max.y, colRaised, 8);
    col = colText;
  }
  const float is = px(16), cx = (s.min.x + s.max.x) / 2;
  icChart(d, u32(col), cx - is / 2, s.min.y + px(6), is);
  const ImVec2 ts = textSize(fontRegular, "Plots", 10);
  drawText(d, fontRegular, "Plots", 10, cx - ts.x / 2, s.min.y + px(26), col);
  itemTooltip("Area, islands, exposure and lift by layer");
  if (s.clicked) app.sh.plots = !app.sh.plots;
}

}  // namespace

int railLayerAt(float A, float D, int N, float Y) {
  if (N <= 0) return 0;
  const double v = double(A - Y) / D * N;
  if (!std::isfinite(v)) return 0;
  return int(std::clamp(std::trunc(v), 0.0, double(N - 1)));
}

float railHeightOf(float A, float D, int N, int k) {
  return A - (float(k) + 0.5f) / float(std::max(1, N)) * D;
}

std::string railTooltip(const document& d, int k, int marks) {
  const slice::File& f = *d.file;
  if (k < 0 || size_t(k) >= f.Layers.size()) return "";
  const slice::Layer& L = f.Layers[size_t(k)];
  std::string t = core::Sprintf("Layer %d \xC2\xB7 Z %.2f mm", k + 1, L.Z + L.Thickness);
  if (d.stats && size_t(k) < d.stats->AreaMM2.size())
    t += "\n" + advice::FmtAreaMM2(d.stats->AreaMM2[size_t(k)]);
  const int n = int(std::count_if(d.issues.shown.begin(), d.issues.shown.end(),
                                  [&](const analysis::Island& i) { return i.Layer == k; }));
  if (n > 0)
    t += core::Sprintf("\n%d island%s start%s here (red tick): printed in mid-air", n, plural(n),
                       n == 1 ? "s" : "");
  if (marks > 0)
    t += core::Sprintf("\n%d support point%s here got no support (orange tick)", marks,
                       plural(marks));
  int traps = 0, cups = 0;
  for (int ci : d.cavs.shown) {
    const analysis::Cavity& c = d.cavs.all[size_t(ci)];
    if (c.FirstLayer <= k && k <= c.LastLayer)
      (c.Kind == analysis::CavityKind::ResinTrap ? traps : cups)++;
  }
  if (traps > 0)
    t += core::Sprintf("\n%d resin trap%s (purple bar): sealed pockets, resin stays in", traps,
                       plural(traps));
  if (cups > 0)
    t += core::Sprintf(
        "\n%d suction cup%s (green bar): pockets open towards the film, pull at every peel", cups,
        plural(cups));
  return t;
}

void layerRail(App& app, document& d, float x, float y, float w, float h) {
  const slice::File& f = *d.file;
  const int N = int(f.LayerCount()), last = N - 1;
  if (N <= 0) return;
  plotsButton(app, x, y, w, h);
  const float B = y + px(28), A = y + h - px(80), D = A - B;
  if (D < px(40)) return;

  ImGui::SetCursorScreenPos(ImVec2(x, B - px(6)));
  ImGui::InvisibleButton("##rail", ImVec2(std::max(1.0f, w), D + px(12)));
  const bool hovered = ImGui::IsItemHovered(), active = ImGui::IsItemActive();
  ImGuiIO& io = ImGui::GetIO();
  if (active) {
    const int k = railLayerAt(A, D, N, io.MousePos.y);
    if (k != d.layer) requestLayer(app, k);
  }
  if (hovered && io.MouseWheel != 0) {
    const int step = (io.MouseWheel > 0 ? 1 : -1) * (io.KeyShift ? 10 : 1);
    const int k = std::clamp(d.layer + step, 0, last);
    if (k != d.layer) requestLayer(app, k);
  }

  ImDrawList* dr = dl();
  dr->PushClipRect(ImVec2(x, y), ImVec2(x + w, y + h), true);
  const float L = x + px(8), R = x + w - px(8);
  rectFill(dr, L, B, R, A, colBg, 4);

  // One histogram bar per screen row: the largest layer the row covers.
  if (d.stats && d.stats->AreaMM2.size() == size_t(N)) {
    const std::vector<double>& area = d.stats->AreaMM2;
    const double amax = *std::max_element(area.begin(), area.end());
    if (amax > 0) {
      const ImU32 bar = u32(kBar);
      for (float Y = A; Y > B; Y -= 1) {
        const int k0 = railLayerAt(A, D, N, Y), k1 = railLayerAt(A, D, N, Y - 1);
        double P = 0;
        for (int k = k0; k <= k1; k++) P = std::max(P, area[size_t(k)]);
        if (P > 0)
          dr->AddRectFilled(
              ImVec2(L + px(2), Y - 1),
              ImVec2(L + px(2) + std::max(1.0f, float((R - L - px(10)) * P / amax)), Y), bar);
      }
    }
  }
  for (int ci : d.cavs.shown) {
    const analysis::Cavity& c = d.cavs.all[size_t(ci)];
    const float top = railHeightOf(A, D, N, int(c.LastLayer)) - 1;
    const float bot = railHeightOf(A, D, N, int(c.FirstLayer)) + 1;
    dr->AddRectFilled(ImVec2(L, top), ImVec2(L + px(3), bot),
                      u32(c.Kind == analysis::CavityKind::ResinTrap ? colTrap : colCup));
  }
  const ImU32 amber = u32(colWarn);
  for (const layerMark& m : d.viewer->marks) {
    const float Y = railHeightOf(A, D, N, m.layer);
    dr->AddLine(ImVec2(R - px(20), Y), ImVec2(R - px(12), Y), amber, px(2));
  }
  const issueView& iv = d.issues;
  for (size_t i = 0; i < iv.shown.size(); i++) {
    if (int(i) == iv.selected) continue;
    const float Y = railHeightOf(A, D, N, int(iv.shown[i].Layer));
    dr->AddLine(ImVec2(R - px(8), Y), ImVec2(R, Y), u32(colIsland), px(2));
  }
  if (iv.selected >= 0 && size_t(iv.selected) < iv.shown.size()) {
    const float Y = railHeightOf(A, D, N, int(iv.shown[size_t(iv.selected)].Layer));
    dr->AddLine(ImVec2(R - px(14), Y), ImVec2(R, Y), u32(colFocus), px(2));
  }
  const float cy = railHeightOf(A, D, N, std::clamp(d.layer, 0, last));
  dr->AddLine(ImVec2(x + px(3), cy), ImVec2(x + w - px(3), cy), u32(colAccent), px(2));
  dr->AddTriangleFilled(ImVec2(x + px(1), cy - px(5)), ImVec2(x + px(7), cy),
                        ImVec2(x + px(1), cy + px(5)), u32(colAccent));
  const std::string count = std::to_string(N);
  drawText(dr, fontMono, count, 10, x + (w - textSize(fontMono, count, 10).x) / 2, y + px(10),
           colDim);
  drawText(dr, fontMono, "1", 10, x + (w - textSize(fontMono, "1", 10).x) / 2, A + px(4), colDim);

  if (hovered && !active) {
    const int k = railLayerAt(A, D, N, io.MousePos.y);
    const float Y = railHeightOf(A, D, N, k);
    dr->AddLine(ImVec2(L, Y), ImVec2(R, Y), u32(ImVec4(1, 1, 1, 0.35f)), 1);
    const int marks = int(std::count_if(d.viewer->marks.begin(), d.viewer->marks.end(),
                                        [&](const layerMark& m) { return m.layer == k; }));
    const std::string tip = railTooltip(d, k, marks);
    ImGui::SetTooltip("%s", tip.c_str());
  }
  dr->PopClipRect();
}

}  // namespace ui
