/*
 * Derives print settings for a layer height from defaults, a resin's ranges and its presets, and
 * estimates print times from such settings. SettingsFor lays these sources over each other in that
 * order; for a resin it then takes the machine's motion record for the resulting lift speed and
 * has TwoStage split the lift into a capped peel and a second stage, which OneStage folds back.
 * SettingFaults and CheckPrintable look for values that are not positive or exceed what a file can
 * state. PrintSeconds sums LayerSeconds over the layers.
 */
#include "prep/settings.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "slice/slice.h"

namespace prep {

// Expects the speed of the whole lift or of the second stage, not the capped peel speed, which
// would select the slow record for a fast lift. NaN also ends up with the slow record.
MachineMotion MotionFor(double speed) {
  if (speed >= 10) return {2, 6, false, 15, 3};
  return {3, 2, true, 10, 5};
}

// A bound of 0 counts as not given: 0 to 4 yields 4, not 2, while 2 to 4 yields 3. If neither
// bound is positive, the result can be 0 or negative.
double mid(const resin::Range& r) {
  if (r.Min > 0 && r.Max > 0) return (r.Min + r.Max) / 2;
  if (r.Max > 0) return r.Max;
  if (r.Min > 0) return r.Min;
  return r.Min;
}

// One pass finds the closest preset on each side of h, so the list needs no sorting; of several
// presets with the same height the first one counts.
double presetExposure(const std::vector<resin::Preset>& presets, double h) {
  const resin::Preset* below = nullptr;
  const resin::Preset* above = nullptr;
  for (const resin::Preset& p : presets) {
    // Both tests include equality, so a preset exactly at h becomes below and above at once. The
    // check for equal heights then returns its exposure before the interpolation could divide by
    // 0.
    if (p.LayerHeight <= h && (below == nullptr || p.LayerHeight > below->LayerHeight)) below = &p;
    if (p.LayerHeight >= h && (above == nullptr || p.LayerHeight < above->LayerHeight)) above = &p;
  }
  if (below != nullptr && above != nullptr) {
    if (below->LayerHeight == above->LayerHeight) return below->Exposure;
    // With 2 s at 0.05 mm and 3 s at 0.1 mm, a height of 0.075 mm gives t = 0.5 and 2.5 s.
    double t = (h - below->LayerHeight) / (above->LayerHeight - below->LayerHeight);
    return below->Exposure + t * (above->Exposure - below->Exposure);
  }
  // A preset of no positive height gives no scale to grow from.
  if (below != nullptr) {
    if (!(below->LayerHeight > 0)) return below->Exposure;
    // Four times the height doubles the exposure: 2 s at 0.05 mm becomes 4 s at 0.2 mm.
    return below->Exposure * std::sqrt(h / below->LayerHeight);
  }
  if (above != nullptr) {
    if (!(above->LayerHeight > 0)) return above->Exposure;
    return above->Exposure * std::sqrt(h / above->LayerHeight);
  }
  // Reached without presets, and also for a NaN height, which fails every comparison above.
  return 2.5;
}

namespace {

pm7::Settings defaults(double h) {
  pm7::Settings s;
  s.LayerHeight = h;
  s.Exposure = 2.5;
  s.BottomExposure = 25;
  s.BottomLayers = 4;
  s.TransitionLayers = 6;
  s.LiftHeight = 6;
  s.LiftSpeed = 3;
  s.BottomLiftHeight = 6;
  s.BottomLiftSpeed = 2;
  s.RetractSpeed = 6;
  s.OffTime = 0.5;
  return s;
}

// A count from a range, rounded half away from zero and kept in a sane
// range so that a hostile profile cannot overflow later sums.
int64_t count(const resin::Range& r) { return core::RoundClamp(mid(r), 0, 1'000'000); }

}  // namespace

pm7::Settings SettingsFor(const resin::Profile* resin, double h) {
  pm7::Settings s = defaults(h);
  if (resin == nullptr) return s;
  if (resin->Exposure.Set()) s.Exposure = mid(resin->Exposure);
  if (resin->BottomExposure.Set()) s.BottomExposure = mid(resin->BottomExposure);
  if (resin->BottomLayers.Set()) s.BottomLayers = count(resin->BottomLayers);

  // On a tie the preset listed first stays, because the comparison is strict.
  const resin::Preset* nearest = nullptr;
  for (const resin::Preset& p : resin->Presets) {
    if (nearest == nullptr || std::abs(p.LayerHeight - h) < std::abs(nearest->LayerHeight - h)) {
      nearest = &p;
    }
  }
  if (nearest != nullptr) {
    // The exposure is worked out from the presets around h and replaces the one from the resin's
    // range. The other values come from the nearest preset alone, and only where it states them.
    s.Exposure = presetExposure(resin->Presets, h);
    if (nearest->OffTime > 0) s.OffTime = nearest->OffTime;
    if (nearest->LiftHeight > 0) s.LiftHeight = nearest->LiftHeight;
    if (nearest->LiftSpeed > 0) s.LiftSpeed = nearest->LiftSpeed;
    if (nearest->BottomExposure > 0) s.BottomExposure = nearest->BottomExposure;
    if (nearest->BottomLayers.Set()) s.BottomLayers = count(nearest->BottomLayers);
  }

  // Has to follow the presets, which may still change the lift speed that selects the record.
  MachineMotion m = MotionFor(s.LiftSpeed);
  s.TransitionLayers = m.Transition;
  // Counts up to 5, including the default 4, give way to the record's 5 (slow) or 3 (fast); from 6
  // upwards the resin's count stays.
  if (s.BottomLayers <= 5) s.BottomLayers = m.BottomCount;
  return TwoStage(s);
}

pm7::Settings TwoStage(const pm7::Settings& in) {
  // Returning two-stage settings as they are keeps a repeated call from splitting the lift again.
  // The negated comparisons also turn NaN away.
  if (in.TwoStage() || !(in.LiftHeight > 0) || !(in.LiftSpeed > 0)) return in;
  pm7::Settings s = in;
  MachineMotion m = MotionFor(in.LiftSpeed);
  double h = in.LiftHeight, v = in.LiftSpeed;
  // A lift of 6 mm at 3 mm/s uses the slow record: 3 mm of peel at 2 mm/s, then the remaining 3 mm
  // at 3 mm/s. At 12 mm/s the fast record adds 2 mm of peel at 6 mm/s before a second stage of the
  // full 6 mm.
  s.Lift2Height = m.Remainder ? std::max(h - m.FirstHeight, 1.0) : h;
  s.Lift2Speed = v;
  s.Retract2Speed = v;
  s.LiftHeight = m.FirstHeight;
  s.LiftSpeed = std::min(m.FirstSpeed, v);
  // Must come after the cap on LiftSpeed, so that this retract runs at the peel speed. The
  // incoming RetractSpeed is not carried over.
  s.RetractSpeed = s.LiftSpeed;
  // The bottom motion becomes fixed values whatever the input held, so OneStage cannot bring the
  // earlier ones back.
  s.BottomLiftHeight = 5;
  s.BottomLiftSpeed = 2;
  s.BottomRetractSpeed = 3;
  s.BottomLift2Height = 3;
  s.BottomLift2Speed = 3;
  s.BottomRetract2Speed = 4;
  return s;
}

pm7::Settings OneStage(const pm7::Settings& in) {
  if (!in.TwoStage()) return in;
  pm7::Settings s = in;
  // TwoStage stored the uncapped speed in Lift2Speed, so this finds the same record that made the
  // split.
  MachineMotion m = MotionFor(in.Lift2Speed);
  // The peel is added only where the second stage held just the remainder: 3 + 3 = 6 mm. As that
  // remainder is at least 1 mm, a slow lift of 2 mm comes back as 4 mm.
  s.LiftHeight = in.Lift2Height + (m.Remainder ? in.LiftHeight : 0);
  s.LiftSpeed = in.Lift2Speed;
  s.RetractSpeed = std::max(in.Retract2Speed, in.RetractSpeed);
  s.Lift2Height = s.Lift2Speed = s.Retract2Speed = 0;
  s.BottomLift2Height = s.BottomLift2Speed = s.BottomRetract2Speed = 0;
  return s;
}

std::string SettingFault::Text() const {
  return Setting + " " + core::FormatG(Value) + " " + Unit + ": " + Why;
}

std::vector<SettingFault> SettingFaults(const pm7::Settings& s) {
  const bool two = s.TwoStage();
  // Transition layers start out from the bottom exposure, so it matters even without bottom
  // layers. They use the normal lift, however, so the bottom lift counts only when there are
  // bottom layers.
  const bool bottomUsed = s.BottomLayers > 0 || s.TransitionLayers > 0;
  const bool bottomLift = s.BottomLayers > 0;
  struct rule {
    bool applies;
    const char* setting;
    double value;
    const char* unit;
    double most;      // the largest value a file states
    const char* why;  // what a value of 0 would do
  };
  // The order here is the order of the reported faults. On a two-stage lift the name "Retract
  // speed" moves to Retract2Speed, and RetractSpeed is shown as the last stretch down.
  const rule rules[] = {
      {true, "Exposure", s.Exposure, "s", slice::MaxExposureS, "no layer would cure"},
      {bottomUsed, "Bottom exposure", s.BottomExposure, "s", slice::MaxExposureS,
       "the first layers would not cure onto the plate"},
      {true, two ? "Peel height" : "Lift height", s.LiftHeight, "mm", slice::MaxLiftHeightMM,
       "the layer would never come off the film"},
      {true, two ? "Peel speed" : "Lift speed", s.LiftSpeed, "mm/s", slice::MaxLiftSpeedMMs,
       "the plate would never rise"},
      {two, "Retract speed", s.Retract2Speed, "mm/s", slice::MaxLiftSpeedMMs,
       "the plate would never come back down"},
      {true, two ? "Last mm down at" : "Retract speed", s.RetractSpeed, "mm/s",
       slice::MaxLiftSpeedMMs, "the plate would never come back down"},
      {bottomLift, "Bottom lift height", s.BottomLiftHeight, "mm", slice::MaxLiftHeightMM,
       "the first layers would never come off the film"},
      {bottomLift, "Bottom lift speed", s.BottomLiftSpeed, "mm/s", slice::MaxLiftSpeedMMs,
       "the plate would never rise from the first layers"},
  };
  std::vector<SettingFault> out;
  for (const rule& r : rules) {
    if (!r.applies) continue;
    // NaN fails both tests: it is told as a value that is not above 0.
    if (!(r.value > 0)) {
      out.push_back({r.setting, r.value, r.unit, r.why});
    } else if (r.value > r.most) {
      // A value exactly at the limit passes.
      out.push_back(
          {r.setting, r.value, r.unit,
           "more than a print file can state (" + core::FormatG(r.most) + " " + r.unit + ")"});
    }
  }
  return out;
}

core::Status CheckPrintable(const pm7::Settings& s) {
  const std::vector<SettingFault> faults = SettingFaults(s);
  if (faults.empty()) return core::Ok();
  std::string text;
  for (const SettingFault& f : faults) text += (text.empty() ? "" : "; ") + f.Text();
  return core::Error("these print settings cannot print: " + text);
}

pm7::Resin ResinFor(const resin::Profile* resin) {
  if (resin == nullptr) return {"resin", 1.1, 30, 1000, "€"};
  return {resin->Name, resin->Density, resin->Price, resin->BottleML, resin->Currency};
}

// Sums exposure, rest, the first lift and its way down, then the second stage. For a normal layer
// with 2.5 s exposure, 0.5 s rest, 3 mm at 2 mm/s and 3 mm at 3 mm/s, each up and down, that is 3
// + 3 + 2 = 8 s.
double LayerSeconds(int64_t i, double exposure, double liftHeight, double liftSpeed,
                    const pm7::Settings& s) {
  double t = exposure + s.OffTime;
  // A speed of 0 leaves its part out of the sum instead of dividing by zero.
  if (liftSpeed > 0) t += liftHeight / liftSpeed;
  bool bottom = i < s.BottomLayers;
  double down = bottom && s.BottomRetractSpeed > 0 ? s.BottomRetractSpeed : s.RetractSpeed;
  if (down > 0) t += liftHeight / down;
  if (s.TwoStage()) {
    double h, v, d;
    if (bottom) {
      // The bottom layers' second stage counts only if both height and speed are set; otherwise 3
      // mm at 3 mm/s stand in, which also keeps the divisor v above 0.
      bool own = s.BottomLift2Height > 0 && s.BottomLift2Speed > 0;
      h = own ? s.BottomLift2Height : 3;
      v = own ? s.BottomLift2Speed : 3;
      d = s.BottomRetract2Speed > 0 ? s.BottomRetract2Speed : std::max(down, s.RetractSpeed);
    } else {
      h = s.Lift2Height;
      v = s.Lift2Speed;
      d = std::max(s.Retract2Speed, s.RetractSpeed);
    }
    t += h / v;
    if (d > 0) t += h / d;
  }
  return t;
}

// Takes no layer areas, so the slower, higher lift of large layers is not part of this total. With
// n of 0 or less the result is 0.
double PrintSeconds(const pm7::Settings& s, int64_t n) {
  double total = 0;
  for (int64_t i = 0; i < n; i++) {
    double exposure = s.Exposure, lh = s.LiftHeight, ls = s.LiftSpeed;
    if (i < s.BottomLayers) {
      exposure = s.BottomExposure;
      lh = s.BottomLiftHeight;
      ls = s.BottomLiftSpeed;
    } else if (i < s.BottomLayers + s.TransitionLayers) {
      // The + 1 above and below the line keeps both end values out of the transition: from 20 s to
      // 2 s over 5 layers the steps are 17, 14, 11, 8 and 5 s.
      exposure = s.BottomExposure + (s.Exposure - s.BottomExposure) *
                                        double(i - s.BottomLayers + 1) /
                                        double(s.TransitionLayers + 1);
    }
    total += LayerSeconds(i, exposure, lh, ls, s);
  }
  return total;
}

}  // namespace prep
