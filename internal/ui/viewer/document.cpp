#include "ui/viewer/document.h"

#include <algorithm>

#include "core/text.h"

namespace ui {

void plotData::setLayers(const slice::File& f) {
  exposure.clear();
  lift.clear();
  for (const slice::Layer& l : f.Layers) {
    exposure.push_back(float(l.ExposureTime));
    lift.push_back(float(l.LiftHeight));
  }
}

void plotData::setStats(const analysis::Stats& s) {
  area.assign(s.AreaMM2.begin(), s.AreaMM2.end());
  cavity.clear();
  if (std::any_of(s.CavityArea.begin(), s.CavityArea.end(), [](double a) { return a > 0; }))
    cavity.assign(s.CavityArea.begin(), s.CavityArea.end());
}

std::string fmtDuration(std::chrono::nanoseconds d) {
  if (d.count() <= 0) return "-";
  const double minutes = std::chrono::duration<double, std::ratio<60>>(d).count();
  const int64_t m = core::RoundToInt64(minutes);
  return core::Sprintf("%lldh %02lldm", (long long)(m / 60), (long long)(m % 60));
}

}  // namespace ui
