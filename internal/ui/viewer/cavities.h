// The cavity list of a document (resin traps and suction cups of the layer
// analysis that pass the volume filter, largest first) with its table and
// jumps to each cavity's largest cross-section, and the settings checks of
// the file against the active resin profile. Blocks of the Analyze
// workspace's "Islands & cavities" section, drawn on the interface thread.
#pragma once

#include <vector>

#include "analysis/analysis.h"
#include "resin/check.h"

namespace ui {

struct App;
struct document;

struct cavityView {
  std::vector<analysis::Cavity> all;
  std::vector<int> shown;  // indices into all
  float minVol = 0;        // mm³
  int selected = -1;       // index into shown
  void update(const analysis::Stats& s);
  void refilter();
  // Whether cavity c exists and passes the filter.
  bool visible(int64_t c) const;
};

// Selects and visits listed cavity i.
void gotoCavity(App& app, int i);
// The cavity block.
void cavityList(App& app, document& d);
// The settings block.
void settingsChecks(App& app, document& d);

// The findings of the settings checks, highest severity first (stable).
std::vector<resin::Finding> sortedFindings(std::vector<resin::Finding> f);
// Whether the match line shows: every finding is a suggestion (or none).
bool settingsMatch(const std::vector<resin::Finding>& f);

}  // namespace ui
