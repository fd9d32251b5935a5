// The island list of a document: the islands of the layer analysis that
// pass the size filter, optionally largest first, and the ways to visit
// them (the table of the "Islands & cavities" section, the previous/next
// navigator, the N key and the jumps that show and frame an island in the
// layer viewer). Also the pulse shared by the viewer's pulsing rings.
// Drawn on the interface thread by the Layers pane and the Analyze workspace.
#pragma once

#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "slice/slice.h"

namespace ui {

struct App;
struct document;

struct issueView {
  std::vector<analysis::Island> all, shown;
  float minArea = 0;    // mm²
  bool byArea = false;  // largest first instead of in analysis order
  int selected = -1;    // index into shown
  bool scrollTo = false;
  void update(const analysis::Stats& s);
  void refilter();
};

// The pulse of a mark being drawn now (owner and item name it; see
// pulseRuns): 0.5 + 0.5 sin(2π 1.5 t) over the mark's first kPulseSeconds
// on screen, asking for the frames it needs, then 0.5. Called only for a
// mark that is drawn, so that nothing off screen keeps the window awake.
float pulse(const void* owner, int item);

// The index that a step of d visits in a list of n islands: from the
// selection, or without one from the first island at or above the layer.
// -1 when there is nothing to visit.
int stepTarget(const std::vector<analysis::Island>& shown, int selected, int layer, int d);

// Visits the next (d = +1) or previous (d = −1) listed island.
void stepIsland(App& app, int d);
// The previous/next arrows with the count; false when nothing was drawn.
bool islandNavigator(App& app, document& d, const std::string& id);
// The N key while the current window (or a child) is focused.
void islandKeys(App& app);
// The island part of the "Islands & cavities" section.
void islandList(App& app, document& d);
// The whole "Islands & cavities" section: settings checks, cavities, islands.
void issuesBody(App& app);

// A section title: the text, then a rule across the width.
void separatorText(const char* text);

// The size of an island or cavity box in millimetres (the larger side).
double boxSizeMM(const slice::Printer& p, int32_t minX, int32_t minY, int32_t maxX, int32_t maxY);

}  // namespace ui
