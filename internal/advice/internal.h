// Internal to advice: the items drawn from the analysis statistics.
#pragma once

#include <vector>

#include "advice/advice.h"

namespace advice {

// Islands, traps, suction cups, peel force and area jumps, in that order;
// a reads the filtered island and cavity lists.
void modelItems(Advice& a, const slice::File& file, const analysis::Stats& stats,
                const slice::Settings& set);

}  // namespace advice
