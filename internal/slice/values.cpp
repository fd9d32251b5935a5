// Range checks of the per-layer values that the file readers hand on.
#include <cmath>

#include "core/text.h"
#include "slice/slice.h"

namespace slice {

namespace {

// The lower limit is zero for each value, so only the inclusive upper one is stored; name and unit
// serve the error text.
struct bounded {
  const char* name;
  double value;
  double max;
  const char* unit;
};

Status checkValue(const bounded& b) {
  // Negative zero passes, since -0.0 >= 0 holds.
  if (std::isfinite(b.value) && b.value >= 0 && b.value <= b.max) return core::Ok();
  // NaN fails every comparison, so it gets its own message; infinities, negative values and values
  // above max go on to the range text.
  if (std::isnan(b.value)) return core::Error(core::Sprintf("%s is not a number", b.name));
  return core::Error(core::Sprintf("%s %s %s is outside 0 to %s %s", b.name,
                                   core::FormatG(b.value).c_str(), b.unit,
                                   core::FormatG(b.max).c_str(), b.unit));
}

}  // namespace

Status CheckLayer(const Layer& l) {
  const bounded values[] = {
      {"Z", l.Z, MaxZMM, "mm"},
      {"thickness", l.Thickness, MaxThicknessMM, "mm"},
      {"exposure", l.ExposureTime, MaxExposureS, "s"},
      {"lift height", l.LiftHeight, MaxLiftHeightMM, "mm"},
      {"lift speed", l.LiftSpeed, MaxLiftSpeedMMs, "mm/s"},
      {"second lift height", l.Lift2Height, MaxLiftHeightMM, "mm"},
      {"second lift speed", l.Lift2Speed, MaxLiftSpeedMMs, "mm/s"},
  };
  // The first failure in table order ends the check, so a layer with a bad Z and a bad exposure
  // reports just the Z.
  for (const bounded& b : values) {
    Status s = checkValue(b);
    if (!s.ok()) {
      // The cast makes the argument match %lld whatever integer type Index has.
      return s.error().Prefixed(core::Sprintf("layer %lld", static_cast<long long>(l.Index)));
    }
  }
  return core::Ok();
}

Status CheckLift2(const slice::Lift2& l) {
  for (const bounded& b : {bounded{"height", l.Height, MaxLiftHeightMM, "mm"},
                           bounded{"speed", l.Speed, MaxLiftSpeedMMs, "mm/s"}}) {
    Status s = checkValue(b);
    if (!s.ok()) return s.error().Prefixed("second lift stage");
  }
  return core::Ok();
}

Status CheckLiftStage(double heightMM, double speedMMs, double retractMMs) {
  for (const bounded& b : {bounded{"lift height", heightMM, MaxLiftHeightMM, "mm"},
                           bounded{"lift speed", speedMMs, MaxLiftSpeedMMs, "mm/s"},
                           bounded{"retract speed", retractMMs, MaxLiftSpeedMMs, "mm/s"}}) {
    // No prefix is added here, unlike in CheckLayer and CheckLift2, so the message names only the
    // value.
    CORE_TRY(checkValue(b));
  }
  return core::Ok();
}

}  // namespace slice
