// Project files (.qlp): a whole preparation plate kept between runs, as a ZIP
// archive of one JSON description ("project.json") and one binary STL member
// per distinct mesh ("meshes/1.stl", ...). Save writes a Project, Load reads
// one back with its meshes. Used by the interface's project commands.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/result.h"
#include "format/pm7/pm7.h"
#include "hollow/hollow.h"
#include "mesh/mesh.h"
#include "prep/profile.h"
#include "support/support.h"

namespace project {

using mesh::Vec;

// The format number Save writes; Load refuses larger ones.
inline constexpr int64_t kVersion = 1;

// The most objects a project holds: more than the plate of any supported
// printer takes side by side (the arrangement keeps 6 mm between objects, so
// even specks fill a 224 x 127 mm plate at 38 x 22). Also what keeps the
// window quick with a project open.
inline constexpr size_t kMaxObjects = 1000;

// A custom standard support size as stored (the name owned here).
struct Size {
  std::string Name;
  float TipD = 0, TipLen = 0, ShaftD = 0, BaseD = 0;  // mm
  int Sides = 0;

  // The support size; its Name views this record's Name.
  support::Size View() const { return {Name, TipD, TipLen, ShaftD, BaseD, Sides}; }
  static Size From(const support::Size& s) {
    return {std::string(s.Name), s.TipD, s.TipLen, s.ShaftD, s.BaseD, s.Sides};
  }
};

// One model on the plate.
struct Object {
  std::string Name;                  // base name of the model's file; STL header text
  std::shared_ptr<mesh::Mesh> Mesh;  // not in the JSON; Save writes it as a member, Load sets it
  std::string File;                  // member holding the mesh; set by Save
  mesh::Rot Shape;                   // linear shape map applied to the loaded mesh
  float Scale = 1;                   // uniform scale; a value <= 0 is ignored by readers
  mesh::Rot Rot;                     // orientation chosen for printing
  float X = 0, Y = 0;                // offset from the plate centre, mm
  double LiftMM = 0;                 // lift above the plate for supports, mm
  double OverhangDeg = 0;            // overhang angle, degrees
  int64_t Preset = 0;                // orientation preset index
  bool Supports = false;
  bool OnModel = false;
  bool Braces = false;
  int64_t Density = 0;         // support density index
  int64_t MinSize = 0;         // smallest support size class 0..2
  float RaftMM = 0;            // 0: the size class default
  std::string Base;            // "pads" or "raft" (any other text reads as a raft)
  float PadD = 0;              // 0: the size class default
  std::optional<Size> Std;     // custom standard support size
  float ClearMM = 0;           // 0: the default
  std::optional<float> ArmMM;  // absent: the default
  bool Hollow = false;
  bool AutoHole = false;
  bool Lattice = false;
  float WallMM = 0;
  float HoleMM = 0;
  bool HoleSet = false;  // the hole diameter is fixed by the user
  float LatticeMM = 0;   // 0: the reader keeps its own pitch and strut
  float StrutMM = 0;
  std::vector<hollow::Drill> Drills;   // hand-placed holes
  std::vector<hollow::Auto> NoHole;    // automatic holes the user removed
  std::vector<support::Point> SupAdd;  // hand-added support points
  std::vector<Vec> SupRm;              // positions of hand-removed supports
  std::vector<uint8_t> Paint;          // paint value per triangle; empty when none
  std::string Made;                    // "hollow", "supports" or empty
};

// A whole plate.
struct Project {
  int64_t Version = 0;        // format number; Save writes kVersion
  std::string Printer;        // chosen printer
  std::string Resin;          // chosen resin profile
  double LayerH = 0;          // layer height, mm; 0 when none was chosen
  pm7::Settings Settings;     // exposure and motion settings of the plate
  bool LayerHPicked = false;  // the layer height was picked by hand
  int64_t Motion = 0;         // 2: Settings holds the user's settings
  int64_t Profile = 0;        // built-in profile index, used when Prof is not complete
  prep::Profile Prof;         // the print profile in use
  bool Split = false;         // large-layer split on
  float SplitCM2 = 0;         // area above which a layer is large, cm²
  int64_t Selected = 0;       // index of the selected object
  std::string Slice;          // last written .pm7 for this plate; empty when none
  std::vector<Object> Objects;

  // Prof when it has a name and three positive factors, else the built-in
  // profile at index Profile ("Balanced" when out of range).
  prep::Profile PrintProfile() const;
};

// Writes the project (setting its Version and every object's File) through
// a temporary beside it (core::AtomicFile); a failure leaves any existing
// file at path untouched.
core::Status Save(const std::filesystem::path& path, Project* p);

// Reads a project with every object's Mesh set; objects that named the same
// member share one mesh.
core::Result<Project> Load(const std::filesystem::path& path);

// The JSON text of a project as Save writes it (no meshes).
core::Result<std::string> EncodeJSON(const Project& p);
// Decodes the JSON text of a project (meshes not set).
core::Result<Project> DecodeJSON(const std::string& text);

}  // namespace project
