// Resin profiles: price and bottle size, the maker's recommended ranges and
// presets per layer height, material data and notes; their YAML form, the
// built-in catalogue and the time model of a preset. Read by the settings
// check, the advice, the report, the preparation pipeline and the interface.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"
#include "slice/slice.h"

namespace resin {

// A recommended range; a bound of 0 is absent. Only Max set means "at most".
struct Range {
  double Min = 0;
  double Max = 0;

  bool Set() const { return Min != 0 || Max != 0; }
  // "3–4", "5" (Min = Max or no Max), "<=6" (no Min).
  std::string String() const;
  bool operator==(const Range&) const = default;
};

// The maker's settings for one layer height.
struct Preset {
  double LayerHeight = 0;     // mm
  double Exposure = 0;        // normal layer exposure, s
  double OffTime = 0;         // rest per layer, s
  double LiftHeight = 0;      // mm
  double LiftSpeed = 0;       // mm/s
  double BottomExposure = 0;  // s
  Range BottomLayers;         // number of bottom layers

  // Seconds one normal layer takes: exposure, rest and the lift up and down.
  double LayerTime() const;
  // Build height per hour in mm; 0 when a layer takes no time.
  double MMPerHour() const;
  bool operator==(const Preset&) const = default;
};

// One resin profile. Names are unique in a store ignoring case.
struct Profile {
  std::string Name;
  std::string Brand;
  std::string Type;      // standard, abs-like, water-wash, tough, ...
  double Density = 0;    // g/ml
  double Price = 0;      // one bottle, in Currency
  double BottleML = 0;   // bottle volume, ml
  std::string Currency;  // shown after amounts
  Range LayerHeight;     // recommended layer height, mm
  Range Exposure;        // normal exposure, s
  Range BottomExposure;  // bottom exposure, s
  Range BottomLayers;    // number of bottom layers
  Range LiftSpeed;       // mm/s
  std::string Printer;   // the printer model the presets are for
  std::vector<Preset> Presets;
  Range Viscosity;   // mPa·s
  Range Hardness;    // HD
  Range Elongation;  // %
  Range Shrinkage;   // %
  std::string Wash;  // wash liquid
  Range VatTemp;     // degrees Celsius
  std::string Notes;
  bool Builtin = false;  // part of the built-in catalogue; never stored
  std::string FileName;  // file inside the store's directory; empty when built-in or unsaved

  // A deep copy that is a new user profile: not built-in, no file.
  Profile Clone() const;
  // Price / BottleML; 0 when the bottle size is not positive.
  double CostPerML() const;
  // The preset whose layer height is nearest to mm (the earlier on ties);
  // none without presets. The pointer is into Presets.
  const Preset* PresetFor(double mm) const;
  // A copy of the preset with the highest build speed (the first on ties).
  std::optional<Preset> FastestPreset() const;
};

using ProfilePtr = std::shared_ptr<Profile>;

// A new unsaved profile from the resin data a print file carries.
Profile FromFile(const slice::File& file);

// The YAML text of a profile (keys in field order, empty values left out).
core::Result<std::string> EncodeYAML(const Profile& p);
// Parses the YAML text of one profile; errors carry the parser's message.
core::Result<Profile> DecodeYAML(std::string_view text);

// The file-name stem of a profile name: lower case, runs of other characters
// than a-z and 0-9 turned into one "-", trimmed; "resin" when nothing is left.
std::string Slug(std::string_view name);

// The built-in catalogue, parsed anew on every call into new records, all
// Builtin, in catalogue order.
core::Result<std::vector<ProfilePtr>> Catalog();

}  // namespace resin
