// Orientation search: scores "down" directions of a model (support volume,
// height, peel area, support tips, visible layer steps, painted areas that
// would need support) and ranks them by weighted, normalised criteria.
// Used by the batch orientation and slicing runs and by the preparation
// workspace (suggestions, trade-off charts, figures of the current rotation).
//
// Glossary: the down direction d is the model direction turned onto -Z; up is
// u = -d; a vertex's height is v . u, measured from the model's lowest point.
// The yaw is the turn about Z applied after turning d down.
//
// Every model is scored as the closed, outward-wound solid that the slicer
// prints (mesh::Solid): an open base counts as the face that closes it, and
// parts wound inside out count the right way round.
#pragma once

#include <array>
#include <cstdint>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "core/parallel.h"
#include "core/result.h"
#include "mesh/mesh.h"

namespace orient {

using mesh::Mesh;
using mesh::Rot;
using mesh::Vec;

// One painted triangle to keep free of supports.
struct Protect {
  Vec N{0, 0, 0};  // unit outward normal in the model frame
  float Area = 0;  // mm²
  float W = 1;     // weight; 10 or more means never support here
};

// What the metrics are measured against.
struct Options {
  double OverhangDeg = 45;    // faces within this angle of straight down need support
  double LiftMM = 5;          // lift above the plate on supports; <= 0 rests on the plate
  double SupportFill = 0.05;  // fraction of the space under overhangs filled by supports
  // The plate of the supported printer (13312 x 5120 pixels of
  // 16.800029754638672 x 24.703126907348633 um), so that a model the search
  // calls fitting is never refused when the plate is sliced.
  double PlateW = 13312 * 0.016800029754638672;  // usable plate width along X, mm; 0: no fit test
  double PlateH = 5120 * 0.024703126907348633;   // usable plate depth along Y, mm
  double MaxZ = 230;                             // largest printable height, mm
  std::vector<orient::Protect> Protect;          // painted faces, one entry per triangle
  // Printed straight on the plate, without supports: no lift whatever
  // LiftMM says, and nothing will hold the model but its first layer, so
  // the search looks for one that holds and starts no island before the
  // usual scores (see Metrics::StandsAlone).
  bool NoSupports = false;
};

// Bins of the cross-section area profile over the model's height.
inline constexpr int kProfileBins = 128;

// The figures of one orientation.
//
// PeelTips: a lifted model hangs on its tips, and an underside that faces
// down less steeply than an overhang gets no tips from the overhang rule;
// these are the further tips it needs to carry the peel of the layers above
// it, one per support::PeelPerTipMM2 of a "Middle" tip of it seen from below.
//
// Bare, FirstMM2, StandsAlone: scored with Options::NoSupports. The first
// layer is the cross-section kFirstLayerMM above the lowest point, what
// holds the model on the plate; it holds when it is at least FirstLayerNeedMM2
// of the largest layer. The model stands alone (StandsAlone) when it holds
// and no island starts in mid-air.
//
// ShadowMM3: lifted, the sloping underside's tips need columns too, which
// fill the space under it as those of the overhangs do, so it counts.
struct Metrics {
  double HeightMM = 0;     // height along up plus the lift
  double OverhangMM2 = 0;  // area of faces that need support
  double ShadowMM3 = 0;    // volume between those faces (see above) and the plate
  double SupportML = 0;    // ShadowMM3 * SupportFill / 1000
  double MaxAreaMM2 = 0;   // largest cross-section (peel force)
  double MaxAreaZ = 0;     // its height above the lowest point, mm
  int Minima = 0;          // vertices lower than all neighbours (support tips)
  int Islands = 0;         // of those, the ones where a new region starts in mid-air
  int PeelTips = 0;        // lifted: tips for the peel of its sloping underside (above)
  double StairMM2 = 0;     // upward faces nearly but not exactly horizontal
  double ProtectMM2 = 0;   // weighted painted area needing support
  double NeverMM2 = 0;     // painted area of weight >= 10 needing support
  double PaintedMM2 = 0;   // painted area needing support, unweighted
  double FootW = 0;        // footprint extent along X after the yaw, mm
  double FootH = 0;        // footprint extent along Y after the yaw, mm
  double Yaw = 0;          // radians, turn about Z after turning down
  bool Fits = false;       // footprint and height fit the printer
  bool Bare = false;       // scored for printing without supports (Options::NoSupports)
  double FirstMM2 = 0;     // bare: the first layer's area, mm²
  bool StandsAlone = false;
  std::array<float, kProfileBins> AreaProfile{};  // cross-section area per height bin

