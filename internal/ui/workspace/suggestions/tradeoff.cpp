// The orientation trade-off charts of the suggestions dialog: support resin
// against height with the Pareto front, the score map over all directions
// and the current orientation's cross-section along its height. The first
// two pick an orientation by a click.
#include <imgui.h>

#include "core/text.h"
#include "ui/kit/plot.h"
#include "ui/shell/app.h"
#include "ui/viewer/issues.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/transform.h"
#include "ui/workspace/suggestions/suggestions.h"

namespace ui {
namespace {

const ImVec4 kBest(1.0f, 0.25f, 0.2f, 0.85f);
const ImVec4 kAmber(1.0f, 0.75f, 0.2f, 1.0f);  // #FFBF33
const ImVec4 kClear(0, 0, 0, 0);

// Asks about the plot being built, so it is valid only between BeginPlot and EndPlot.
bool clicked() { return plot::IsPlotHovered() && ImGui::IsMouseClicked(ImGuiMouseButton_Left); }

// The ring of the orientation in use; owner names the chart it pulses in.
void currentMark(float x, float y, const void* owner) {
  plot::PlotScatter("current", &x, &y, 1,
                    plot::itemStyle().fillCol(kClear).outlineCol(kAmber).markers(
                        plot::marker::circle, 8 + 2 * pulse(owner, 0)));
}

void scatterPlot(meshDoc& doc) {
  // EndPlot may be called only when BeginPlot returned true, hence the early return.
  if (!plot::BeginPlot("##scatter", ImVec2(-1, -1), plot::NoTitle | plot::NoMenus)) return;
  plot::SetupAxes("print height mm", "support resin ml (est.)", plot::AutoFit, plot::AutoFit);
  std::vector<float> heights, resins;  // of the fitting candidates
  for (const orient::Candidate& c : doc.cands) {
    // Left out here so that they do not stretch the fitted axes; a click cannot pick them either.
    if (!c.M.Fits) continue;
    heights.push_back(float(c.M.HeightMM));
    resins.push_back(float(c.M.SupportML));
  }
  if (!heights.empty()) {
    const ImVec4 grey(0.6f, 0.65f, 0.7f, 0.35f);
    plot::PlotScatter(
        "orientations", heights.data(), resins.data(), int(heights.size()),
        plot::itemStyle().fillCol(grey).outlineCol(grey).markers(plot::marker::circle, 2));
  }
  std::vector<float> frontX, frontY;  // the Pareto front
  for (int i : doc.pareto) {
    // pareto holds indices into doc.cands; one that is out of range is skipped and the line joins
    // its neighbours.
    if (i < 0 || i >= int(doc.cands.size())) continue;
    frontX.push_back(float(doc.cands[i].M.HeightMM));
    frontY.push_back(float(doc.cands[i].M.SupportML));
  }
  if (!frontX.empty()) {
    const ImVec4 blue(0.45f, 0.8f, 1.0f, 1.0f);
    plot::PlotLineXY("Pareto front", frontX.data(), frontY.data(), int(frontX.size()),
                     plot::itemStyle().lineCol(blue).fillCol(blue).outlineCol(blue).markers(
                         plot::marker::circle, 3));
  }
  std::vector<plot::annotation> labels;
  for (size_t i = 0; i < doc.top.size(); i++) {
    float x = float(doc.top[i].M.HeightMM), y = float(doc.top[i].M.SupportML);
    // The points share one label and so take a single legend entry; their ranks come from the
    // annotations.
    plot::PlotScatter(
        "best", &x, &y, 1,
        plot::itemStyle().fillCol(kBest).outlineCol(kBest).markers(plot::marker::diamond, 6));
    labels.push_back({x, y, core::Sprintf("#%d", int(i + 1))});
  }
  // Placed together, so that the labels of close neighbours do not overlap.
  plot::Annotations(labels, kBest);
  currentMark(float(doc.cur.M.HeightMM), float(doc.cur.M.SupportML), &doc.cands);
  if (clicked()) {
    const plot::point m = plot::GetPlotMousePos();
    const plot::limits l = plot::GetPlotLimits();
    // A click anywhere in the plot takes the nearest candidate, however far away it is. The axis
    // spans are passed so that distance is judged as it looks at the current zoom.
    const int i = nearestFitting(doc.cands, m.x, m.y, l.x1 - l.x0, l.y1 - l.y0);
    if (i >= 0) {
      // A copy, not a reference into doc.cands, so it stays valid whatever apply does to the
      // document.
      const orient::Candidate c = doc.cands[i];
      doc.pushEdit();
      doc.autoApply = false;
      doc.apply("Picked", c);
    }
  }
  plot::EndPlot();
}

void heatmapPlot(App& app, meshDoc& doc) {
  suggestionCache& cache = orientOf(app).caches.of(doc);
  // The map is kept between frames because it is costly: 7200 cells are each compared with every
  // candidate, which makes 7.2 million dot products for 1000 candidates. A new rankGen means the
  // scores may differ.
  if (cache.heatRank != doc.rankGen || cache.heat.empty()) {
    cache.heat = scoreMap(doc.cands);
    cache.heatRank = doc.rankGen;
  }
  ImGui::BeginDisabled();
  ImGui::TextUnformatted(
      "Each point is a direction of the model pointing at the plate. Bright = good. Click to "
      "pick.");
  ImGui::EndDisabled();
  // Pushed outside the test of BeginPlot and popped after it, so the stack stays balanced when the
  // plot is not drawn. The colour scale beside the plot needs it too, to match the map.
  plot::PushColormap(plot::colormap::viridis);
  // The width of -80 leaves 80 pixels on the right, room for the 70 wide colour scale.
  if (plot::BeginPlot("##heat", ImVec2(-80, -1), plot::NoTitle | plot::NoLegend | plot::NoMenus)) {
    plot::SetupAxes("longitude °", "latitude °");
    plot::SetupAxesLimits(-180, 180, -90, 90);
    // These bounds are the ones scoreMap samples, so plot coordinates are longitude and latitude
    // in degrees and need no conversion for marks or clicks.
    plot::PlotHeatmap("score", cache.heat.data(), kHeatRows, kHeatCols, 0, 1, {-180, -90},
                      {180, 90});
    for (size_t i = 0; i < doc.top.size(); i++) {
      lonLat p = lonLatOf(doc.top[i].Down);
      float x = float(p.lon), y = float(p.lat);
      plot::PlotScatter(
          core::Sprintf("#%d", int(i + 1)).c_str(), &x, &y, 1,
          plot::itemStyle().fillCol(kClear).outlineCol(kBest).markers(plot::marker::diamond, 6));
    }
    lonLat cp = lonLatOf(doc.cur.Down);
    // Another address than in scatterPlot, so each chart's ring has its own pulse.
    currentMark(float(cp.lon), float(cp.lat), &doc.top);
    if (clicked()) {
      const plot::point m = plot::GetPlotMousePos();
      doc.pushEdit();
      doc.autoApply = false;
      // Evaluates the very direction under the mouse, where the scatter chart picks an existing
      // candidate. A click at longitude 0, latitude -90 asks for -Z, the orientation as loaded.
      doc.evaluate("Picked", directionAt(m.x, m.y));
    }
    plot::EndPlot();
    ImGui::SameLine();
    plot::ColormapScale("##scale", 0, 1, ImVec2(70, -1), "%.1f");
  }
  plot::PopColormap();
}

void profilePlot(meshDoc& doc) {
  const auto& prof = doc.cur.M.AreaProfile;
  // The profile has a fixed number of bins; all zero means none was measured.
  bool any = false;
  for (float v : prof) any |= v != 0;
  if (!any) return;
  if (!plot::BeginPlot("##profile", ImVec2(-1, -1),
                       plot::NoTitle | plot::NoLegend | plot::NoMenus)) {
    return;
  }
  plot::SetupAxes("height above the model's bottom mm", "cross-section mm²", plot::AutoFit,
                  plot::AutoFit);
  const int n = int(prof.size());
  // HeightMM includes the lift above the plate, which is taken off to leave the model's own
  // height. A height of 50 with a lift of 5 and 90 bins gives 0.5 mm per bin; the offset of half a
  // step puts the first value at 0.25, the middle of its bin.
  const double step = (doc.cur.M.HeightMM - doc.opt.LiftMM) / n;
  plot::PlotShaded("section", prof.data(), n, step, 0.5 * step,
                   plot::itemStyle().fillCol(ImVec4(0.4f, 0.85f, 1.0f, 0.4f)));
  // Takes the same step and offset as the shading, so that the line runs along its upper edge.
  plot::PlotLine("section", prof.data(), n, step, 0.5 * step);
  plot::EndPlot();
}

}  // namespace

void tradeoffBody(App& app) {
  if (!workOf(app).mdoc) {
    ImGui::TextDisabled("%s", "Open an STL to compare orientations.");
    return;
  }
  // Keeps the document alive while the charts use it, since a click in one of them edits it.
  std::shared_ptr<meshDoc> keep = workOf(app).mdoc;
  meshDoc& doc = *keep;
  // Until the search has delivered candidates there is nothing to plot, so its progress is shown.
  // A total of 0 reads as 0% and avoids a division by zero.
  if (doc.cands.empty()) {
    const double total = double(doc.prog->Total.load()), done = double(doc.prog->Done.load());
    ImGui::TextDisabled("Searching orientations... %.0f%%", total > 0 ? done / total * 100 : 0.0);
    return;
  }
  if (ImGui::BeginTabBar("tradeoff")) {
    if (ImGui::BeginTabItem("Supports vs height")) {
      scatterPlot(doc);
      ImGui::EndTabItem();
    }
    // Only the open tab's body runs, so the score map is not computed until its tab is shown.
    if (ImGui::BeginTabItem("Score map")) {
      heatmapPlot(app, doc);
      ImGui::EndTabItem();
    }
    if (ImGui::BeginTabItem("Cross-section")) {
      profilePlot(doc);
      ImGui::EndTabItem();
    }
    ImGui::EndTabBar();
  }
}

}  // namespace ui
