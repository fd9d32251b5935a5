// The preparation pipeline: turns one model on the build plate into a
// prepared object (placed, hollowed, supported), slices the whole plate into
// a .pm7 job with island checks that add supports and slice again, makes the
// down-scaled preview slice of the plate, and writes the job safely. Runs on
// background tasks of the interface and in the batch slicer.
//
// Plate space: millimetres, x across the plate (pixel columns), y along it
// (rows), z up from the plate. The plate's objects are always taken in the
// order: the object itself first, then Others in their order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

#include "analysis/analysis.h"
#include "core/parallel.h"
#include "core/result.h"
#include "format/pm7/pm7.h"
#include "hollow/hollow.h"
#include "mesh/mesh.h"
#include "prep/profile.h"
#include "prep/settings.h"
#include "slice/slice.h"
#include "slicer/slicer.h"
#include "support/support.h"

namespace prep {

// A printer the preparation can slice for.
struct Printer {
  std::string Name;
  int64_t ResX = 0, ResY = 0;  // pixels
  double PxX = 0, PxY = 0;     // pixel pitch, mm
  double MaxZ = 0;             // build height, mm
  // The layer heights the printer's machine profile allows (its resins'
  // zthick_min and zthick_max), mm.
  double MinLayerMM = 0, MaxLayerMM = 0;

  double PlateW() const { return static_cast<double>(ResX) * PxX; }
  double PlateH() const { return static_cast<double>(ResY) * PxY; }
  // The full pixel grid, rows flipped (image row 0 at the far edge).
  slicer::Raster Raster() const;
};

// The printers the preparation can slice for (one entry).
const std::vector<Printer>& Printers();
// "Anycubic Photon Mono M7 Pro" becomes the first printer's name; any other
// name is returned unchanged.
std::string CanonicalPrinter(std::string_view name);
// The printer named exactly CanonicalPrinter(name), or none.
const Printer* FindPrinter(std::string_view name);

// A pipeline stage, reported with a pass number (0-based).
enum Step : int {
  StepHollow = 0,   // hollowing
  StepSupport = 1,  // generating supports
  StepSlice = 2,    // slicing, pass n
  StepAnalyse = 3,  // analysing the sliced layers, pass n
  StepFix = 4,      // adding supports under islands, round n
  StepPackage = 5,  // building the job
};

// What to prepare.
struct Plan {
  std::optional<prep::Printer> Printer;  // required
  mesh::Mesh Model;                      // already rotated and scaled, own coordinates
  bool ModelSolid = false;               // Model is already closed and wound outward (mesh::Solid)
  float X = 0, Y = 0;                    // model box centre relative to the plate centre, mm
  bool Supports = false;                 // the model stands on supports (lifted)
  bool NoSupport = false;                // generate no supports even when Supports is set
  support::Options Support;              // support request (Add, Remove, Mask, LiftMM, RaftMM, ...)
  bool Hollow = false;
  hollow::Options HollowOpt;              // hollowing request (Drills, Mask, ...)
  pm7::Settings Settings;                 // print settings, profile already applied
  prep::Split Split;                      // large-layer lift adjustment
  pm7::Resin Resin;                       // resin data for the file
  std::string Software, Version;          // written into the file
  std::function<void(Step, int)> OnStep;  // stage reports; may be empty

  // The height the model is lifted by: LiftMM + RaftMM with supports and a
  // positive lift, else 0.
  float Bottom() const;
  // The model moved onto the plate: its box centred at the plate centre plus
  // (X, Y), its lowest point at Bottom.
  mesh::Mesh Place() const;
  // Calls OnStep when it is set.
  void step(Step s, int pass) const;
};

// An island the last check of a sliced plate still found, and why the
// island rounds did not hold it.
struct IslandLeft {
  int64_t Layer = 0;
  mesh::Vec At;        // the middle of its pixel box on the plate, mm; z: the layer's bottom
  double AreaMM2 = 0;  // its area
  std::string Why;     // why no support holds it
};

// A prepared object: its plan, the placed mesh and what the stages made.
// A copy is a full copy (meshes and results share their immutable storage).
struct Prepared : Plan {
  mesh::Mesh Placed;                          // placed model as a closed solid, plate coordinates
  std::optional<support::Result> Sup;         // supports, or none
  std::shared_ptr<const hollow::Result> Hol;  // hollowing, or none
  std::optional<analysis::Stats> Stats;       // analysis of the last sliced pass
  std::vector<Prepared> Others;               // other objects sliced with this one