  // The support tips the orientation needs: at the minima and for the peel.
  int Tips() const { return Minima + PeelTips; }
};

// The height above the lowest point at which the first layer is measured:
// the middle of a first layer of 0.05 mm, where the slicer cuts it.
inline constexpr double kFirstLayerMM = 0.025;

// The first layer a model printed straight on the plate needs to hold it:
// a share (about a sixteenth) of its largest layer, mm².
double FirstLayerNeedMM2(double maxAreaMM2);

// Whether the first layer holds the model on the plate (Metrics::Bare).
bool FirstLayerHolds(const Metrics& m);

// For a candidate scored without supports whose first layer does not hold,
// why, as a phrase (the first part of WhyNotAlone); else empty.
std::string FirstLayerProblem(const Metrics& m);

// Why a candidate scored for printing without supports cannot print so, as
// a phrase ("its first layer on the plate would be 0.03 mm² under a largest
// layer of 624 mm², and it needs 40 mm² to hold", "2 islands would start in
// mid-air", or both); empty when it can or was not scored so.
std::string WhyNotAlone(const Metrics& m);

// Weights of the six score criteria.
struct Weights {
  double Supports = 0;
  double Time = 0;
  double Peel = 0;
  double Points = 0;
  double Surface = 0;
  double Protect = 0;
};

struct WeightPreset {
  std::string_view Name;
  Weights W;
};

// Named weightings in the order shown to users; the first is the default.
inline constexpr std::array<WeightPreset, 6> WeightPresets = {{
    {"Balanced", {1.0, 0.6, 0.5, 0.6, 0.4, 1.0}},
    {"Fewest supports", {1.0, 0.1, 0.2, 1.0, 0.1, 1.0}},
    {"Fastest", {0.3, 1.0, 0.4, 0.2, 0.1, 1.0}},
    {"Best surface", {0.6, 0.1, 0.3, 0.4, 1.0, 1.0}},
    {"Low peel force", {0.4, 0.2, 1.0, 0.3, 0.2, 1.0}},
    {"Protect painted", {0.5, 0.2, 0.3, 0.4, 0.3, 4.0}},
}};

// The same table under the name the interface uses.
inline constexpr const std::array<WeightPreset, 6>& Presets = WeightPresets;

// The preset whose name equals `name` without regard to ASCII case, or null.
const WeightPreset* FindPreset(std::string_view name);

// The options of the batch runs and the interface's starting point.
Options DefaultOptions();

// One scored orientation.
struct Candidate {
  Vec Down{0, 0, -1};  // unit model direction that faces the plate
  Metrics M;
  double Score = 0;  // lower is better

  // The rotation into this orientation: Down onto -Z, then the yaw about Z.
  mesh::Rot Rot() const;
};

// Done / Total counters read by the interface while a search runs.
using Progress = core::Progress;

// Sampled directions of a search besides the axes: 1500 in the interface and
// the batch runs.
inline constexpr int kSearchDirections = 1500;

// Scores Directions(n) plus the six axis directions (without supports also
// the normals of the model's largest flat faces), refines the five best
// distinct ones and returns every candidate ranked best first. `workers` 0
// means one per logical processor; the result does not depend on it. The only
// error is cancellation through `stop`.
core::Result<std::vector<Candidate>> Search(std::stop_token stop, const Mesh& m, const Options& opt,
                                            int n, Progress* progress, const Weights& w,
                                            int workers = 0);

// Scores one unit down direction with the yaw of the smallest footprint; Score 0.
Candidate Evaluate(const Mesh& m, const Options& opt, Vec down);

// Scores the direction that r turns down, keeping r's own yaw; Score 0.
Candidate EvaluateRot(const Mesh& m, const Options& opt, const Rot& r);

// Sets every Score from the weighted, normalised criteria and sorts best
// first, keeping the order of equal scores (NaN scores first). Candidates
// scored without supports also rank by their first layer, and those that
// cannot stand alone come after those that can.
void Rank(std::vector<Candidate>& cands, const Weights& w);

// Up to n candidates, in order, whose directions are pairwise at least
// angleDeg apart.
std::vector<Candidate> Distinct(const std::vector<Candidate>& cands, int n, double angleDeg);

// Indices of the fitting candidates on the front of height against support
// volume, from lowest to tallest.
std::vector<int> Pareto(const std::vector<Candidate>& cands);

// n unit directions spread evenly over the sphere (golden-angle spiral).
std::vector<Vec> Directions(int n);

}  // namespace orient
