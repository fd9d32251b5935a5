// What the orientation suggestions compute from the search's candidates:
// descriptions, the preset picks, the cards, the score map and the pick of
// a chart click.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "core/text.h"
#include "ui/workspace/suggestions/suggestions.h"

namespace ui {

std::string describe(const orient::Candidate& c) {
  // Rounding can push a unit vector's Z just past 1, where acos gives NaN, hence the clamp.
  // std::clamp lets a NaN input through, which the next line catches. A Down.Z of -0.7071 gives z
  // 0.7071 and reads "Tilted 45°".
  double z = std::clamp(double(-c.Down.Z), -1.0, 1.0);
  if (!(z == z)) z = 1;  // a NaN direction reads as the loaded one
  double a = std::acos(z) * 180 / std::numbers::pi;
  if (a < 1) return "As loaded";
  if (a > 179) return "Upside down";
  if (std::fabs(a - 90) < 1) return "On its side";
  return core::Sprintf("Tilted %.0f°", a);
}

std::vector<orient::Candidate> presetPicks(const std::vector<orient::Candidate>& cands) {
  std::vector<orient::Candidate> out;
  // cardsFrom titles the picks by position, so this order has to match its titles.
  for (int p : {1, 2}) {
    // Rank works in place, so each preset gets a fresh copy and the caller's order stays as it is.
    std::vector<orient::Candidate> copy = cands;
    orient::Rank(copy, orient::Presets[p].W);
    auto it =
        std::find_if(copy.begin(), copy.end(), [](const orient::Candidate& c) { return c.M.Fits; });
    if (it != copy.end()) out.push_back(*it);
  }
  return out;
}

std::vector<oriCard> cardsFrom(const std::vector<orient::Candidate>& top,
                               const std::vector<orient::Candidate>& picks,
                               const std::string& curName, const orient::Candidate& cur) {
  std::vector<oriCard> out;
  if (!top.empty()) out.push_back({"Best overall", "Best #1", top.front()});
  const char* titles[] = {"Fewest supports", "Fastest"};
  for (size_t i = 0; i < picks.size() && i < 2; i++)
    out.push_back({titles[i], titles[i], picks[i]});
  // Added unconditionally, so the list is never empty; the dialog's clamps to size - 1 rely on
  // that.
  out.push_back({"Current", curName, cur});
  return out;
}

mesh::Vec directionAt(double lonDeg, double latDeg) {
  const double k = std::numbers::pi / 180;
  // Longitude 90 at latitude 0 gives +Y; latitude -90 gives -Z, the loaded direction, at whatever
  // longitude.
  double lon = lonDeg * k, lat = latDeg * k;
  return {float(std::cos(lon) * std::cos(lat)), float(std::sin(lon) * std::cos(lat)),
          float(std::sin(lat))};
}

lonLat lonLatOf(const mesh::Vec& d) {
  const double k = 180 / std::numbers::pi;
  double z = std::clamp(double(d.Z), -1.0, 1.0);
  return {std::atan2(double(d.Y), double(d.X)) * k, std::asin(z) * k};
}

std::vector<float> scoreMap(const std::vector<orient::Candidate>& cands) {
  // If nothing fits, lo stays above hi and the whole map remains 0.
  double lo = std::numeric_limits<double>::infinity(), hi = -lo;
  for (const orient::Candidate& c : cands) {
    if (!c.M.Fits) continue;
    lo = std::min(lo, c.Score);
    hi = std::max(hi, c.Score);
  }
  std::vector<float> heat(size_t(kHeatRows) * kHeatCols, 0.0f);
  if (cands.empty()) return heat;
  for (int j = 0; j < kHeatRows; j++) {
    // The 3 is the cell size in degrees, 180 / 60 and 360 / 120, and must change with the grid.
    // Row 0 is centred on latitude 88.5, column 0 on longitude -178.5.
    double lat = 90 - (j + 0.5) * 3;
    for (int k = 0; k < kHeatCols; k++) {
      mesh::Vec d = directionAt(-180 + (k + 0.5) * 3, lat);
      // Lower than the dot product of two unit vectors can be, so the first candidate is taken.
      float best = -2;
      size_t bi = 0;
      for (size_t i = 0; i < cands.size(); i++) {
        float dot = cands[i].Down.Dot(d);
        if (dot > best) best = dot, bi = i;
      }
      const orient::Candidate& c = cands[bi];
      float v = 0;
      // Lower scores are better: with lo 2 and hi 6, a score of 3 gives 0.75.
      if (c.M.Fits && lo < hi) v = float(1 - (c.Score - lo) / (hi - lo));
      heat[size_t(j) * kHeatCols + k] = std::isfinite(v) ? v : 0.0f;
    }
  }
  return heat;
}

int nearestFitting(const std::vector<orient::Candidate>& cands, double x, double y, double w,
                   double h) {
  int best = -1;
  double bestD = std::numeric_limits<double>::infinity();
  for (size_t i = 0; i < cands.size(); i++) {
    const orient::Candidate& c = cands[i];
    if (!c.M.Fits) continue;
    // Scaling by the visible range makes the axes comparable: in a view of 100 mm by 20 ml, 10 mm
    // counts as much as 2 ml.
    double dx = (c.M.HeightMM - x) / w, dy = (c.M.SupportML - y) / h;
    double d = dx * dx + dy * dy;
    if (best < 0 || d < bestD) best = int(i), bestD = d;
  }
  return best;
}

}  // namespace ui
