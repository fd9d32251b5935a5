#include "ui/viewer/plots.h"

#include <imgui.h>

#include <climits>
#include <cmath>

#include "ui/kit/plot.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/issues.h"

namespace ui {
namespace {

const ImVec4 kLayerLine(1.0f, 0.75f, 0.2f, 1.0f);
const ImVec4 kIsland(1.0f, 0.25f, 0.2f, 0.85f);

}  // namespace

int layerAt(double x) {
  const double v = x + 0.5;
  if (!(v == v)) return 0;
  if (v >= double(INT_MAX)) return INT_MAX;
  if (v <= double(INT_MIN)) return INT_MIN;
  return int(v);  // truncates toward zero
}

int nearestIsland(const std::vector<analysis::Island>& shown, double x) {
  int best = -1;
  double bestD = 0;
  for (size_t i = 0; i < shown.size(); i++) {
    const double dist = std::abs(double(shown[i].Layer) - x);
    if (best < 0 || dist < bestD) {
      best = int(i);
      bestD = dist;
    }
  }
  return best;
}

void islandMarkers(const std::vector<analysis::Island>& shown, const std::vector<float>* area,
                   std::vector<float>& xs, std::vector<float>& ys) {
  xs.clear();
  ys.clear();
  for (const analysis::Island& is : shown) {
    xs.push_back(float(is.Layer));
    if (area) {
      const bool in = is.Layer >= 0 && size_t(is.Layer) < area->size();
      ys.push_back(in ? (*area)[size_t(is.Layer)] : 0.0f);
    } else {
      ys.push_back(float(is.AreaMM2));
    }
  }
}

std::shared_ptr<document> plotsDoc(App& app) {
  if (openDoc(app)) return openDoc(app);
  if (app.model()) return app.rooms->previewDoc(app);
  return nullptr;
}

void setupPrintSpan(const document& d) {
  const int64_t n = d.file ? d.file->LayerCount() : 0;
  if (n == 1) plot::SetupXLimits(-0.5, 0.5);
  if (n > 1) plot::SetupXLimits(0, double(n - 1));
}

void islandScatter(const std::vector<float>& xs, const std::vector<float>& ys, document& d) {
  if (xs.empty()) return;
  const int n = int(std::min(xs.size(), ys.size()));
  plot::PlotScatter("islands", xs.data(), ys.data(), n,
                    plot::itemStyle{}
                        .markers(plot::marker::circle, 4)
                        .fillCol(kIsland)
                        .outlineCol(kIsland)
                        .lineCol(kIsland));
  const int sel = d.issues.selected;
  if (sel >= 0 && sel < n) {
    plot::PlotScatter("selected", &xs[size_t(sel)], &ys[size_t(sel)], 1,
                      plot::itemStyle{}
                          .markers(plot::marker::circle, 7 + 3 * pulse(&d.issues, sel))
                          .fillCol(ImVec4(0, 0, 0, 0))
                          .outlineCol(kLayerLine)
                          .lineCol(kLayerLine));
  }
}

void layerPlot(App& app, document& d, const char* title, const char* yLabel,
               const std::function<void()>& series, const std::function<bool(double)>& click,
               int yFlags) {
  if (!plot::BeginPlot(title, ImVec2(-1, -1), plot::NoTitle | plot::NoLegend | plot::NoMenus))
    return;
  // The x axis counts layers over the whole print: its ticks are whole
  // layers even on a short range. Both axes leave room for the markers.
  plot::SetupAxes("layer", yLabel, plot::AutoFit | plot::Whole | plot::Room,
                  plot::AutoFit | plot::RangeFit | plot::Room | yFlags);
  setupPrintSpan(d);
  if (series) series();
  double x = d.layer;
  if (plot::DragLineX(0, &x, kLayerLine)) {
    requestLayer(app, layerAt(x));
  } else if (plot::IsPlotHovered() && ImGui::IsMouseClicked(0)) {
    const double mx = plot::GetPlotMousePos().x;
    if (!(click && click(mx))) requestLayer(app, layerAt(mx));
  }
  plot::EndPlot();
}

void plotsBody(App& app) {
  std::shared_ptr<document> dp = plotsDoc(app);
  if (!dp) {
    ImGui::TextDisabled("No file");
    return;
  }
  document& d = *dp;
  plotData& p = d.plots;
  if (!ImGui::BeginTabBar("plots")) return;
  if (ImGui::BeginTabItem("Area")) {
    layerPlot(
        app, d, "Exposed area", "mm\xC2\xB2",
        [&] {
          if (p.area.empty()) return;
          const int n = int(p.area.size());
          plot::PlotShaded("area", p.area.data(), n);
          plot::PlotLine("area", p.area.data(), n);
          if (!p.cavity.empty())
            plot::PlotShaded("cavity suction", p.cavity.data(), int(p.cavity.size()), 1, 0,
                             plot::itemStyle{}
                                 .fillCol(ImVec4(0.25f, 0.95f, 0.70f, 0.5f))
                                 .lineCol(ImVec4(0.25f, 0.95f, 0.70f, 0.75f)));
          islandMarkers(d.issues.shown, &p.area, p.markX, p.markY);
          islandScatter(p.markX, p.markY, d);
        },
        nullptr, plot::FromZero);
    ImGui::EndTabItem();
  }
  if (ImGui::BeginTabItem("Islands")) {
    layerPlot(
        app, d, "Islands", "island area mm\xC2\xB2",
        [&] {
          if (p.area.empty()) return;
          islandMarkers(d.issues.shown, nullptr, p.markX, p.markY);
          islandScatter(p.markX, p.markY, d);
        },
        [&](double x) {
          const int i = nearestIsland(d.issues.shown, x);
          if (i < 0) return false;
          gotoIsland(app, i);
          return true;
        },
        plot::FromZero);  // island areas: never a negative axis
    ImGui::EndTabItem();
  }
  if (ImGui::BeginTabItem("Exposure")) {
    layerPlot(
        app, d, "Exposure time", "s",
        [&] { plot::PlotLine("exposure", p.exposure.data(), int(p.exposure.size())); }, nullptr,
        plot::FromZero);
    ImGui::EndTabItem();
  }
  if (ImGui::BeginTabItem("Lift")) {
    layerPlot(
        app, d, "Lift height", "mm",
        [&] { plot::PlotLine("lift", p.lift.data(), int(p.lift.size())); }, nullptr,
        plot::FromZero);
    ImGui::EndTabItem();
  }
  ImGui::EndTabBar();
}

}  // namespace ui
