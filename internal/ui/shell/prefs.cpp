#include "ui/shell/prefs.h"

#include <yaml-cpp/yaml.h>

#include <charconv>
#include <exception>

#include "core/file.h"
#include "ui/kit/yamlio.h"

namespace ui {
namespace {

// The shortest text that reads back to the same single-precision value
// ("0.01", not "0.00999999978").
std::string shortest(float v) {
  char buf[32];
  auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
  return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

}  // namespace

prefs decodePrefs(const std::string& text) {
  prefs p;
  try {
    YAML::Node root = YAML::Load(text);
    if (!root.IsMap()) return p;
    yamlTake(root, "resin", p.Resin);
    yamlTake(root, "min_island_area_mm2", p.MinIslandArea);
    yamlTake(root, "hide_islands", p.HideIslands);
    yamlTake(root, "min_cavity_volume_mm3", p.MinCavityVolume);
    yamlTake(root, "hide_cavities", p.HideCavities);
    yamlTake(root, "ghost", p.Ghost);
    yamlTake(root, "printer", p.Printer);
    yamlTake(root, "orient_preset", p.OrientPreset);
    yamlTake(root, "layout_version", p.LayoutVersion);
    yamlTake(root, "recent", p.Recent);
    yamlTake(root, "ui_scale", p.UIScale);
    yamlTake(root, "font", p.Font);
    if (YAML::Node t = root["tools"]; t && t.IsMap()) {
      YAML::Emitter e;
      e << t;
      p.Tools = e.c_str();
    }
  } catch (const std::exception&) {
    // A broken file keeps what was decoded before the fault.
  }
  return p;
}

core::Result<std::string> encodePrefs(const prefs& p) {
  try {
    YAML::Emitter e;
    e << YAML::BeginMap;
    if (!p.Resin.empty()) e << YAML::Key << "resin" << YAML::Value << p.Resin;
    e << YAML::Key << "min_island_area_mm2" << YAML::Value << shortest(p.MinIslandArea);
    if (p.HideIslands) e << YAML::Key << "hide_islands" << YAML::Value << true;
    e << YAML::Key << "min_cavity_volume_mm3" << YAML::Value << shortest(p.MinCavityVolume);
    if (p.HideCavities) e << YAML::Key << "hide_cavities" << YAML::Value << true;
    if (p.Ghost) e << YAML::Key << "ghost" << YAML::Value << true;
    if (!p.Printer.empty()) e << YAML::Key << "printer" << YAML::Value << p.Printer;
    if (p.OrientPreset != 0) e << YAML::Key << "orient_preset" << YAML::Value << p.OrientPreset;
    if (p.LayoutVersion != 0) e << YAML::Key << "layout_version" << YAML::Value << p.LayoutVersion;
    if (!p.Recent.empty()) e << YAML::Key << "recent" << YAML::Value << p.Recent;
    if (p.UIScale != 0) e << YAML::Key << "ui_scale" << YAML::Value << shortest(p.UIScale);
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
  auto text = core::ReadFile(dir / kPrefsFile);
  if (!text.ok()) return prefs{};
  return decodePrefs(*text);
}

core::Status prefs::save(const std::filesystem::path& dir) const {
  auto text = encodePrefs(*this);
  if (!text.ok()) return text.error();
  return core::WriteFileAtomic(dir / kPrefsFile, *text, ".tmp");
}

}  // namespace ui
