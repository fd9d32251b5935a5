// The texts a preparation run leaves as the object's message: support points
// without an anchor and the report of a written file.
#include "ui/workspace/job/runreport.h"

#include <array>
#include <chrono>
#include <cmath>

#include "advice/advice.h"
#include "core/text.h"

namespace ui {
namespace {

const char* plural(int64_t n) { return n == 1 ? "" : "s"; }

std::string lastElement(const std::string& p) {
  const size_t k = p.find_last_of("/\\");
  return k == std::string::npos ? p : p.substr(k + 1);
}

// Seconds as a duration for the advice formatter; not-a-number, negative or
// absurd values read as none.
advice::Duration secondsDuration(double s) {
  if (!(s > 0) || s > 1e9) return advice::Duration{0};
  return std::chrono::duration_cast<advice::Duration>(std::chrono::duration<double>(s));
}

}  // namespace

std::string unanchored(const prep::Prepared* res) {
  if (!res || !res->Sup) return "";
  std::array<int64_t, 7> counts{};
  for (const support::Drop& d : res->Sup->Drops)
    if (d.Why < counts.size()) counts[d.Why]++;
  const int64_t held = counts[support::InHole] + counts[support::Removed];
  const int64_t n =
      counts[support::NoWayDown] + counts[support::NotOnModel] + counts[support::PastEdge];
  if (n == 0 && held == 0) return "";
  if (n == 0)
    return core::Sprintf(
        "%lld island point%s left unsupported: in a drain hole or a region removed by hand. See "
        "Supports > Problems.",
        (long long)held, plural(held));
  if (counts[support::PastEdge] == n)
    return core::Sprintf(
        "%lld support point%s left unsupported: %s would stand past the edge of the printing "
        "area. See Supports > Problems to move the model in or shrink it.",
        (long long)n, plural(n), n == 1 ? "its support" : "their supports");
  const char* why =
      counts[support::NotOnModel] > 0
          ? "no way down to the base, even bent out, and supports may not stand on "
            "the model"
          : "no way down to the base, even bent out, and no room to stand on the model";
  return core::Sprintf(
      "%lld support point%s could not be anchored (%s): left unsupported. See Supports > "
      "Problems.",
      (long long)n, plural(n), why);
}

int realIslands(const analysis::Stats& stats) {
  int k = 0;
  for (const analysis::Island& i : stats.Islands)
    if (i.AreaMM2 >= advice::MinIslandMM2) k++;
  return k;
}

std::pair<std::string, bool> sliceReport(const std::string& path, const pm7::Job& job,
                                         const analysis::Stats* stats, double sliceSecs) {
  std::string text =
      core::Sprintf("Saved %s: %lld layers, %.1f ml, about %s to print (%.0f s to slice).",
                    lastElement(path).c_str(), (long long)job.Layers.size(), job.VolumeML,
                    advice::FmtDuration(secondsDuration(job.PrintTime)).c_str(), sliceSecs);
  if (!stats) return {text, false};
  bool warn = false;
  int k = 0;
  const analysis::Island* first = nullptr;
  for (const analysis::Island& i : stats->Islands) {
    if (i.AreaMM2 < advice::MinIslandMM2) continue;
    if (!first) first = &i;
    k++;
  }
  int traps = 0, cups = 0;
  for (const analysis::Cavity& c : stats->Cavities) {
    if (c.VolumeMM3 < advice::MinCavityMM3) continue;
    (c.Kind == analysis::CavityKind::ResinTrap ? traps : cups)++;
  }
  if (k > 0) {
    text += core::Sprintf(
        " In the file, %d island%s still start%s in mid-air, first at %.1f mm: %s will fail or "
        "float in the vat. Support them before printing.",
        k, plural(k), k == 1 ? "s" : "", double(first->Layer) * job.Settings.LayerHeight,
        k == 1 ? "it" : "they");
    warn = true;
  }
  if (traps > 0 || cups > 0) {
    text += core::Sprintf(" Checks: %d resin trap%s, %d suction cup%s; open the file to see where.",
                          traps, plural(traps), cups, plural(cups));
    warn = true;
  }
  if (k == 0 && traps == 0 && cups == 0)
    text += " Checks: no islands, resin traps or suction cups.";
  return {text, warn};
}

}  // namespace ui
