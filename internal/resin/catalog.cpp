#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "core/text.h"
#include "resin/resin.h"
#include "resin/yaml.h"
#include "resin/yamlerror.h"

namespace resin {

// The bytes of catalog.yaml, compiled into the library by the build.
extern const unsigned char kCatalogText[];
extern const size_t kCatalogTextSize;

namespace {

// A catalogue entry states its bottle in grams; the volume follows from the
// density, to the nearest whole millilitre.
void fillBottle(Profile& p, double bottleG) {
  if (p.BottleML == 0 && bottleG > 0 && p.Density > 0) {
    p.BottleML = std::round(bottleG / p.Density);
  }
}

// Without a stated layer-height range, the presets' heights span it.
void fillRanges(Profile& p) {
  if (p.Presets.empty() || p.LayerHeight.Set()) return;
  double lo = p.Presets[0].LayerHeight, hi = lo;
  for (const Preset& pr : p.Presets) {
    lo = std::min(lo, pr.LayerHeight);
    hi = std::max(hi, pr.LayerHeight);
  }
  p.LayerHeight = {lo, hi};
}

}  // namespace

core::Result<std::vector<ProfilePtr>> Catalog() {
  std::vector<ProfilePtr> out;
  try {
    YAML::Node root =
        YAML::Load(std::string(reinterpret_cast<const char*>(kCatalogText), kCatalogTextSize));
    if (!root.IsSequence()) throw std::runtime_error("expected a list of entries");
    for (const YAML::Node& entry : root) {
      auto p = std::make_shared<Profile>();
      ReadProfileNode(entry, *p);
      double bottleG = 0;
      if (YAML::Node g = entry["bottle_g"]; g.IsDefined() && !g.IsNull()) bottleG = g.as<double>();
      fillBottle(*p, bottleG);
      p->Builtin = true;
      fillRanges(*p);
      out.push_back(std::move(p));
    }
  } catch (const std::exception& e) {
    return core::Error("built-in resin catalogue: " + YAMLErrorText(e));
  }
  return out;
}

}  // namespace resin
