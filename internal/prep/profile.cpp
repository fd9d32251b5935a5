/*
 * Scales print settings by a profile's lift height, lift speed and rest factors, works out
 * exposure and lift for single layers, and keeps profiles in a YAML file. Scaling and the
 * per-layer functions are pure: they take settings by const reference and return new values. The
 * load and save paths share one completeness test, and both turn YAML exceptions into error
 * results.
 */
#include "prep/profile.h"

#include <yaml-cpp/yaml.h>

#include <algorithm>
#include <exception>

#include "core/file.h"
#include "core/text.h"
#include "resin/yamlerror.h"

namespace prep {

// A factor of 0 or less leaves its settings as they were. Bottom-layer lift values are not scaled,
// and in two-stage mode the height factor reaches only the second lift.
pm7::Settings Profile::Apply(const pm7::Settings& in) const {
  pm7::Settings s = in;
  if (s.TwoStage()) {
    // The first, peeling stage may be slowed but never sped up.
    if (LiftH > 0) s.Lift2Height *= LiftH;
    if (LiftS > 0) {
      // With LiftS 1.6 the first stage keeps its speed and the second runs at 1.6 times; with 0.6
      // both slow to 0.6.
      double first = std::min(LiftS, 1.0);
      s.LiftSpeed *= first;
      s.RetractSpeed *= first;
      s.Lift2Speed *= LiftS;
      s.Retract2Speed *= LiftS;
    }
  } else {
    if (LiftH > 0) s.LiftHeight *= LiftH;
    if (LiftS > 0) {
      s.LiftSpeed *= LiftS;
      s.RetractSpeed *= LiftS;
    }
  }
  if (Wait > 0) s.OffTime *= Wait;
  return s;
}

const std::vector<Profile>& BuiltinProfiles() {
  static const std::vector<Profile> profiles = {
      {"Slow & safe", 1.25, 0.6, 2.0},
      {"Balanced", 1.0, 1.0, 1.0},
      {"Fast", 0.8, 1.6, 0.5},
  };
  return profiles;
}

// Transition layers step evenly between the two exposures without repeating either. With 5 bottom
// layers at 30 s, 4 transition layers and a normal 2 s, layer 5 gets 30 - 28 * 1/5 = 24.4 s, layer
// 8 gets 7.6 s and layer 9 gets 2 s.
double LayerExposure(const pm7::Settings& s, int64_t i) {
  if (i < s.BottomLayers) return s.BottomExposure;
  if (i < s.BottomLayers + s.TransitionLayers) {
    double step =
        static_cast<double>(i - s.BottomLayers + 1) / static_cast<double>(s.TransitionLayers + 1);
    return s.BottomExposure + (s.Exposure - s.BottomExposure) * step;
  }
  return s.Exposure;
}

// Bottom layers return early, so the split never alters them; transition layers mix a ramped
// exposure with the normal lift.
LayerParam LayerParams(int64_t i, const Split& split, double area, const pm7::Settings& s) {
  if (i < s.BottomLayers) return {s.BottomExposure, s.BottomLiftHeight, s.BottomLiftSpeed};
  LayerParam p{LayerExposure(s, i), s.LiftHeight, s.LiftSpeed};
  // The limit itself does not count as above. With AboveMM2 1000 and SpeedK 0.5, an area of 1500
  // halves the speed and 2500 quarters it, while HeightK applies once in both cases.
  if (split.AboveMM2 > 0 && area > split.AboveMM2) {
    if (split.SpeedK > 0) {
      p.LiftSpeed *= split.SpeedK;
      if (area > 2 * split.AboveMM2) p.LiftSpeed *= split.SpeedK;
    }
    if (split.HeightK > 0) p.LiftHeightMM *= split.HeightK;
  }
  return p;
}

namespace {

// A missing or null key gives 0, which complete() rejects, so that profile is skipped; a value
// that is not a number throws and fails the whole load.
double factor(const YAML::Node& m, const char* key) {
  YAML::Node v = m[key];
  if (!v || v.IsNull()) return 0;
  try {
    return v.as<double>();
  } catch (const YAML::BadConversion&) {
    throw YAML::Exception(v.Mark(), std::string(key) + ": expected a number");
  }
}

// The loader keeps only profiles with a name and positive factors; saving
// refuses any other, so that nothing saved is silently lost on the next load.
bool complete(const Profile& p) {
  // A NaN factor fails these comparisons too.
  return !p.Name.empty() && p.LiftH > 0 && p.LiftS > 0 && p.Wait > 0;
}

std::vector<Profile> decode(const std::string& text) {
  std::vector<Profile> out;
  YAML::Node doc = YAML::Load(text);
  if (!doc || doc.IsNull()) return out;
  if (!doc.IsMap()) throw YAML::Exception(doc.Mark(), "the document is not a mapping");
  YAML::Node list = doc["profiles"];
  if (!list || list.IsNull()) return out;
  if (!list.IsSequence()) throw YAML::Exception(list.Mark(), "profiles is not a list");
  for (const YAML::Node& m : list) {
    if (!m.IsMap()) throw YAML::Exception(m.Mark(), "a profile is not a mapping");
    Profile p;
    if (YAML::Node n = m["name"]; n && !n.IsNull()) p.Name = n.as<std::string>();
    p.LiftH = factor(m, "lift_height");
    p.LiftS = factor(m, "lift_speed");
    p.Wait = factor(m, "rest");
    if (complete(p)) out.push_back(p);
  }
  return out;
}

}  // namespace

// A file that does not exist counts as an empty list, not an error.
core::Result<std::vector<Profile>> LoadProfiles(const std::filesystem::path& path) {
  auto text = core::ReadFileAtMost(path, core::kMaxSettingsFileBytes);
  if (!text.ok()) {
    if (text.error().Kind() == core::ErrorKind::NotFound) return std::vector<Profile>{};
    return text.error();
  }
  try {
    return decode(*text);
  } catch (const std::exception& e) {
    return core::Error(path.filename().string() + ": " + resin::YAMLErrorText(e));
  }
}

core::Status SaveProfiles(const std::filesystem::path& path, const std::vector<Profile>& profiles) {
  // Every profile is checked before any output, so one incomplete entry leaves the existing file
  // untouched.
  for (const Profile& p : profiles) {
    if (!complete(p)) {
      return core::Error(core::Sprintf("profiles: profile %s needs a name and factors above 0",
                                       core::Quote(p.Name).c_str()));
    }
  }
  std::string text;
  try {
    YAML::Emitter out;
    out << YAML::BeginMap << YAML::Key << "profiles" << YAML::Value << YAML::BeginSeq;
    for (const Profile& p : profiles) {
      out << YAML::BeginMap;
      out << YAML::Key << "name" << YAML::Value << p.Name;
      // Shortest round-trip text rather than the emitter's 17 digits.
      out << YAML::Key << "lift_height" << YAML::Value << core::FormatG(p.LiftH);
      out << YAML::Key << "lift_speed" << YAML::Value << core::FormatG(p.LiftS);
      out << YAML::Key << "rest" << YAML::Value << core::FormatG(p.Wait);
      out << YAML::EndMap;
    }
    out << YAML::EndSeq << YAML::EndMap;
    // The emitter records misuse in its state instead of throwing, so it has to be asked before
    // its text is used.
    if (!out.good()) return core::Error("profiles: " + out.GetLastError());
    text = std::string(out.c_str()) + "\n";
  } catch (const std::exception& e) {
    return core::Error(std::string("profiles: ") + e.what());
  }
  return core::WriteFileAtomic(path, text, ".tmp");
}

}  // namespace prep
