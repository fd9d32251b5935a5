#include "ui/workspace/model/prepstate.h"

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

void raiseFoot(support::Size& s) { s.BaseD = std::max(s.BaseD, s.ShaftD + 0.6f); }

void loadSupportBase(prepState& st, const project::Object& o) {
  const int n = int(std::clamp<int64_t>(o.MinSize, 0, 2));
  st.applyPreset(n);
  st.base = o.Base == "pads" ? support::BasePads : support::BaseRaft;
  if (o.RaftMM > 0) st.raft = o.RaftMM;
  if (o.PadD > 0) st.padD = o.PadD;
  if (o.Std && o.Std->ShaftD > 0) st.std = o.Std->View();
  const presetBase& pb = presetBases[size_t(n)];
  st.custom = o.Std.has_value() || st.padD != pb.padD || st.raft != pb.raft;
}

void applyTo(const supportCustom& c, prepState& st) {
  if (c == supportCustom{}) return;
  if (c.TipD > 0) st.std.TipD = c.TipD;
  if (c.TipLen > 0) st.std.TipLen = c.TipLen;
  if (c.ShaftD > 0) st.std.ShaftD = c.ShaftD;
  if (c.PadD > 0) st.padD = c.PadD;
  if (c.BaseMM > 0) st.raft = c.BaseMM;
  raiseFoot(st.std);
  st.custom = true;
}

}  // namespace ui
