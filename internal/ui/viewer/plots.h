// The layer plots of a document: lit area (with cavity area and islands),
// islands by area, exposure time and lift height per layer, as charts in a
// tab bar. Each chart is also a layer navigator: its vertical line marks the
// layer on screen and dragging it or clicking in the chart shows another;
// a click in the islands chart visits the nearest island. Drawn every frame
// by the Analyze workspace's "Layer plots" section and the Layers pane's
// plot strip; the island markers also by the Analyze summary's area chart.
#pragma once

#include <functional>
#include <vector>

#include "analysis/analysis.h"

namespace ui {

struct App;
struct document;

// The layer a chart position stands for: x + 0.5 truncated toward zero
// (0 for NaN, clamped to the int range; the caller clamps to the layers).
int layerAt(double x);

// The index of the shown island whose layer is nearest to x (the earlier
// on a tie); -1 for an empty list.
int nearestIsland(const std::vector<analysis::Island>& shown, double x);

// The island markers: x = each island's layer, y = the area of that layer
// (area given) or the island's own area (area null). A layer outside the
// area list gives y 0, so that marker i is always island i.
void islandMarkers(const std::vector<analysis::Island>& shown, const std::vector<float>* area,
                   std::vector<float>& xs, std::vector<float>& ys);

// The document the plots show: the open print file's, else the selected
// model's layer preview, else none.
std::shared_ptr<document> plotsDoc(App& app);

// The tab bar with the four charts, filling the space left.
void plotsBody(App& app);

// Inside an open chart: its x axis spans the document's print, from the
// first layer to the last (around the one layer of a single-layer print),
// whatever layers its series cover.
void setupPrintSpan(const document& d);

// One chart of the tab bar: the series, the layer line and click-to-go.
// click gets the mouse's x and returns true when it handled the click;
// yFlags are added to the y axis's (plot::FromZero).
void layerPlot(App& app, document& d, const char* title, const char* yLabel,
               const std::function<void()>& series, const std::function<bool(double)>& click,
               int yFlags = 0);

// The island markers and the ring around the selected one, inside an open
// chart.
void islandScatter(const std::vector<float>& xs, const std::vector<float>& ys, document& d);

}  // namespace ui
