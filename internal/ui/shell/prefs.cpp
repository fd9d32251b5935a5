#include "ui/shell/prefs.h"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <cmath>
#include <exception>
#include <string>
#include <vector>

#include "core/file.h"
#include "ui/kit/yamlio.h"

namespace ui {
namespace {

// The shortest text that reads back to the same single-precision value
// ("0.01", not "0.00999999978"); a value that is not finite is written as
// the field's default, since the reader refuses it.
std::string shortest(float v, float fallback) {
  if (!std::isfinite(v)) v = fallback;
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// The top-level entries of a mapping's text, each with the lines that
// belong to it (indented lines, list items and comments after its key).
std::vector<std::string> topLevelEntries(const std::string& text) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at < text.size()) {
    size_t nl = text.find('\n', at);
    std::string line = text.substr(at, nl == std::string::npos ? std::string::npos : nl - at + 1);
    at = nl == std::string::npos ? text.size() : nl + 1;
    char first = line.empty() ? ' ' : line[0];
    bool starts = first != ' ' && first != '\t' && first != '-' && first != '#' && first != '\n' &&
                  first != '\r';
    if (starts || out.empty()) {
      out.push_back(line);
    } else {
      out.back() += line;
    }
  }
  return out;
}

// The document as one mapping: parsed whole when it parses, else entry by
// entry, keeping the entries that parse on their own. clean turns false
// when anything was dropped.
YAML::Node parseMapping(const std::string& text, bool& clean) {
  try {
    YAML::Node root = YAML::Load(text);
    if (root.IsMap()) return root;
    if (!root.IsNull()) clean = false;
    return YAML::Node(YAML::NodeType::Map);
  } catch (const std::exception&) {
    clean = false;
  }
  YAML::Node merged(YAML::NodeType::Map);
  for (const std::string& entry : topLevelEntries(text)) {
    try {
      YAML::Node part = YAML::Load(entry);
      if (!part.IsMap()) continue;
      for (const auto& kv : part) merged[kv.first.as<std::string>()] = kv.second;
    } catch (const std::exception&) {
      // This entry is lost; the others stay.
    }
  }
  return merged;
}

}  // namespace

prefs decodePrefs(const std::string& text, bool* cleanOut) {
  prefs p;
  bool clean = true;
  YAML::Node root = parseMapping(text, clean);
  auto take = [&](const char* key, auto& field) { clean = yamlTake(root, key, field) && clean; };
  take("resin", p.Resin);
  take("min_island_area_mm2", p.MinIslandArea);
  take("hide_islands", p.HideIslands);
  take("min_cavity_volume_mm3", p.MinCavityVolume);
  take("hide_cavities", p.HideCavities);
  take("ghost", p.Ghost);
  take("printer", p.Printer);
  take("orient_preset", p.OrientPreset);
  take("layout_version", p.LayoutVersion);
  take("recent", p.Recent);
  take("ui_scale", p.UIScale);
  take("font", p.Font);
  try {
    if (YAML::Node t = root["tools"]; t && t.IsMap()) {
      YAML::Emitter e;
      e << t;
      p.Tools = e.c_str();
    }
  } catch (const std::exception&) {
    clean = false;
  }
  if (cleanOut != nullptr) *cleanOut = clean;
  return p;
}

core::Result<std::string> encodePrefs(const prefs& p) {
  try {
    YAML::Emitter e;
    e << YAML::BeginMap;
    if (!p.Resin.empty()) e << YAML::Key << "resin" << YAML::Value << p.Resin;
    e << YAML::Key << "min_island_area_mm2" << YAML::Value
      << shortest(p.MinIslandArea, prefs{}.MinIslandArea);
    if (p.HideIslands) e << YAML::Key << "hide_islands" << YAML::Value << true;
    e << YAML::Key << "min_cavity_volume_mm3" << YAML::Value
      << shortest(p.MinCavityVolume, prefs{}.MinCavityVolume);
    if (p.HideCavities) e << YAML::Key << "hide_cavities" << YAML::Value << true;
    if (p.Ghost) e << YAML::Key << "ghost" << YAML::Value << true;
    if (!p.Printer.empty()) e << YAML::Key << "printer" << YAML::Value << p.Printer;
    if (p.OrientPreset != 0) e << YAML::Key << "orient_preset" << YAML::Value << p.OrientPreset;
    if (p.LayoutVersion != 0) e << YAML::Key << "layout_version" << YAML::Value << p.LayoutVersion;
    if (!p.Recent.empty()) e << YAML::Key << "recent" << YAML::Value << p.Recent;
    if (p.UIScale != 0 && std::isfinite(p.UIScale))
      e << YAML::Key << "ui_scale" << YAML::Value << shortest(p.UIScale, 0);
    if (!p.Font.empty()) e << YAML::Key << "font" << YAML::Value << p.Font;
    YAML::Node tools = p.Tools.empty() ? YAML::Node(YAML::NodeType::Map) : YAML::Load(p.Tools);
    e << YAML::Key << "tools" << YAML::Value << tools;
    e << YAML::EndMap;
    if (!e.good()) return core::Error("yaml: " + e.GetLastError());
    return std::string(e.c_str()) + "\n";
  } catch (const std::exception& ex) {
    return core::Error(std::string("yaml: ") + ex.what());
  }
}

prefs loadPrefs(const std::filesystem::path& dir) {
  auto text = core::ReadFileAtMost(dir / kPrefsFile, core::kMaxSettingsFileBytes);
  if (!text.ok()) return prefs{};
  bool clean = true;
  prefs p = decodePrefs(*text, &clean);
  // The next save replaces the file with what could be read: the user's
  // text is kept beside it first. A copy that cannot be made is no reason
  // to refuse the settings that did read.
  if (!clean) (void)core::WriteFileAtomic(dir / kPrefsBadFile, *text, ".tmp");
  return p;
}

core::Status prefs::save(const std::filesystem::path& dir) const {
  auto text = encodePrefs(*this);
  if (!text.ok()) return text.error();
  return core::WriteFileAtomic(dir / kPrefsFile, *text, ".tmp");
}

}  // namespace ui
