#include "ui/devreport.h"

#include <cstdlib>

#include "core/text.h"
#include "ui/app.h"

namespace ui {

std::string reportSupportsLine(int supports, int dropped, int blocked, int close, int low,
                               int nomodel) {
  return core::Sprintf(
      "report: %d supports, %d dropped (blocked %d, close %d, low %d, nomodel %d)\n", supports,
      dropped, blocked, close, low, nomodel);
}

std::string reportIslandsLine(int islands, bool hollow, double liftMM) {
  return core::Sprintf("report: %d islands, hollow %s, lift %.1f\n", islands,
                       hollow ? "true" : "false", liftMM);
}

std::string reportIslandLine(int layer, double z, double areaMM2, double cx, double cy, double dist,
                             int why) {
  const std::string d = std::isinf(dist) ? "+Inf" : core::Sprintf("%.2f", dist);
  return core::Sprintf(
      "report: island layer %d z %.2f area %.3f mm\xC2\xB2 at %.1f,%.1f; nearest drop %s mm (why "
      "%d)\n",
      layer, z, areaMM2, cx, cy, d.c_str(), why);
}

void devReportStep(App& app) {
  const char* on = std::getenv("QUILLOMER_REPORT");
  if (!on || !*on || !app.mdoc) return;
  // The prepared model, its supports and its layer preview belong to the
  // preparation workspace; until it is in the build there is nothing to
  // wait for, and the frames are only counted.
  if (!app.rep.done) app.rep.frame++;
}

}  // namespace ui
