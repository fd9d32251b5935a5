// The preparation state of one object on the build plate: what the Prepare
// workspace lets the user set for it (position, supports, hollowing, holes,
// print settings, hand edits) and the state of its preparation runs and of
// the installed prepared result. Every model document carries one (its `pp`);
// the panels, the prepare job driver and the layer preview read and write it
// on the interface thread. What the tools do with an object while it is
// selected (placing holes, editing supports by hand, touring its problems)
// is the tools' own.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/parallel.h"
#include "format/pm7/pm7.h"
#include "hollow/hollow.h"
#include "mesh/mesh.h"
#include "prep/prep.h"
#include "prep/profile.h"
#include "project/project.h"
#include "support/support.h"
#include "ui/workspace/model/toolprefs.h"

namespace ui {

// Base sizes of a support size preset: pad diameter and base thickness, mm.
struct presetBase {
  const char* name;
  float padD;
  float raft;
};
inline constexpr std::array<presetBase, 3> presetBases{{
    {"Light", 10.0f, 0.8f},
    {"Middle", 12.0f, 1.0f},
    {"Heavy", 12.0f, 1.0f},
}};

struct prepState {
  bool init = true;    // the defaults have been filled
  float x = 0, y = 0;  // footprint centre as an offset from the plate centre, mm

  // Supports.
  bool supports = true;
  int density = 1;  // row of support::Densities
  int minSize = 1;  // size preset 0..2 (row of support::Sizes and presetBases)
  support::Size std = support::Sizes[1];
  bool custom = false;  // std, padD or raft differ from the preset
  support::Base base = support::BasePads;
  float padD = 12.0f;
  bool onModel = true;
  bool braces = true;
  float clearMM = 1.2f;
  float armMM = 12.0f;
  float raft = 1.0f;  // base thickness, pads or raft

  // Hollowing and holes.
  bool hollow = false;
  float wall = 1.5f;
  float hole = 3.0f;
  bool autoHole = true;
  bool holeAuto = true;  // the automatic hole size is the smallest that drains
  bool lattice = false;
  float latCell = 6.0f;
  float latStrut = 1.2f;

  // Print settings.
  prep::Profile prof = {"Balanced", 1, 1, 1};
  bool split = true;  // large layers lift more slowly
  float splitCM2 = 15.0f;

  // Hand edits, in object space.
  std::vector<hollow::Drill> drills;
  std::vector<hollow::Auto> noHole;
  std::vector<support::Point> supAdd;
  std::vector<mesh::Vec> supRm;

  double layerH = 0.05;
  bool layerHSet = false;  // picked by the user; otherwise it follows the resin
  pm7::Settings set{};     // filled by prepSync from the resin
  std::string setKey;      // resin name and layer height `set` was computed for

  // Runs and the installed result.
  bool busy = false;
  std::string stage;
  std::shared_ptr<core::Progress> prog = std::make_shared<core::Progress>();
  std::function<void()> cancel;  // cancels the run in flight; empty when none
  int gen = 0;
  std::shared_ptr<prep::Prepared> res;
  std::string resKey;
  bool resNoSup = false;
  int resGen = 0;
  bool fixing = false;
  int islandNote = -1;  // resGen whose islands-left message waits for the preview's count
  // Islands the last island fix left without support, counted at full
  // resolution as its message says; -1 until a fix has finished.
  int64_t fixLeft = -1;
  // resGen of the result on which the island fix found nothing to add; the
  // fix is not offered on that result again.
  int fixSpent = -1;
  std::string msg;
  bool warn = false;
  std::string saved;  // path of the .pm7 the last save run wrote

  // Fills every field with its default.
  void defaults();
  // Selects size preset n (clamped to 0..2): its sizes, pad and base.
  void applyPreset(int n);
  // The preset's name, with " (custom)" when the sizes were edited.
  std::string presetLabel() const;
};

// The spacing of a density row (clamped to the table).
float densitySpacing(int density);

// Raises the foot diameter to at least the column diameter + 0.6 mm.
void raiseFoot(support::Size& s);
// The two ways custom sizes enter a preparation state from outside: the
// support base and sizes of one object of a project, and saved custom sizes
// (nothing when all are zero).
void loadSupportBase(prepState& st, const project::Object& o);
void applyTo(const supportCustom& c, prepState& st);

}  // namespace ui
