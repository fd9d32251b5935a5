// Support generation for resin prints: turns a placed, oriented model mesh
// into the supports that hold it while it prints (contact tips, columns,
// bent arms, cross braces and a base of pads or a raft) as one triangle mesh,
// and reports every point it cannot support with the reason. Used by the
// preparation pipeline and its island passes, projects and the workspace.
//
// Glossary:
//   point         a contact point on the model's underside that needs support
//   tip           the cone from the contact point down to the elbow
//   elbow         the lower end of the tip cone
//   column        the vertical shaft from the shaft top down to its foot
//   arm           a 45-degree bar from the elbow out to a shaft top with free
//                 space below it
//   pin           a short double cone instead of tip and shaft for small gaps
//   island start  a region of a fine slicing of the model with nothing lit
//                 below it in the layer before, supported at its middle
//   base          pads (a chamfered disc under each column, merged where they
//                 enclose a gap) or a raft (one slab under all columns)
//   drop          a point left without support, with its reason; an island
//                 point (Extra) that cannot be supported is always a drop
//
// All positions are in the frame of the mesh given to Generate: millimetres,
// Z up, the build plate at z = 0, x and y the plate coordinates of Bed.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "mesh/mesh.h"

namespace support {

using mesh::Vec;

// The dimensions of one kind of support, mm.
struct Size {
  std::string Name;  // display name
  float TipD = 0;    // contact tip diameter where it touches the model
  float TipLen = 0;  // tip cone length (contact point to column top)
  float ShaftD = 0;  // column (and arm) diameter
  float BaseD = 0;   // cone foot diameter on the base
  int Sides = 0;     // sides of the polygonal cross-section
};

// The built-in sizes by size class 0, 1, 2.
inline const std::array<Size, 3> Sizes{{
    {"Light", 0.3f, 2.0f, 0.8f, 1.8f, 8},
    {"Middle", 0.4f, 2.0f, 1.2f, 2.6f, 10},
    {"Heavy", 0.6f, 3.0f, 1.5f, 3.4f, 12},
}};

// How much peel one contact tip may carry. As a layer separates from the
// film it pulls on the part with about kPeelNPerMM2 per mm² of the layer.
// A tip's contact is cured resin, still green while it prints; it holds
// about 10 N per mm² of its cross-section, of which half is counted
// (kTipHoldNPerMM2), for the stress that gathers at the narrow contact and
// for the resin that cures less there. So a tip of diameter d carries the
// peel of 5 / 0.02 = 250 times its contact area π d²/4: 31 mm² of layer for
// the 0.4 mm tip, 18 mm² for 0.3 mm, 71 mm² for 0.6 mm. What a tip carries
// is the new area of the layers above its share of the underside (each
// layer's part that does not rest on the layer below), which summed over the
// layers is that share's area seen from below.
inline constexpr double kPeelNPerMM2 = 0.02;
inline constexpr double kTipHoldNPerMM2 = 5;
inline constexpr double PeelPerTipMM2(double tipD) {
  return kTipHoldNPerMM2 / kPeelNPerMM2 * std::numbers::pi * tipD * tipD / 4;
}

// A keep-out sphere: p is inside when |p - C| < R.
struct Keep {
  Vec C;        // centre, mm
  float R = 0;  // radius, mm
};

// A drilled hole of a hollowed model: the capsule from A to B of radius R.
struct Bore {
  Vec A, B;     // inner and outer end of its axis, mm
  float R = 0;  // radius, mm
};

// What the columns stand on.
enum Base : int {
  BasePads = 0,  // one chamfered disc under each column
  BaseRaft = 1,  // one chamfered slab under all columns
};

// Why a point got no support.
enum DropReason : uint8_t {
  NoWayDown = 0,   // no way down and no room to stand on the model
  TooClose = 1,    // less than 0.3 mm above the surface below: prints joined
  TooLow = 2,      // the tip cone would end within 0.5 mm of the base top
  NotOnModel = 3,  // no way down, even bent out, and standing on the model is off
  PastEdge = 4,    // the foot would stand past the edge of the printing area
  InHole = 5,      // every way down would stand in or cross a drilled hole
  Removed = 6,     // an island point inside a region removed by hand
};

// A point left without support.
struct Drop {
  Vec P;  // the contact point
  DropReason Why = NoWayDown;
  bool Island = false;  // one of the request's Extra points (an island of the sliced layers)
};

// One supported (or requested) contact point.
struct Point {
  Vec P;                // contact point on the model surface, mm
  Vec N{0, 0, -1};      // unit outward surface normal at P
  int Size = 0;         // size class 0, 1 or 2 (index into Sizes)
  bool Min = false;     // a local lowest point or an island start
  float Area = 0;       // overhang area assigned to this point, mm²
  Vec Foot;             // where the support stands (base top or model)
  bool OnBody = false;  // the support stands on the model (or a cavity floor)
  bool Manual = false;  // added by hand
  uint8_t Mask = 0;     // paint class: 0 none, 1 small tips, 2 avoid, 3 never
  bool Inside = false;  // the column stands inside a cavity
};

// What a generation worked out about its mesh (the triangle grid, the
// overhanging faces and lowest vertices), for a later generation on the same
// mesh; see Options::Cache.
struct MeshCache;

// One support request. The field defaults are the program's defaults.
struct Options {
  double OverhangDeg = 45;  // faces within this angle of straight down need support
  float Spacing = 3.5f;     // target distance between points, mm (at least 0.5)
  int MinSize = 1;          // minimum size class 0..2
  Size Std;                 // custom standard size; used only when ShaftD > 0
  support::Base Base = BasePads;
  float PadD = 12;             // pad diameter, mm
  float LiftMM = 5;            // model lift above the plate; <= 0: rests on the plate
  float RaftMM = 1;            // base thickness, mm
  bool OnModel = true;         // supports may stand on the model
  bool Braces = true;          // cross braces between tall neighbouring columns
  float ClearMM = 1.2f;        // clearance between a column and the model, mm
  float ArmMM = 12;            // longest reach of a bent arm, mm
  std::vector<Keep> Avoid;     // no automatic point inside (and no cavity column through),
                               // except island starts and Extra points, which must be held
  std::vector<Vec> Extra;      // further points that must be supported (islands): Avoid does
                               // not apply to them, Remove and Holes do, as drops
  std::vector<Bore> Holes;     // drilled holes no support may stand in or cross
  std::vector<Point> Add;      // hand-added points
  std::vector<Keep> Remove;    // hand-removed regions
  std::vector<uint8_t> Mask;   // paint class per triangle
  std::array<float, 4> Bed{};  // printable min x, min y, max x, max y; no limit when max x <= min x
  std::vector<Vec> Inner;      // cavity ceiling points that need a column inside the cavity
  // The island starts an earlier generation found on the same mesh with the
  // same LiftMM (Result::Starts), taken as they are; none: found anew.
  std::shared_ptr<const std::vector<Vec>> Starts;
  // What an earlier generation worked out about its mesh (Result::Cache).
  // Taken only when this mesh shares that mesh's very vertex and triangle
  // storage (so it cannot differ), the face part only for the same
  // overhang angle, lift and paint; otherwise worked out anew.
  std::shared_ptr<const MeshCache> Cache;
  std::function<bool(Vec)> InCavity;      // position lies in a cavity; absent without cavities
  std::function<float(Vec)> CavityFloor;  // cavity floor z below a position, or -inf
};

// The default request.
Options DefaultSupport();

// One row of the support density table.
struct Density {
  std::string_view Name;
  float SpacingMM = 0;
};

// The support densities by index 0..2.
inline constexpr std::array<Density, 3> Densities{{
    {"Sparse", 5.0f},
    {"Normal", 3.5f},
    {"Dense", 2.5f},
}};

struct Result;

// Wall-clock seconds of the stages of one Generate, for benchmarks.
struct Stages {
  double Grid = 0, Islands = 0, Points = 0, Placement = 0, Geometry = 0, Base = 0;
};

// The generated supports.
struct Result {
  std::vector<Point> Points;  // one per built column, in building order
  int Dropped = 0;            // points left without support
  std::vector<Drop> Drops;    // those points (cavity drops first)
  int DroppedIslands = 0;     // of those, the request's Extra points (islands left unsupported)
  int Protected = 0;          // built columns whose point has Mask >= 2
  std::shared_ptr<mesh::Mesh> Mesh = std::make_shared<mesh::Mesh>();  // all support geometry
  float RaftTop = 0;                                                  // z of the base top
  std::array<int, 3> Counts{};  // built columns per size class
  double VolumeMM3 = 0;         // volume of all support geometry, pads included

