/*
 * Compares the settings of a sliced file with a resin profile and lists what stands out. Check
 * first tests settings against the profile's ranges, then looks for a preset that fits the printer
 * and the layer height, and hands over to checkPreset only if one does. For exposure, bottom
 * exposure, bottom layers and lift speed, a stated range replaces the preset comparison, so one
 * setting is not judged twice. Findings are appended to a single vector in the order of the
 * checks.
 */
#include "resin/check.h"

#include <cmath>
#include <sstream>

#include "core/text.h"

namespace resin {

namespace {

// One line of the range checks.
struct rangeLine {
  const char* label;
  double value;
  // A reference into the profile, so a line must not outlive it. Check builds its lines as
  // temporaries inside the call.
  const Range& range;
  // Must take exactly one double; it prints both the value and the bound, so the two appear with
  // the same decimals.
  const char* format;
  const char* unit;
  bool zeroIsValue = false;  // 0 is what the file does, not a value it leaves unset
};

void checkRange(const Profile& p, const rangeLine& l, std::vector<Finding>& out) {
  // A value of 0 normally means unknown and is skipped.
  if (!l.range.Set() || (l.value == 0 && !l.zeroIsValue)) return;
  std::string v = core::Sprintf(l.format, l.value) + l.unit;
  // A bound of 0 leaves that side open, so a range may have just a minimum or a maximum. A value
  // equal to a bound passes.
  if (l.range.Min != 0 && l.value < l.range.Min) {
    out.push_back(
        {Severity::Warn, l.label,
         core::Sprintf("%s %s is below %s's minimum %s%s", l.label, v.c_str(), p.Name.c_str(),
                       core::Sprintf(l.format, l.range.Min).c_str(), l.unit)});
  } else if (l.range.Max != 0 && l.value > l.range.Max) {
    out.push_back(
        {Severity::Warn, l.label,
         core::Sprintf("%s %s is above %s's maximum %s%s", l.label, v.c_str(), p.Name.c_str(),
                       core::Sprintf(l.format, l.range.Max).c_str(), l.unit)});
  }
}

// The comparisons with the reference preset, for settings without a range.
void checkPreset(const Profile& p, const Preset& ref, const slice::Settings& s,
                 std::vector<Finding>& out) {
  double x = s.Exposure;
  if (!p.Exposure.Set() && x > 0) {
    // Between 0.8 and 1.3 times the preset nothing is said: for a 2 s preset that is 1.6 to 2.6 s.
    if (x < 0.8 * ref.Exposure) {
      out.push_back({Severity::Warn, "Exposure",
                     core::Sprintf("Exposure %.2f s is well under the %.1f s preset: risk of "
                                   "under-cure and failed supports.",
                                   x, ref.Exposure)});
    } else if (x > 1.3 * ref.Exposure) {
      out.push_back({Severity::Info, "Exposure",
                     core::Sprintf("Exposure %.2f s is over the %.1f s preset: softer detail and "
                                   "%.1f s more per layer.",
                                   x, ref.Exposure, x - ref.Exposure)});
    }
  }
  double b = s.BottomExposure;
  if (!p.BottomExposure.Set() && ref.BottomExposure > 0 && b > 0) {
    // The upper limit is looser than for normal layers: a 30 s preset accepts 24 to 48 s.
    if (b < 0.8 * ref.BottomExposure) {
      out.push_back({Severity::Warn, "Bottom exposure",
                     core::Sprintf("Bottom exposure %.0f s is under the %.0f s preset: the raft "
                                   "may not stick.",
                                   b, ref.BottomExposure)});
    } else if (b > 1.6 * ref.BottomExposure) {
      out.push_back({Severity::Tip, "Bottom exposure",
                     core::Sprintf("Bottom exposure %.0f s is well over the %.0f s preset: harder "
                                   "raft removal, slower start.",
                                   b, ref.BottomExposure)});
    }
  }
  const Range& bl = ref.BottomLayers;
  long long n = static_cast<long long>(s.BottomLayers);
  // NoBottomLayers tells a file that really has none from one whose count is merely unknown. In
  // the latter case n is 0 and neither branch reports anything.
  if (!p.BottomLayers.Set() && bl.Set() && bl.Min > 0 && s.NoBottomLayers()) {
    std::string want = bl.String() + " bottom layers";
    if (ref.BottomExposure > 0) want += core::Sprintf(" of %.0f s", ref.BottomExposure);
    out.push_back({Severity::Warn, "Bottom layers",
                   core::Sprintf("No bottom layers: every layer is exposed %.2f s and the preset "
                                 "wants %s. The print may not hold to the plate.",
                                 s.Exposure, want.c_str())});
  } else if (!p.BottomLayers.Set() && bl.Set() && n > 0) {
    double nd = static_cast<double>(n);
    // Small shortfalls against a small minimum are let pass. With a minimum of 4, three layers are
    // accepted and two are reported; with a minimum of 6, five already are.
    if (bl.Min > 0 && nd < bl.Min && (bl.Min > 5 || n < 3)) {
      out.push_back({Severity::Warn, "Bottom layers",
                     core::Sprintf("%s, the preset wants %s.",
                                   core::Counted(n, "bottom layer", "bottom layers").c_str(),
                                   bl.String().c_str())});
    } else if (bl.Max > 0 && nd > bl.Max + 3) {
      out.push_back({Severity::Tip, "Bottom layers",
                     core::Sprintf("%s, the preset needs only %s.",
                                   core::Counted(n, "bottom layer", "bottom layers").c_str(),
                                   bl.String().c_str())});
    }
  }
  if (!p.LiftSpeed.Set() && ref.LiftSpeed > 0 && s.LiftSpeed > 1.25 * ref.LiftSpeed) {
    out.push_back({Severity::Warn, "Lift speed",
                   core::Sprintf("Lift %.1f mm/s is faster than the %.0f mm/s preset: suction and "
                                 "layer-separation risk with this resin's viscosity.",
                                 s.LiftSpeed, ref.LiftSpeed)});
  }
  double h = s.LayerHeight;
  // Suggests a preset more than 1.2 times as thick as the file's layers. At 0.05 mm a 0.10 mm
  // preset qualifies and means 100 × (1 − 0.05 / 0.10) = 50% fewer layers. Check has already
  // returned for a height of 0.
  if (auto f = p.FastestPreset(); f && f->LayerHeight > 1.2 * h) {
    out.push_back({Severity::Tip, "Layer height",
                   core::Sprintf("%s has a %.2f mm preset (~%.0f mm/h vs ~%.0f mm/h at %.2f mm): "
                                 "%.0f%% fewer layers if the detail is not needed.",
                                 p.Name.c_str(), f->LayerHeight, f->MMPerHour(), ref.MMPerHour(),
                                 ref.LayerHeight, 100 * (1 - h / f->LayerHeight))});
  }
}

// "an Anycubic Photon", "a Photon": the indefinite article by the first letter.
std::string withArticle(std::string_view noun) {
  bool vowel =
      !noun.empty() && std::string_view("AEIOUaeiou").find(noun[0]) != std::string_view::npos;
  return (vowel ? "an " : "a ") + std::string(noun);
}

// Reduces a printer name to a form that can be compared: lower case, no leading maker's name,
// single spaces, and "m7 pro" treated as "m7". "X  M7 Pro" becomes "x m7".
std::string normalMachine(std::string_view name) {
  std::string s = core::ToLowerASCII(name);
  // 9 is the length of the prefix including its space.
  if (s.starts_with("anycubic ")) s.erase(0, 9);
  std::istringstream words(s);
  std::string w, out;
  while (words >> w) {
    if (!out.empty()) out += ' ';
    out += w;
  }
  // Removes just the four characters of " pro", so the "m7" before it stays.
  if (out.ends_with(" m7 pro")) out.resize(out.size() - 4);
  return out;
}

}  // namespace

// The report page uses these words as class names of its advice items, so renaming one affects the
// page too.
const char* SeverityName(Severity s) {
  switch (s) {
    case Severity::Tip:
      return "tip";
    case Severity::Warn:
      return "warn";
    default:
      return "info";
  }
}

bool SameMachine(std::string_view a, std::string_view b) {
  // Two empty names would compare equal, which is why Check handles an unnamed printer before it
  // calls this.
  return normalMachine(a) == normalMachine(b);
}

std::string PresetHeights(const Profile& p) {
  std::string out;
  for (const Preset& pr : p.Presets) {
    if (!out.empty()) out += ", ";
    out += core::FormatG(pr.LayerHeight) + " mm";
  }
  return out;
}

std::vector<Finding> Check(const Profile& p, const slice::Settings& s, std::string_view printer) {
  std::vector<Finding> out;
  // With presets, the layer height is judged further down by its distance from the chosen preset
  // instead.
  if (p.Presets.empty()) {
    checkRange(p, {"Layer height", s.LayerHeight, p.LayerHeight, "%.3f", " mm"}, out);
  }
  checkRange(p, {"Exposure", s.Exposure, p.Exposure, "%.2f", " s"}, out);
  checkRange(p, {"Bottom exposure", s.BottomExposure, p.BottomExposure, "%.1f", " s"}, out);
  // The last field lets a count of 0 through to the range test when the file truly has no bottom
  // layers.
  checkRange(p,
             {"Bottom layers", static_cast<double>(s.BottomLayers), p.BottomLayers, "%.0f", "",
              s.NoBottomLayers()},
             out);
  checkRange(p, {"Lift speed", s.LiftSpeed, p.LiftSpeed, "%.1f", " mm/s"}, out);

  double h = s.LayerHeight;
  // This return protects the next line, which dereferences the chosen preset, and the later steps
  // that divide by or scale a known height.
  if (p.Presets.empty() || h == 0) return out;
  const Preset& ref = *p.PresetFor(h);
  std::string file(printer);
  // The first condition that holds ends the chain, so at most one reason for not comparing is
  // given. A profile that names no printer passes both printer tests and is compared on any
  // machine.
  if (!p.Printer.empty() && file.empty()) {
    out.push_back({Severity::Info, "Printer",
                   core::Sprintf("%s's presets are for the %s; the file does not name its "
                                 "printer, so exposure is not compared.",
                                 p.Name.c_str(), p.Printer.c_str())});
  } else if (!p.Printer.empty() && !SameMachine(p.Printer, file)) {
    out.push_back({Severity::Info, "Printer",
                   core::Sprintf("%s's presets are for the %s; exposure is not compared on %s.",
                                 p.Name.c_str(), p.Printer.c_str(), withArticle(file).c_str())});
  } else if (std::fabs(ref.LayerHeight - h) > 0.2 * ref.LayerHeight) {
    out.push_back({Severity::Info, "Layer height",
                   core::Sprintf("No %s preset for %.3f mm layers (it has %s); exposure is not "
                                 "compared.",
                                 p.Name.c_str(), h, PresetHeights(p).c_str())});
  } else {
    checkPreset(p, ref, s, out);
  }
  return out;
}

}  // namespace resin
