// The Supports panel of the Prepare workspace: density, size preset, base,
// the support diagram, hand edits and the result with its problems.
#pragma once

#include <array>
#include <cstddef>
#include <string>

namespace ui {

struct App;
struct meshDoc;

// The supports summary line of the Supports panel.
std::string supportSummary(const std::string& presetLabel, float tipD, float shaftD, double liftMM,
                           int base, float raft, float padD);
// "%d  (%d / %d / %d)": points and the light, medium and heavy counts.
std::string supportCountText(size_t points, const std::array<int, 3>& counts);

// The panel; drawn while the Supports tool is chosen.
void supportsPanel(App& app, meshDoc& doc);

}  // namespace ui
