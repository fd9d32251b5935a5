#include "ui/workspace/prepstate.h"

#include <algorithm>

namespace ui {

void prepState::defaults() {
  // The run fields keep their shared counters; a fresh record gives the rest.
  *this = prepState{};
  init = true;
  const hollow::Options h = hollow::DefaultHollow();
  wall = h.WallMM;
  hole = h.HoleMM;
  prof = prep::BuiltinProfiles()[1];
  const support::Options s = support::DefaultSupport();
  applyPreset(s.MinSize);
  clearMM = s.ClearMM;
  armMM = s.ArmMM;
}

void prepState::applyPreset(int n) {
  n = std::clamp(n, 0, 2);
  minSize = n;
  std = support::Sizes[size_t(n)];
  padD = presetBases[size_t(n)].padD;
  raft = presetBases[size_t(n)].raft;
  custom = false;
}

std::string prepState::presetLabel() const {
  std::string s = support::Sizes[size_t(std::clamp(minSize, 0, 2))].Name;
  if (custom) s += " (custom)";
  return s;
}

float densitySpacing(int density) {
  return support::Densities[size_t(std::clamp(density, 0, 2))].SpacingMM;
}

}  // namespace ui
