// Internal to prep: helpers shared by the slicing and island sources.
#pragma once

#include "prep/prep.h"

namespace prep {

// Some object of the plate has a support result (islands can be fixed).
bool anySupported(const Prepared& p);

}  // namespace prep
