/*
 * Turns the layer statistics into advice items with finished wording. modelItems runs five steps
 * in a fixed order, and each appends at most one item to a.Items. The first three read a.Islands,
 * a.Traps and a.Cups, so those filtered lists must be filled before the call; the last two work on
 * the per-layer areas directly. Each item also carries a layer index, which layerAt and zOf look
 * up in the file where a height or speed is needed.
 */
#include <algorithm>
#include <limits>

#include "advice/internal.h"
#include "core/text.h"

namespace advice {

namespace {

using core::Sprintf;
using resin::Severity;

// int64_t is plain long on some platforms, while %lld requires long long.
long long ll(int64_t v) { return static_cast<long long>(v); }

// Returns null for an index outside the file, since the indices come from the statistics and not
// from the layer table. The pointer leads into file.Layers and lasts as long as that vector is
// unchanged.
const slice::Layer* layerAt(const slice::File& file, int64_t i) {
  if (i < 0 || i >= file.LayerCount()) return nullptr;
  return &file.Layers[static_cast<size_t>(i)];
}

double zOf(const slice::File& file, int64_t i) {
  const slice::Layer* l = layerAt(file, i);
  return l != nullptr ? l->Z : 0;
}

void islandItem(Advice& a, const slice::File& file) {
  if (a.Islands.empty()) return;
  // Taking the front as the lowest island relies on the list being ordered by layer, as
  // Stats::Islands is.
  const analysis::Island& first = a.Islands.front();
  const bool one = a.Islands.size() == 1;
  a.Items.push_back(
      {Severity::Warn, "Islands",
       Sprintf("%s, first at layer %lld (Z %.2f mm): %s in mid-air and will fail or float in "
               "the vat. Add supports under %s.",
               core::Counted(static_cast<int64_t>(a.Islands.size()), "unsupported island",
                             "unsupported islands")
                   .c_str(),
               ll(first.Layer), zOf(file, first.Layer), one ? "it starts" : "they start",
               one ? "it" : "them"),
       first.Layer});
}

void trapItem(Advice& a) {
  if (a.Traps.empty()) return;
  const analysis::Cavity* big = &a.Traps.front();
  double total = 0;
  for (const analysis::Cavity& c : a.Traps) {
    total += c.VolumeMM3;
    // The strict comparison keeps the earlier of two equally large traps.
    if (c.VolumeMM3 > big->VolumeMM3) big = &c;
  }
  size_t n = a.Traps.size();
  a.Items.push_back(
      {Severity::Warn, "Resin traps",
       Sprintf("%lld sealed cavit%s holding %s of uncured resin (largest %s, "
               "layers %lld–%lld). Add a drain hole (2 mm or more) near layer "
               "%lld and a vent near layer %lld, or the resin stays inside and can "
               "crack the part.",
               ll(static_cast<int64_t>(n)), n == 1 ? "y" : "ies", FmtVolumeML(total / 1000).c_str(),
               FmtVolumeML(big->VolumeMM3 / 1000).c_str(), ll(big->FirstLayer), ll(big->LastLayer),
               ll(big->FirstLayer), ll(big->LastLayer)),
       big->MaxLayer});
}

void cupItem(Advice& a, const slice::File& file) {
  if (a.Cups.empty()) return;
  const analysis::Cavity* wide = &a.Cups.front();
  for (const analysis::Cavity& c : a.Cups) {
    if (c.MaxAreaMM2 > wide->MaxAreaMM2) wide = &c;
  }
  const slice::Layer* last = layerAt(file, wide->LastLayer);
  // Measured from the underside of the first layer to the top of the last. For layers 20 to 29 of
  // 0.05 mm that is 1.45 + 0.05 - 1.00 = 0.5 mm.
  double depth = (last != nullptr ? last->Z + last->Thickness : 0) - zOf(file, wide->FirstLayer);
  size_t n = a.Cups.size();
  a.Items.push_back({Severity::Warn, "Suction cups",
                     Sprintf("%lld cavit%s sealed towards the plate and open only to the FEP "
                             "(largest: %s cross-section, %.1f mm deep, layers %lld–%lld). "
                             "Each peel pulls a vacuum there: add a vent hole at its closed end "
                             "(layer %lld) or turn the opening towards the plate.",
                             ll(static_cast<int64_t>(n)), n == 1 ? "y" : "ies",
                             FmtAreaMM2(wide->MaxAreaMM2).c_str(), depth, ll(wide->FirstLayer),
                             ll(wide->LastLayer), ll(wide->FirstLayer)),
                     wide->MaxLayer});
}

// The largest peel, bottom layers skipped; cavity holes add their suction.
void peelItem(Advice& a, const slice::File& file, const analysis::Stats& stats,
              const slice::Settings& set) {
  // Layers 0 to 9 are left out whatever number of bottom layers the file has. With ten layers or
  // fewer there is nothing to judge.
  const size_t skip = 10;
  if (stats.AreaMM2.size() <= skip) return;
  size_t peelLayer = skip;
  double peel = -std::numeric_limits<double>::infinity();
  for (size_t i = skip; i < stats.AreaMM2.size(); ++i) {
    // A cavity list shorter than the area list counts as no suction for the layers it lacks.
    double sum = stats.AreaMM2[i] + (i < stats.CavityArea.size() ? stats.CavityArea[i] : 0);
    // A NaN sum fails this comparison and so cannot become the peak; of equal sums the lowest
    // layer stays.
    if (sum > peel) {
      peel = sum;
      peelLayer = i;
    }
  }
  if (!(peel > 0)) return;
  const slice::Printer& pr = file.Printer;
  // Pixel sizes are in µm, hence the division by 1000: 1000 pixels of 50 µm give 50 mm, and two
  // such sides 2500 mm².
  double plate = (static_cast<double>(pr.ResX) * pr.PixelX / 1000) *
                 (static_cast<double>(pr.ResY) * pr.PixelY / 1000);
  // Written as a negation so that NaN leaves here too, as does a zero that would be divided by
  // next.
  if (!(plate > 0)) return;
  double share = peel / plate;
  auto layer = static_cast<int64_t>(peelLayer);
  if (share > 0.35) {
    const slice::Layer* l = layerAt(file, layer);
    // Slower means under nine tenths of the file's usual lift speed, so at 6 mm/s a layer must
    // lift below 5.4. When this holds, l is not null and can be used in the message.
    bool slower = l != nullptr && set.LiftSpeed > 0 && l->LiftSpeed < 0.9 * set.LiftSpeed;
    if (slower) {
      a.Items.push_back({Severity::Info, "Peel force",
                         Sprintf("Layer %lld peels %.0f mm² (%.0f%% of the plate) including cavity "
                                 "suction; the file already lifts slower there (%.1f mm/s instead "
                                 "of %.1f). Tilting the part 20–45° would make each layer a thin "
                                 "line.",
                                 ll(layer), peel, 100 * share, l->LiftSpeed, set.LiftSpeed),
                         layer});
    } else {
      a.Items.push_back({Severity::Warn, "Peel force",
                         Sprintf("Layer %lld peels %.0f mm² (%.0f%% of the plate) including cavity "
                                 "suction. Expect high peel force: slow the lift there, or tilt "
                                 "the part 20–45° so each layer is a thin line.",
                                 ll(layer), peel, 100 * share),
                         layer});
    }
  } else if (share > 0.15) {
    a.Items.push_back({Severity::Info, "Peel force",
                       Sprintf("Largest peel area %.0f mm² (%.0f%% of the plate) at layer %lld.",
                               peel, 100 * share, ll(layer)),
                       layer});
  }
}

void jumpItem(Advice& a, const analysis::Stats& stats) {
  const std::vector<double>& area = stats.AreaMM2;
  // Starting at 11 keeps the layer compared against, j - 1, out of the first ten as well.
  for (size_t j = 11; j < area.size(); ++j) {
    // The floor of 1 mm² covers a start from an empty layer. Up to about 67 mm² beneath, the limit
    // of 200 decides; above that, the factor of three does.
    if (area[j] > 200 && area[j] > 3 * std::max(area[j - 1], 1.0)) {
      auto layer = static_cast<int64_t>(j);
      a.Items.push_back({Severity::Info, "Area jump",
                         Sprintf("Layer %lld jumps from %.0f to %.0f mm²: a flat overhang printed "
                                 "in one go. Check it is supported densely.",
                                 ll(layer), area[j - 1], area[j]),
                         layer});
      // One report is enough: later jumps are dropped, even larger ones.
      return;
    }
  }
}

}  // namespace

void modelItems(Advice& a, const slice::File& file, const analysis::Stats& stats,
                const slice::Settings& set) {
  islandItem(a, file);
  trapItem(a);
  cupItem(a, file);
  peelItem(a, file, stats, set);
  jumpItem(a, stats);
}

}  // namespace advice
