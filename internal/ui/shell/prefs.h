// The user's preferences, kept in settings.yaml in the configuration
// directory. The application loads them once at start and writes the whole
// record after every change.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace ui {

inline constexpr const char* kPrefsFile = "settings.yaml";
// Where a settings file that did not read cleanly is kept before it is
// replaced.
inline constexpr const char* kPrefsBadFile = "settings.yaml.bad";

struct prefs {
  std::string Resin;            // resin profile in use; empty: the default
  float MinIslandArea = 0.01f;  // mm², smallest island the list shows
  bool HideIslands = false;
  float MinCavityVolume = 2.0f;  // mm³, smallest cavity the list shows
  bool HideCavities = false;
  bool Ghost = false;               // layer view also shows the layer before
  std::string Printer;              // chosen printer; empty: the first of the list
  int OrientPreset = 0;             // orientation preset of new models
  int LayoutVersion = 0;            // read and written back unchanged
  std::vector<std::string> Recent;  // recent files, newest first
  float UIScale = 0;                // interface scale; 0: the default
  std::string Font;                 // interface font family; empty: built-in
  // The remembered tool settings as YAML text of a mapping, kept verbatim
  // until the tool preferences decode it; empty: none stored.
  std::string Tools;

  // Writes the record to settings.yaml (through settings.yaml.tmp).
  core::Status save(const std::filesystem::path& dir) const;
};

// Reads settings.yaml in the directory over the defaults, key by key; never
// fails. A file that did not read cleanly (a bad value, broken syntax) is
// copied to settings.yaml.bad first, as the next save replaces it.
prefs loadPrefs(const std::filesystem::path& dir);

// The YAML text of the record, keys in field order.
core::Result<std::string> encodePrefs(const prefs& p);
// Decodes YAML text over the defaults key by key: a value of the wrong kind
// (or not finite) keeps its default, and with broken syntax every top-level
// entry that parses on its own is still read. clean, when given, tells
// whether everything was read.
prefs decodePrefs(const std::string& text, bool* clean = nullptr);

}  // namespace ui
