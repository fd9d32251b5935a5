// Print settings for the supported printer: the settings a resin profile
// recommends at a layer height, the printer's two-stage lift and back, the
// resin data written into a file, and the time model of one layer used by
// every print-time estimate. Used by the preparation pipeline, the batch
// slicer and the interface's print settings and estimates.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"

#include "format/pm7/pm7.h"
#include "resin/resin.h"

namespace prep {

// The printer's motion record for a lift speed.
struct MachineMotion {
  double FirstHeight = 0;   // first-stage lift, mm
  double FirstSpeed = 0;    // first-stage speed cap, mm/s
  bool Remainder = false;   // the second stage lifts only the rest (at least 1 mm)
  int64_t Transition = 0;   // transition layers
  int64_t BottomCount = 0;  // bottom layers
};

// The fast record for speeds of at least 10 mm/s, else the slow one.
MachineMotion MotionFor(double speed);

// The value of a set range: the midpoint when both bounds are positive,
// otherwise the positive bound, otherwise Min.
double mid(const resin::Range& r);

// The exposure for a layer height from the presets: interpolated between
// the nearest presets below and above, growing with the square root of the
// height beyond them; 2.5 s without presets.
double presetExposure(const std::vector<resin::Preset>& presets, double layerHeight);

// The settings for a resin (or none: the defaults) at a layer height, made
// two-stage.
pm7::Settings SettingsFor(const resin::Profile* resin, double layerHeight);

// Single-stage settings with a positive lift split into the printer's peel
// and second stage; others are returned unchanged.
pm7::Settings TwoStage(const pm7::Settings& s);
// Two-stage settings turned back into one lift; others unchanged.
pm7::Settings OneStage(const pm7::Settings& s);

// A print setting a print cannot be made with: the setting as the print
// settings show it, its value and unit, and what would happen.
struct SettingFault {
  std::string Setting;  // "Exposure", "Peel speed", ...
  double Value = 0;
  std::string Unit;  // "s", "mm", "mm/s"
  std::string Why;   // "no layer would cure"
  // "Exposure 0 s: no layer would cure"
  std::string Text() const;
};

// The settings (profile applied) a printer cannot print with, in the order
// the print settings show them: no exposure (nothing cures), no lift height
// (the layer never comes off the film), a lift or retract speed of 0 (the
// plate never moves), or a value beyond what a file can state. The bottom
// layers' values count only when there are bottom or transition layers, the
// second stage's only on a two-stage lift. Empty when every value prints.
std::vector<SettingFault> SettingFaults(const pm7::Settings& s);
// Ok, or the faults as one error: "these print settings cannot print: " and
// each fault's text, joined by "; ".
core::Status CheckPrintable(const pm7::Settings& s);

// The resin data of a file; without a profile the default resin.
pm7::Resin ResinFor(const resin::Profile* resin);

// Seconds to print layer i with its own exposure and lift (from LayerParams);
// the rest, retract speeds and second stage come from s.
double LayerSeconds(int64_t i, double exposure, double liftHeight, double liftSpeed,
                    const pm7::Settings& s);
// Seconds of n layers: bottom layers, then the transition steps, then the
// normal layers, each timed by LayerSeconds.
double PrintSeconds(const pm7::Settings& s, int64_t n);

}  // namespace prep