  // The support request of this object: Bed = the plate; with a hollowing
  // result, keep-outs around its holes (which island points ignore), the
  // holes themselves (which no island support may stand in or cross) and the
  // cavity queries.
  support::Options supportOptions() const;
  // Regenerates the supports of every supported plate object whose outline
  // (widened by 0.5 mm) holds some of the points, adding them to the
  // points earlier rounds added. True when at least one object changed.
  bool supportIslands(const std::vector<mesh::Vec>& points);
  // This object, then the Others in order.
  std::vector<Prepared*> parts();
  std::vector<const Prepared*> parts() const;
  // The plate's meshes (each Placed, then its non-empty support mesh, held
  // by this plate) and per mesh whether the hollow clip must leave it alone
  // (supports).
  std::pair<std::vector<const mesh::Mesh*>, std::vector<bool>> meshes() const;
  std::vector<mesh::Mesh> Meshes() const;
  // The combined hollow-interior clip of the plate for a raster, or none.
  slicer::Clip clip(const slicer::Raster& raster) const;

  // Slices the plate at full resolution in up to four passes with up to
  // three rounds of supports added under islands, and packs the last pass
  // into a job. Sets Stats (and Sup of objects that got island supports).
  // Settings that cannot print (CheckPrintable) are refused before slicing.
  core::Result<pm7::Job> Slice(std::stop_token stop, core::Progress* progress);
  // The two preview pictures of the job (168 x 126).
  std::vector<slice::Image> Previews() const;

  // The full-resolution layers as an in-memory file (sharing them) and
  // their analysis, taking over what an earlier one found for the layers
  // marked unchanged (when given).
  core::Result<std::pair<slice::File, analysis::Stats>> analyse(
      std::stop_token stop, std::shared_ptr<const std::vector<slicer::Layer>> layers,
      analysis::Earlier* earlier = nullptr) const;
  // The islands of Stats of at least minAreaMM2 in layer order, each with
  // why no support holds it: the reason its support point was dropped, no
  // supports on the plate, a support added under it that does not hold it,
  // or the rounds of island supports ending before it was reached.
  std::vector<IslandLeft> IslandsLeft(double minAreaMM2) const;
  // Points (plate mm) under the islands of a sliced file, which may be a
  // preview at reduced resolution.
  std::vector<mesh::Vec> islandPoints(const slice::File& file, const analysis::Stats& stats) const;
  // Up to n rounds of preview slicing at the divisor, analysis and supports
  // under islands; returns the island count of the last analysed round.
  core::Result<int64_t> SettleIslands(std::stop_token stop, int div, int n,
                                      core::Progress* progress);
  // The plate sliced at the printer's resolution divided by div (at least 1)
  // as an in-memory file with per-layer settings and a summary.
  core::Result<slice::File> PreviewFile(std::stop_token stop, int div,
                                        core::Progress* progress) const;
};

// Places, hollows and supports the plan's model. Errors: "no printer", the
// fit message, hollowing errors and cancellation.
core::Result<Prepared> Prepare(std::stop_token stop, const Plan& plan);

// Writes the job as a .pm7 through a temporary beside it (core::AtomicFile),
// renamed over the target when complete; a failed write leaves neither file
// behind.
core::Status WriteFile(const std::filesystem::path& path, const pm7::Job& job);

}  // namespace prep
