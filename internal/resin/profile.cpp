/*
 * Holds the calculations on a profile that need neither the YAML form nor the store: range text,
 * the time model of a preset, the choice of a preset, import from a print file and the file-name
 * stem. MMPerHour builds on LayerTime, and FastestPreset ranks by MMPerHour, so a change to the
 * time model also changes which preset counts as fastest.
 */
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <regex>

#include "core/text.h"
#include "resin/resin.h"

namespace resin {

std::string Range::String() const {
  // An unset range also ends here and gives "0", so callers that want nothing shown must ask Set()
  // first.
  if (Min == Max || Max == 0) return core::FormatG(Min);
  if (Min != 0) return core::FormatG(Min) + "–" + core::FormatG(Max);
  return "<=" + core::FormatG(Max);
}

// Distances count twice, for up and down. For 2.0 s exposure, 0.5 s rest and 8 mm at 6 mm/s: 2.5 +
// 6 / 2 + 2 * 5 / 6 = 7.17 s. For 2.2 s, 0.5 s and 4 mm at 15 mm/s: 2.7 + 4 / 6 + 8 / 15 = 3.9 s.
// Without a lift speed or height only exposure and rest count.
double Preset::LayerTime() const {
  double t = Exposure + OffTime;
  if (LiftSpeed > 0 && LiftHeight > 0) {
    if (LiftSpeed < 10) {
      // The first 3 mm peel slowly; the rest, at least 1 mm, at full speed.
      t += 2 * 3 / std::min(2.0, LiftSpeed) + 2 * std::max(LiftHeight - 3, 1.0) / LiftSpeed;
    } else {
      // A 2 mm peel stage, then the whole lift at full speed.
      t += 2 * 2 / std::min(6.0, LiftSpeed) + 2 * LiftHeight / LiftSpeed;
    }
  }
  return t;
}

double Preset::MMPerHour() const {
  double t = LayerTime();
  // Written as a negation so that NaN gives 0 too, not only zero and negative times.
  if (!(t > 0)) return 0;
  return 3600 * LayerHeight / t;
}

Profile Profile::Clone() const {
  Profile c = *this;
  c.Builtin = false;
  c.FileName.clear();
  return c;
}

double Profile::CostPerML() const {
  if (!(BottleML > 0)) return 0;
  return Price / BottleML;
}

const Preset* Profile::PresetFor(double mm) const {
  const Preset* best = nullptr;
  double bestDist = 0;
  for (const Preset& p : Presets) {
    double d = std::fabs(p.LayerHeight - mm);
    // The strict comparison keeps the earlier preset on a tie.
    if (best == nullptr || d < bestDist) {
      best = &p;
      bestDist = d;
    }
  }
  return best;
}

std::optional<Preset> Profile::FastestPreset() const {
  if (Presets.empty()) return std::nullopt;
  size_t best = 0;
  double bestSpeed = Presets[0].MMPerHour();
  for (size_t i = 1; i < Presets.size(); ++i) {
    double v = Presets[i].MMPerHour();
    if (v > bestSpeed) {
      best = i;
      bestSpeed = v;
    }
  }
  return Presets[best];
}

Profile FromFile(const slice::File& file) {
  std::string base = std::filesystem::path(file.Path).filename().string();
  Profile p;
  p.Name = file.Resin.Name;
  // These two names are placeholders that tell resins apart no better than no name, so the file's
  // name is used instead.
  if (p.Name.empty() || p.Name == "user_resin" || p.Name == "default_resin") {
    p.Name = "Resin from " + base;
  }
  p.Density = file.Resin.Density;
  p.Price = file.Resin.Price;
  p.BottleML = file.Resin.BottleML;
  p.Currency = file.Resin.Currency;
  p.Notes = "Imported from " + base;
  return p;
}

std::string Slug(std::string_view name) {
  static const std::regex other("[^a-z0-9]+");
  // A run of other bytes becomes one "-", so slashes and dots cannot reach a file name:
  // "../../etc" becomes "-etc" here and "etc" after trimming.
  std::string s = std::regex_replace(core::ToLowerASCII(name), other, "-");
  size_t b = s.find_first_not_of('-');
  if (b == std::string::npos) return "resin";
  size_t e = s.find_last_not_of('-');
  return s.substr(b, e - b + 1);
}

}  // namespace resin
