// Tool preferences: the last settings of the Prepare workspace's tools
// (supports, hollowing, holes, lattice, layer height, print profile, large
// layers, paint brush, rotate step, free scaling), kept in settings.yaml
// under "tools" so that they become the starting values of the next model.
// The workspace takes snapshots (toolsnap.h) and applies them to new models
// and to its tools; this file holds the record, its YAML form, the brush it
// gives and the delayed save.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "core/result.h"
#include "prep/profile.h"

namespace ui {

struct App;

// Custom support sizes in mm; each left out of the file when 0.
struct supportCustom {
  float TipD = 0;    // tip_mm
  float TipLen = 0;  // cone_mm
  float ShaftD = 0;  // column_mm
  float PadD = 0;    // pad_mm
  float BaseMM = 0;  // base_mm
  bool operator==(const supportCustom&) const = default;
};

struct toolPrefs {
  bool Saved = false;  // false: never applied
  bool Supports = false;
  int Density = 0;   // 0 Sparse, 1 Normal, 2 Dense
  int Preset = 0;    // size preset + 1; 0: none stored
  std::string Base;  // "pads" or "raft"
  supportCustom Custom;
  bool OnModel = false;
  bool Braces = false;
  float ClearMM = 0;           // 0: the default 1.2 mm
  std::optional<float> ArmMM;  // absent: the default 12 mm
  double LiftMM = 0;           // lift above the plate
  double Overhang = 0;         // degrees
  bool Hollow = false;
  float Wall = 0;  // 0: the default 1.5 mm
  float Hole = 0;  // drain-hole diameter, mm
  bool AutoHole = false;
  bool HoleSet = false;  // a fixed hole size
  bool Lattice = false;
  float LatCell = 0, LatStrut = 0;  // mm
  double LayerH = 0;                // picked layer height; 0: none
  prep::Profile Profile;
  bool Split = false;
  float SplitCM2 = 0;
  float BrushRadius = 0;  // mm
  uint8_t BrushClass = 0;
  bool BrushFill = false;
  bool BrushSharp = false;
  int TiltStep = 0;  // 0..3 for 1°, 5°, 15°, 45°
  bool FreeScale = false;
  bool operator==(const toolPrefs&) const = default;
};

// The YAML mapping text of the record (keys in field order; optional keys
// left out as described beside the fields).
core::Result<std::string> encodeToolPrefs(const toolPrefs& t);
// Reads the mapping text; empty or broken text gives an unsaved record.
toolPrefs decodeToolPrefs(const std::string& text);

// The brush settings the record keeps.
struct brushPrefs {
  float radius = 0;
  uint8_t cls = 3;
  bool fill = false, sharp = false;
};
// The brush a stored record gives: the radius at most 30 mm, a class of 0
// or above 3 as 3; the current brush without a radius.
brushPrefs savedBrush(const toolPrefs& t, const brushPrefs& current);

// The delayed save: a change records its time; the preferences are saved
// once more than a second has passed since the last change.
bool saveDue(std::chrono::steady_clock::time_point dirty,
             std::chrono::steady_clock::time_point now);
// Stores a snapshot when it differs from the stored record (marking the
// change) and saves when due. A scripted run sets the tools up for itself
// (hollowing, free proportions, ...): its snapshots are never stored, so the
// user's next run opens models with the user's own settings.
void syncToolPrefs(App& app, const std::optional<toolPrefs>& snapshot);

}  // namespace ui
