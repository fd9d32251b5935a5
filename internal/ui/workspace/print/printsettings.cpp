// The computations of the print settings blocks: layer height choices,
// profile selection and saving, the stored values of the fields and the
// print-time estimate.
#include "ui/workspace/print/printsettings.h"

#include <algorithm>
#include <cmath>

#include "core/text.h"
#include "prep/settings.h"

namespace ui {

// Heights are compared as exact doubles: a preset equal to a fixed height merges with it, while
// one differing in the last bits gets its own row. A null resin yields just the three fixed
// heights, none of them marked.
std::vector<layerChoice> layerChoices(const resin::Profile* r) {
  std::vector<double> hs = {0.03, 0.05, 0.10};
  if (r != nullptr) {
    for (const resin::Preset& p : r->Presets) {
      if (std::find(hs.begin(), hs.end(), p.LayerHeight) == hs.end()) hs.push_back(p.LayerHeight);
    }
  }
  std::sort(hs.begin(), hs.end());
  std::vector<layerChoice> out;
  for (double h : hs) {
    layerChoice c;
    c.mm = h;
    if (r != nullptr) {
      const resin::Preset* p = r->PresetFor(h);
      // PresetFor's answer counts only if its height is exactly h; a preset of another height
      // leaves the choice unmarked.
      c.preset = p != nullptr && p->LayerHeight == h;
    }
    c.label = core::Sprintf("%.2f mm", h) + (c.preset ? " •" : "");
    out.push_back(std::move(c));
  }
  return out;
}

int litLayerChoice(const std::vector<layerChoice>& choices, double layerH) {
  // An empty list also gives 0, so check the size before indexing. With 0.03, 0.05 and 0.10, a
  // height of 0.04 lights 0.03.
  int lit = 0;
  for (size_t i = 0; i < choices.size(); i++) {
    if (choices[i].mm == layerH) lit = int(i);
  }
  return lit;
}

std::vector<prep::Profile> profileChoices(const std::vector<prep::Profile>& user) {
  std::vector<prep::Profile> out = prep::BuiltinProfiles();
  out.insert(out.end(), user.begin(), user.end());
  return out;
}

int selectedProfile(const std::vector<prep::Profile>& choices, const prep::Profile& prof) {
  int sel = -1;
  for (size_t i = 0; i < choices.size(); i++) {
    // There is no break, so the last match wins: with the list from profileChoices, a user profile
    // equal to a built-in one is the one selected.
    if (choices[i] == prof) sel = int(i);
  }
  return sel;
}

// 87.5 gives floor(17.5 + 0.5) = 18, so 0.90; 87 gives floor(17.9) = 17, so 0.85.
double factorFromPercent(float percent) { return std::floor(percent / 5.0 + 0.5) * 5.0 / 100.0; }

std::string trimmedName(const std::string& name) {
  const char* ws = " \t\r\n\v\f";
  size_t a = name.find_first_not_of(ws);
  // Without this return, substr would be called with npos and throw.
  if (a == std::string::npos) return "";
  size_t b = name.find_last_not_of(ws);
  return name.substr(a, b - a + 1);
}

bool isBuiltinProfileName(const std::string& name) {
  for (const prep::Profile& p : prep::BuiltinProfiles()) {
    if (p.Name == name) return true;
  }
  return false;
}

bool canSaveProfileAs(const std::string& name) {
  std::string t = trimmedName(name);
  return !t.empty() && !isBuiltinProfileName(t);
}

prep::Profile saveProfileAs(std::vector<prep::Profile>& user, const prep::Profile& prof,
                            const std::string& name) {
  prep::Profile p = prof;
  // Trimming before the search makes "Mine " replace "Mine" instead of adding a twin. Built-in and
  // empty names are not refused here; canSaveProfileAs is the check for that.
  p.Name = trimmedName(name);
  auto it = std::find_if(user.begin(), user.end(),
                         [&](const prep::Profile& u) { return u.Name == p.Name; });
  if (it != user.end()) {
    *it = p;
  } else {
    user.push_back(p);
  }
  return p;
}

bool deleteUserProfile(std::vector<prep::Profile>& user, const std::string& name) {
  auto it = std::find_if(user.begin(), user.end(),
                         [&](const prep::Profile& u) { return u.Name == name; });
  if (it == user.end()) return false;
  user.erase(it);
  return true;
}

// The negated comparison is what catches NaN, since NaN > 0 is false.
double fieldValue(float entry, double least) {
  // NaN never comes from the field, but stores the least value like a
  // negative entry.
  if (!(entry > 0)) return least;
  return std::max(double(entry), least);
}

std::string unprintableText(const pm7::Settings& s) {
  const std::vector<prep::SettingFault> faults = prep::SettingFaults(s);
  if (faults.empty()) return "";
  std::string text = "Cannot print with ";
  text += faults.size() == 1 ? "this setting" : "these settings";
  text += ", so slicing is refused:";
  for (const prep::SettingFault& f : faults) text += "\n• " + f.Text() + ".";
  return text;
}

int64_t layerField(int entry) { return std::clamp(entry, 0, 200); }

std::string retractText(const pm7::Settings& s) {
  if (s.TwoStage()) {
    return core::Sprintf("%.1f, last %.1f mm at %.1f mm/s", s.Retract2Speed, s.LiftHeight,
                         s.RetractSpeed);
  }
  return core::Sprintf("%.1f mm/s", s.RetractSpeed);
}

int64_t layerCount(double heightMM, double layerMM) {
  if (!(heightMM > 0) || !(layerMM > 0)) return 0;
  // A partial layer counts as a whole one unless it is under about a thousandth of a layer: 200.4
  // layers give floor(201.399) = 201, while exactly 200 stays 200.
  double n = std::floor(0.999 + heightMM / layerMM);
  // A count beyond any printer keeps the estimate finite and the loop bounded.
  if (!(n < 1e7)) return 0;
  return int64_t(n);
}

}  // namespace ui
