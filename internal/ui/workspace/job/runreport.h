// The texts a run leaves as the object's message: support points left
// without an anchor, and the report of a written file with its checks.
#pragma once

#include <string>
#include <utility>

#include "analysis/analysis.h"
#include "format/pm7/pm7.h"
#include "prep/prep.h"

namespace ui {

// The message for support points left without an anchor; empty when none.
std::string unanchored(const prep::Prepared* res);
// The report of a written file and whether it warns.
std::pair<std::string, bool> sliceReport(const std::string& path, const pm7::Job& job,
                                         const analysis::Stats* stats, double sliceSecs);
// Islands of at least MinIslandMM2.
int realIslands(const analysis::Stats& stats);

}  // namespace ui
