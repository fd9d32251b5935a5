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

std::string analysingText(const document& d, const std::string& running) {
  if (!d.statsError.empty()) return "The check failed: " + d.statsError;
  return core::Sprintf("%s... %.0f%%", running.c_str(), double(d.prog->Fraction()) * 100);
}

std::string fmtDuration(std::chrono::nanoseconds d) { return advice::FmtDuration(d); }

}  // namespace ui
