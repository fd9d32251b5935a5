// The figure formatters of advice.h.
#include "advice/advice.h"
#include "core/text.h"

namespace advice {

std::string FmtDuration(Duration d) {
  if (d <= Duration::zero()) return "–";
  // Rounded to the nearest minute, halves up, without adding to the count
  // (which could overflow for the longest durations).
  const Duration::rep perMinute =
      std::chrono::duration_cast<Duration>(std::chrono::minutes(1)).count();
  const Duration::rep ns = d.count();
  // The remainder decides the rounding: 84 min 40 s leaves 40 s, at least 30, and becomes 85
  // minutes, shown as 1h 25m. It cannot be negative, as such durations have returned above.
  long long minutes = ns / perMinute + (ns % perMinute >= perMinute / 2 ? 1 : 0);
  long long h = minutes / 60, m = minutes % 60;
  if (h != 0) return core::Sprintf("%lldh %02lldm", h, m);
  return core::Sprintf("%lldm", m);
}

std::string FmtVolumeML(double ml) {
  // Below 0.005 two decimals would print 0.00 for an amount that is there.
  if (ml > 0 && ml < 0.005) return "< 0.01 ml";
  return core::Sprintf("%.2f ml", ml);
}

std::string FmtAreaMM2(double mm2) {
  if (mm2 > 0 && mm2 < 0.005) return "< 0.01 mm²";
  if (mm2 > 0 && mm2 < 1) return core::Sprintf("%.2f mm²", mm2);
  return core::Sprintf("%.0f mm²", mm2);
}

std::string FmtWeightG(double g) {
  if (g > 0 && g < 0.05) return "< 0.1 g";
  return core::Sprintf("%.1f g", g);
}

std::string FmtLift(double heightMM, double speedMMs, double height2MM, double speed2MMs) {
  std::string s = core::Sprintf("%.1f mm @ %.1f mm/s", heightMM, speedMMs);
  // A second stage lacking height or speed is left out, since it would describe no movement.
  if (height2MM > 0 && speed2MMs > 0) {
    s += core::Sprintf(" + %.1f mm @ %.1f mm/s", height2MM, speed2MMs);
  }
  return s;
}

std::string FmtBottom(const slice::Settings& s) {
  // Asked before the zero count below, so that the dash is left for settings such as those of a
  // file without layers.
  if (s.NoBottomLayers()) return core::Sprintf("none, every layer %.2f s", s.Exposure);
  if (s.BottomLayers == 0) return "–";
  return core::Sprintf("%.1f s × ", s.BottomExposure) +
         core::Counted(s.BottomLayers, "layer", "layers");
}

}  // namespace advice
