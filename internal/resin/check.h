// The settings check: compares a sliced file's exposure and motion settings
// with a resin profile's recommended ranges and with the maker's preset
// nearest to the file's layer height. Used by the advice and the viewer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "resin/resin.h"
#include "slice/slice.h"

namespace resin {

// Higher is more serious.
enum class Severity : int { Info = 0, Tip = 1, Warn = 2 };

// "info", "tip" or "warn".
const char* SeverityName(Severity s);

struct Finding {
  resin::Severity Severity = Severity::Info;
  std::string Setting;  // "Layer height", "Exposure", "Bottom exposure", ...
  std::string Message;  // plain text; may contain a percent sign
};

// Findings in the order the rules run; empty when nothing is found. The
// presets of a profile made for one printer are compared only for a file of
// that printer (printer: the name the file gives; empty when it gives none).
std::vector<Finding> Check(const Profile& p, const slice::Settings& s, std::string_view printer);

// Whether two printer names name the same machine (case, an "Anycubic "
// prefix, spacing and a trailing "Pro" after "M7" do not matter).
bool SameMachine(std::string_view a, std::string_view b);

// The layer heights of the presets: "0.05 mm, 0.1 mm".
std::string PresetHeights(const Profile& p);

}  // namespace resin
