// Print profiles and per-layer parameters: named factors that scale the
// motion settings coming from the resin (three built-in profiles plus the
// user's own in a YAML file), and the exposure and lift of each layer with
// slower, higher lifts on large layers. Used by the preparation pipeline, the
// project file, the batch slicer and the interface.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"
#include "format/pm7/pm7.h"

namespace prep {

// A named print profile; a factor of 0 or below leaves its setting unchanged.
struct Profile {
  std::string Name;  // shown name
  double LiftH = 0;  // factor on the lift height
  double LiftS = 0;  // factor on the lift and retract speeds
  double Wait = 0;   // factor on the rest time (OffTime)

  // The settings with the profile applied: only the normal layers' motion
  // and the rest change; bottom values and exposures never do.
  pm7::Settings Apply(const pm7::Settings& s) const;

  bool operator==(const Profile&) const = default;
};

// "Slow & safe", "Balanced", "Fast", in this order (referred to by position).
const std::vector<Profile>& BuiltinProfiles();

// The adjustment for large layers.
struct Split {
  double AboveMM2 = 0;  // layer area above which it applies; <= 0 = off
  double SpeedK = 0;    // factor on the lift speed
  double HeightK = 0;   // factor on the lift height
};

// The exposure of layer i: bottom, a step of the transition, or normal.
double LayerExposure(const pm7::Settings& s, int64_t i);

// The exposure and lift of one layer.
struct LayerParam {
  double Exposure = 0;      // s
  double LiftHeightMM = 0;  // mm
  double LiftSpeed = 0;     // mm/s
};

// The parameters of layer i with the given area (mm²; lit area, plus the
// enclosed cavity area when analysis results are at hand).
LayerParam LayerParams(int64_t i, const Split& split, double areaMM2, const pm7::Settings& s);

// Reads the user's profiles; a missing file gives no profiles and no error.
// Entries without a name or with a factor that is not positive are dropped.
core::Result<std::vector<Profile>> LoadProfiles(const std::filesystem::path& path);
// Writes the profiles under the key "profiles" through a temporary beside
// path (core::AtomicFile).
core::Status SaveProfiles(const std::filesystem::path& path, const std::vector<Profile>& profiles);

}  // namespace prep