  // The number of columns built inside cavities.
  int Inside() const;
  // The Extra points of the request that produced this result, unchanged.
  const std::vector<Vec>& Extra() const { return extra_; }
  // The island starts of the mesh this result was generated for, which a
  // later generation on the same mesh and lift can take over.
  const std::shared_ptr<const std::vector<Vec>>& Starts() const { return starts_; }
  // What this generation worked out about its mesh, which a later
  // generation on the same mesh can take over (it shares the mesh's
  // storage and holds the grid and face data, about 9 bytes per triangle).
  const std::shared_ptr<const MeshCache>& Cache() const { return cache_; }

 private:
  std::vector<Vec> extra_;
  std::shared_ptr<const std::vector<Vec>> starts_;
  std::shared_ptr<const MeshCache> cache_;
  friend Result generate(const mesh::Mesh& m, const Options& options, Stages* stages, int workers);
};

// The size a point of class c uses: Std when c is MinSize and Std.ShaftD > 0,
// else Sizes[c] (c clamped to 0..2).
Size SizeFor(int c, const Options& options);

// Generates the supports of a mesh. The request is copied; the call always
// runs to the end. Placement uses one worker per logical processor and gives
// the same result with any number of them.
Result Generate(const mesh::Mesh& m, const Options& options, Stages* stages = nullptr);

}  // namespace support
