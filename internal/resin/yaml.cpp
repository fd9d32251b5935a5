// The YAML form of profiles and presets, shared by the store and the
// catalogue. yaml-cpp throws; every exception stops here.
#include "resin/yaml.h"
#include "resin/yamlerror.h"

#include <yaml-cpp/yaml.h>

#include <cmath>
#include <stdexcept>

#include "core/text.h"

namespace resin {

namespace {

// Is no YAML::Exception and so carries no mark: YAMLErrorText gives its message without a line and
// column.
struct shapeError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A key with nothing after it ("brand:") counts as missing. IsDefined has to come first, since
// yaml-cpp throws when a node that was not found is asked for its type.
bool present(const YAML::Node& n) { return n.IsDefined() && !n.IsNull(); }

// A value of the wrong kind names its key and where it stands.
template <class T>
void readValue(const YAML::Node& m, const char* key, T& out, const char* want) {
  // m is const, so looking up a missing key does not add it to the mapping.
  YAML::Node v = m[key];
  // out keeps its value when the key is missing, so the defaults of the caller's struct survive.
  if (!present(v)) return;
  try {
    out = v.as<T>();
  } catch (const YAML::BadConversion&) {
    // Thrown anew with the value's own mark and the key, so that "density: abc" is reported as
    // "density: expected a number" at the place of abc.
    throw YAML::Exception(v.Mark(), std::string(key) + ": expected " + want);
  }
}

void readNumber(const YAML::Node& m, const char* key, double& out) {
  readValue(m, key, out, "a number");
}

void readText(const YAML::Node& m, const char* key, std::string& out) {
  readValue(m, key, out, "a text");
}

void readRange(const YAML::Node& m, const char* key, Range& out) {
  YAML::Node v = m[key];
  if (!present(v)) return;
  // "exposure_s: 3" ends here: a single number is not taken for a range. Inside a mapping either
  // bound may be missing and then keeps its value.
  if (!v.IsMap()) throw shapeError(std::string(key) + ": expected a mapping with min and max");
  readNumber(v, "min", out.Min);
  readNumber(v, "max", out.Max);
}

Preset readPreset(const YAML::Node& m) {
  if (!m.IsMap()) throw shapeError("presets: expected a list of mappings");
  Preset p;
  readNumber(m, "layer_height", p.LayerHeight);
  readNumber(m, "exposure", p.Exposure);
  readNumber(m, "off_time", p.OffTime);
  readNumber(m, "lift_height", p.LiftHeight);
  readNumber(m, "lift_speed", p.LiftSpeed);
  readNumber(m, "bottom_exposure", p.BottomExposure);
  readRange(m, "bottom_layers", p.BottomLayers);
  return p;
}

// Numbers go out as their shortest round-trip text; YAML's own spelling for
// the non-finite ones so that they read back.
std::string numberText(double v) {
  if (std::isnan(v)) return ".nan";
  if (std::isinf(v)) return v > 0 ? ".inf" : "-.inf";
  return core::FormatG(v);
}

// Handed over as text, so the emitter's own precision for doubles does not apply.
void putNumber(YAML::Emitter& e, const char* key, double v) {
  e << YAML::Key << key << YAML::Value << numberText(v);
}

void putNumberIf(YAML::Emitter& e, const char* key, double v) {
  // A zero is left out and reading then keeps the member's initial value, so use this only for
  // members that start at 0. A NaN differs from 0 and is written.
  if (v != 0) putNumber(e, key, v);
}

void putText(YAML::Emitter& e, const char* key, const std::string& v) {
  if (v.empty()) return;
  // Quoted so that texts such as "12", "null" or "a: b" read back as the same text and not as YAML
  // syntax.
  e << YAML::Key << key << YAML::Value << YAML::DoubleQuoted << v;
}

void putRange(YAML::Emitter& e, const char* key, const Range& r, bool flow) {
  // Tested before the key goes out, so an unset range leaves no trace. One of 2 to 3 becomes {min:
  // 2, max: 3}; a bound of 0 is left out.
  if (!r.Set()) return;
  e << YAML::Key << key << YAML::Value;
  // Holds for the next mapping only, so it must directly precede BeginMap.
  if (flow) e << YAML::Flow;
  e << YAML::BeginMap;
  putNumberIf(e, "min", r.Min);
  putNumberIf(e, "max", r.Max);
  e << YAML::EndMap;
}

// Layer height and exposure are written even when 0; the other values only when they are set.
void putPreset(YAML::Emitter& e, const Preset& p) {
  e << YAML::Flow << YAML::BeginMap;
  putNumber(e, "layer_height", p.LayerHeight);
  putNumber(e, "exposure", p.Exposure);
  putNumberIf(e, "off_time", p.OffTime);
  putNumberIf(e, "lift_height", p.LiftHeight);
  putNumberIf(e, "lift_speed", p.LiftSpeed);
  putNumberIf(e, "bottom_exposure", p.BottomExposure);
  putRange(e, "bottom_layers", p.BottomLayers, true);
  e << YAML::EndMap;
}

}  // namespace

// Fills p key by key, so an exception leaves it partly filled; DecodeYAML drops such a profile.
// Keys not asked for here are ignored without an error.
void ReadProfileNode(const YAML::Node& m, Profile& p) {
  if (!present(m)) return;
  if (!m.IsMap()) throw shapeError("expected a mapping of profile keys");
  readText(m, "name", p.Name);
  readText(m, "brand", p.Brand);
  readText(m, "type", p.Type);
  readNumber(m, "density", p.Density);
  readNumber(m, "price", p.Price);
  readNumber(m, "bottle_ml", p.BottleML);
  readText(m, "currency", p.Currency);
  readRange(m, "layer_height_mm", p.LayerHeight);
  readRange(m, "exposure_s", p.Exposure);
  readRange(m, "bottom_exposure_s", p.BottomExposure);
  readRange(m, "bottom_layers", p.BottomLayers);
  readRange(m, "lift_speed_mm_s", p.LiftSpeed);
  readText(m, "printer", p.Printer);
  YAML::Node presets = m["presets"];
  if (present(presets)) {
    if (!presets.IsSequence()) throw shapeError("presets: expected a list");
    // Appends: presets already in p stay in front of those read.
    for (const YAML::Node& n : presets) p.Presets.push_back(readPreset(n));
  }
  readRange(m, "viscosity_mpas", p.Viscosity);
  readRange(m, "hardness_hd", p.Hardness);
  readRange(m, "elongation_pct", p.Elongation);
  readRange(m, "shrinkage_pct", p.Shrinkage);
  readText(m, "wash", p.Wash);
  readRange(m, "vat_temp_c", p.VatTemp);
  readText(m, "notes", p.Notes);
}

std::string YAMLErrorText(const std::exception& e) {
  const auto* y = dynamic_cast<const YAML::Exception*>(&e);
  // Only yaml-cpp's exceptions have a mark; others give their text as it is.
  if (y == nullptr) return e.what();
  if (y->mark.is_null()) return y->msg;
  return core::Sprintf("line %d, column %d: %s", y->mark.line + 1, y->mark.column + 1,
                       y->msg.c_str());
}

core::Result<Profile> DecodeYAML(std::string_view text) {
  try {
    Profile p;
    // Empty text loads as a null node, which gives a default profile and no error.
    ReadProfileNode(YAML::Load(std::string(text)), p);
    return p;
  } catch (const std::exception& e) {
    return core::Error(YAMLErrorText(e));
  }
}

core::Result<std::string> EncodeYAML(const Profile& p) {
  try {
    YAML::Emitter e;
    e << YAML::BeginMap;
    // The name is written even when empty. Every key written here must match its spelling in
    // ReadProfileNode, or the value is lost on reading.
    e << YAML::Key << "name" << YAML::Value << YAML::DoubleQuoted << p.Name;
    putText(e, "brand", p.Brand);
    putText(e, "type", p.Type);
    putNumber(e, "density", p.Density);
    putNumber(e, "price", p.Price);
    putNumber(e, "bottle_ml", p.BottleML);
    putText(e, "currency", p.Currency);
    putRange(e, "layer_height_mm", p.LayerHeight, true);
    putRange(e, "exposure_s", p.Exposure, true);
    putRange(e, "bottom_exposure_s", p.BottomExposure, true);
    putRange(e, "bottom_layers", p.BottomLayers, true);
    putRange(e, "lift_speed_mm_s", p.LiftSpeed, true);
    putText(e, "printer", p.Printer);
    if (!p.Presets.empty()) {
      e << YAML::Key << "presets" << YAML::Value << YAML::BeginSeq;
      for (const Preset& pr : p.Presets) putPreset(e, pr);
      e << YAML::EndSeq;
    }
    putRange(e, "viscosity_mpas", p.Viscosity, true);
    putRange(e, "hardness_hd", p.Hardness, true);
    putRange(e, "elongation_pct", p.Elongation, true);
    putRange(e, "shrinkage_pct", p.Shrinkage, true);
    putText(e, "wash", p.Wash);
    putRange(e, "vat_temp_c", p.VatTemp, true);
    putText(e, "notes", p.Notes);
    e << YAML::EndMap;
    // The emitter records a misuse instead of throwing, so its state is checked before the text is
    // taken.
    if (!e.good()) return core::Error("yaml: " + e.GetLastError());
    return std::string(e.c_str()) + "\n";
  } catch (const std::exception& e) {
    return core::Error(e.what());
  }
}

}  // namespace resin
