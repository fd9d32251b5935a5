#include "ui/shell/resinsettings.h"

#include <cmath>

#include "core/text.h"
#include "prep/settings.h"
#include "ui/shell/app.h"

namespace ui {

std::string fmtKey(const std::string& resinName, double layerHeight) {
  return resinName + core::FormatG(layerHeight);
}

std::string setKeyFor(const App& app, double layerHeight) {
  resin::ProfilePtr r = app.resin();
  return fmtKey(r ? r->Name : "", layerHeight);
}

int64_t printLayers(double heightMM, double layerMM) {
  if (!(layerMM > 0) || !(heightMM > 0)) return 0;
  const double n = std::floor(0.5 + heightMM / layerMM);
  return n < 1e9 ? int64_t(n) : int64_t(1e9);  // a guard against absurd inputs
}

double printSeconds(const resin::Profile* p, double heightMM, double layerMM) {
  if (!p || !(layerMM > 0) || p->Presets.empty()) return 0;
  const pm7::Settings s = prep::SettingsFor(p, layerMM);
  return prep::PrintSeconds(s, printLayers(heightMM, layerMM));
}

}  // namespace ui
