// The batch runs of the command line. Each handles its inputs one after the
// other, prints one line per written output and stops at the first error.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include <functional>
#include <optional>

#include "core/result.h"
#include "mesh/mesh.h"
#include "orient/orient.h"
#include "prep/prep.h"
#include "resin/store.h"
#include "support/support.h"

namespace cli {

// The output for one input: next to the input (its path without extension
// followed by suffix) when there are several inputs or the name is "-auto",
// else the name itself.
std::string OutputPath(const std::string& name, const std::string& input, size_t inputs,
                       const std::string& suffix);

// The resin store of the configuration folder. Without a configuration
// folder, the built-in catalogue alone (read-only: it has no folder). A user
// profile file that does not load, or a folder that cannot be used, is an
// error naming it with strict; otherwise the problem is added to skipped
// ("<file>: <error>", "resin store <dir>: <error>") and the rest is used.
core::Result<resin::Store> OpenResinStore(bool strict, std::vector<std::string>* skipped);

// The largest side a model may measure: far more than any printer's build
// volume, whose sides are a few hundred millimetres.
inline constexpr double kLargestModelMM = 10000;
// Coordinates beyond this are too large to work with: the products of two
// of them, which normals and distances need, overflow single precision.
inline constexpr double kFarthestCoordinateMM = 1e18;

// An error naming the model's size in mm when a side measures more than
// kLargestModelMM ("far more than any printer's build volume") or a
// coordinate lies beyond kFarthestCoordinateMM ("coordinates are too large
// to work with"): a model in other units, or with a stray part far away.
core::Status CheckSize(const std::string& input, const mesh::Mesh& m);

// "<input>: the model has no volume" for a model without triangles, flat
// or enclosing nothing; an error too for coordinates too large to measure.
// Runs on `workers` threads (0 for all), with the same result on any number.
core::Status CheckSolid(const std::string& input, const mesh::Mesh& m, int workers = 0);
// An error when a turned and placed model has coordinates that are not
// finite (it started near the limit of single precision).
core::Status CheckFinite(const std::string& input, const mesh::Mesh& m);

// -report: an HTML report per sliced file; resin profile files that were
// skipped are named on stderr_.
core::Status WriteReports(const std::string& out, const std::string& resinName,
                          const std::vector<std::string>& inputs, std::ostream& stdout_,
                          std::ostream& stderr_);

// The best candidate of the orientation search on a copy of m simplified
// for the search, with the given weights and lift. mark, when set, is called
// with "simplify" and "search" as each step starts (for timing).
core::Result<orient::Candidate> BestOrientation(const mesh::Mesh& m, const orient::Weights& w,
                                                double liftMM,
                                                const std::function<void(const char*)>& mark = {});
// BestOrientation of a mesh that is already a closed solid (mesh::Solid);
// with noSupports, for printing straight on the plate (the lift is unused).
core::Result<orient::Candidate> BestOrientationOfSolid(
    const mesh::Mesh& solid, const orient::Weights& w, double liftMM,
    const std::function<void(const char*)>& mark = {}, bool noSupports = false);

// -orient: each STL in its best orientation, centred on the plate.
core::Status OrientFiles(const std::string& out, const std::string& preset,
                         const std::vector<std::string>& inputs, std::ostream& stdout_);

struct SliceRequest {
  std::string Out;
  std::string Preset = "Balanced";
  std::string Resin = "Standard Resin";
  std::string Density = "Normal";
  bool NoSupports = false;
  double LayerHeightMM = 0;  // 0: the resin's main preset
  double HollowMM = 0;       // wall thickness; 0: solid
  double LiftMM = 5;         // gap between raft and model
  std::vector<std::string> Inputs;
};

// Values of a slicing request that no print can have, found before any
// work: a given layer height outside the layers the printer prints, or a
// lift as high as its build height.
core::Status CheckSliceValues(const SliceRequest& req);

// The support request of a slicing run: defaults with the lift and the
// spacing of the named density (ignoring case; unknown names keep 3.5 mm).
support::Options SupportOptionsFor(const SliceRequest& req);

struct SlicedModel {
  prep::Prepared Prepared;
  pm7::Job Job;
  orient::Metrics Orientation;  // the figures of the orientation it was sliced in
  // Without supports: the first layer could not hold the model, which was
  // written one layer above the plate, held by nothing.
  bool OffPlate = false;
};

// Orients, prepares and slices one model as -slice does; errors of preparing
// and slicing are prefixed with input, those of the search are not. mark,
// when set, is called with the name of each step as it starts (for timing).
core::Result<SlicedModel> SliceModel(const SliceRequest& req, const std::string& input,
                                     const mesh::Mesh& m, const resin::Profile& profile,
                                     const orient::Weights& weights,
                                     const support::Options& supportOpt,
                                     const std::function<void(const char*)>& mark);

// The warning -slice gives on standard error when a written file still has
// islands the layer checks count (at least advice::MinIslandMM2): their
// count and the first layer; empty when there are none.
std::string IslandWarning(const std::string& path, const analysis::Stats& stats,
                          double layerHeightMM);

// The warnings (one line each, without line breaks) of the final check of a
// written print that will fail on the printer (the prepared plate's Stats):
// a first layer with nothing on the plate to hold the print, and islands
// left in mid-air (IslandWarning), followed by each island with why no
// support holds it (the first few); empty when it will print.
std::vector<std::string> PrintFaults(const std::string& path, const prep::Prepared& plate);

// The warning -slice -no-supports gives on standard error for a model that
// cannot print without supports, saying why (from its orientation's first
// layer and the islands the written file still has); empty when it can.
std::string NoSupportsWarning(const std::string& path, const SlicedModel& m);

// The layers a model of this height (mm, supports' lift included) gives at
// this layer height, as the slicer counts them.
double LayerCountFor(double heightMM, double layerHeightMM);

// What a -slice run wrote.
struct SliceRun {
  int Written = 0;  // prints written
  int Failing = 0;  // of those, prints whose final check found faults (PrintFaults)
};

// -slice: orient, support and slice each STL into a .pm7; the faults of a
// written print (PrintFaults) go to stderr_, the first overload drops them.
core::Result<SliceRun> SliceFiles(const SliceRequest& req, std::ostream& stdout_);
core::Result<SliceRun> SliceFiles(const SliceRequest& req, std::ostream& stdout_,
                                  std::ostream& stderr_);

}  // namespace cli
