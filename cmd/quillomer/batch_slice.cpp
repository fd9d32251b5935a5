// -slice: orient, prepare, slice and write each model as a .pm7.
#include <chrono>
#include <cmath>
#include <functional>
#include <streambuf>

#include "advice/advice.h"
#include "batch.h"
#include "cli.h"
#include "core/text.h"
#include "format/pm7/pm7.h"
#include "mesh/repair.h"
#include "plan.h"
#include "prep/prep.h"
#include "prep/settings.h"
#include "support/support.h"

namespace cli {

namespace {

// The preview pictures a prepared job carries.
constexpr size_t kPreviews = 2;

orient::Weights weightsFor(const std::string& preset) {
  const orient::WeightPreset* p = orient::FindPreset(preset);
  return p != nullptr ? p->W : orient::WeightPresets[0].W;
}

}  // namespace

support::Options SupportOptionsFor(const SliceRequest& req) {
  support::Options opt = support::DefaultSupport();
  opt.LiftMM = static_cast<float>(req.LiftMM);
  std::string density = core::ToLowerASCII(req.Density);
  for (const auto& d : support::Densities) {
    if (core::ToLowerASCII(d.Name) == density) opt.Spacing = d.SpacingMM;
  }
  return opt;
}

namespace {

double layerHeightFor(const SliceRequest& req, const resin::Profile& profile) {
  if (req.LayerHeightMM > 0) return req.LayerHeightMM;
  if (!profile.Presets.empty()) return profile.Presets.front().LayerHeight;
  return 0.05;
}

// "<what>: the <printer> prints layers of 0.01–0.2 mm" for a layer height
// outside that range; empty when it is inside.
std::string layerHeightProblem(double mm, const std::string& what) {
  const prep::Printer& p = prep::Printers().front();
  if (mm >= p.MinLayerMM && mm <= p.MaxLayerMM) return {};
  return core::Sprintf("%s: the %s prints layers of %s–%s mm", what.c_str(), p.Name.c_str(),
                       core::FormatG(p.MinLayerMM).c_str(), core::FormatG(p.MaxLayerMM).c_str());
}

}  // namespace

core::Status CheckSliceValues(const SliceRequest& req) {
  if (req.LayerHeightMM > 0) {
    const std::string what = "-layer-height " + core::FormatG(req.LayerHeightMM) + " mm";
    if (std::string problem = layerHeightProblem(req.LayerHeightMM, what); !problem.empty()) {
      return core::Error(problem);
    }
  }
  const prep::Printer& p = prep::Printers().front();
  if (req.LiftMM >= p.MaxZ) {
    return core::Error(core::Sprintf("-lift %s mm: the %s builds at most %s mm high",
                                     core::FormatG(req.LiftMM).c_str(), p.Name.c_str(),
                                     core::FormatG(p.MaxZ).c_str()));
  }
  return core::Ok();
}

namespace {

// The pieces of the printed line after the layer count, volume and time.
std::string supportAndHollowText(const prep::Prepared& p) {
  std::string out;
  if (p.Sup) {
    out += core::Sprintf(", supports %d light / %d medium / %d heavy (%d skipped)",
                         p.Sup->Counts[0], p.Sup->Counts[1], p.Sup->Counts[2], p.Sup->Dropped);
  }
  if (p.Hol) {
    const size_t cavities = p.Hol->Cavities.size(), holes = p.Hol->Holes.size();
    out += core::Sprintf(", %zu cavit%s (%.1f ml saved) with %zu hole%s", cavities,
                         cavities == 1 ? "y" : "ies", p.Hol->SavedML, holes, holes == 1 ? "" : "s");
  }
  return out;
}

// Slices and writes one model; true when the written print will fail (its
// faults are told on stderr_).
core::Result<bool> sliceOne(const SliceRequest& req, const Planned& target,
                            const resin::Profile& profile, const orient::Weights& weights,
                            const support::Options& supportOpt, std::ostream& stdout_,
                            std::ostream& stderr_) {
  auto start = std::chrono::steady_clock::now();
  const std::string& input = target.Input;
  auto m = mesh::Load(input);
  if (!m.ok()) return m.error();
  CORE_TRY(CheckSize(input, *m));
  CORE_TRY(CheckSolid(input, *m));
  auto sliced = SliceModel(req, input, *m, profile, weights, supportOpt, {});
  if (!sliced.ok()) return sliced.error();
  if (sliced->Job.Layers.empty()) return core::Error(input + ": the model has no volume");
  const std::string& path = target.Output;
  CORE_TRY(prep::WriteFile(path, sliced->Job));

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const pm7::Job& job = sliced->Job;
  auto printTime =
      std::chrono::duration_cast<advice::Duration>(std::chrono::duration<double>(job.PrintTime));
  stdout_ << core::Sprintf("%s: %zu layers, %.1f ml, %s print", path.c_str(), job.Layers.size(),
                           job.VolumeML, advice::FmtDuration(printTime).c_str())
          << supportAndHollowText(sliced->Prepared) << core::Sprintf(" [%.1fs]\n", seconds);
  // A model that cannot print without supports says why; the last pass's
  // check is that of the very layers written.
  std::string why;
  if (req.NoSupports) {
    why = NoSupportsWarning(path, *sliced);
    if (!why.empty()) stderr_ << why << "\n";
  }
  std::vector<std::string> faults = PrintFaults(path, sliced->Prepared);
  for (const std::string& f : faults) stderr_ << f << "\n";
  return !faults.empty() || !why.empty();
}

// Discards what is written to it.
class nullBuf : public std::streambuf {
 protected:
  int overflow(int c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

}  // namespace

std::string IslandWarning(const std::string& path, const analysis::Stats& stats,
                          double layerHeightMM) {
  int n = 0;
  int64_t first = -1;
  for (const analysis::Island& isl : stats.Islands) {
    if (isl.AreaMM2 < advice::MinIslandMM2) continue;
    ++n;
    if (first < 0 || isl.Layer < first) first = isl.Layer;
  }
  if (n == 0) return {};
  return core::Sprintf(
      "%s: %d island%s still start%s in mid-air, first at layer %lld (%.2f mm): the print will "
      "fail there; support %s by hand or try another orientation",
      path.c_str(), n, n == 1 ? "" : "s", n == 1 ? "s" : "", static_cast<long long>(first),
      static_cast<double>(first) * layerHeightMM, n == 1 ? "it" : "them");
}

std::string NoSupportsWarning(const std::string& path, const SlicedModel& m) {
  std::string why;
  if (m.OffPlate) {
    why = orient::FirstLayerProblem(m.Orientation) +
          "; written one layer above the plate, held by nothing";
  } else if (m.Prepared.Stats) {
    int n = 0;
    for (const analysis::Island& isl : m.Prepared.Stats->Islands) {
      n += isl.AreaMM2 >= advice::MinIslandMM2;
    }
    if (n > 0) {
      why = core::Sprintf("%d island%s start%s in mid-air with nothing to hold %s", n,
                          n == 1 ? "" : "s", n == 1 ? "s" : "", n == 1 ? "it" : "them");
    }
  }
  if (why.empty()) return {};
  return path + ": cannot print without supports: " + why +
         ": the print will fail, slice it with supports";
}

core::Result<SlicedModel> SliceModel(const SliceRequest& req, const std::string& input,
                                     const mesh::Mesh& m, const resin::Profile& profile,
                                     const orient::Weights& weights,
                                     const support::Options& supportOpt,
                                     const std::function<void(const char*)>& mark) {
  auto note = [&](const char* what) {
    if (mark) mark(what);
  };
  // Repaired once: the search and every preparation stage see this solid.
  // It is centred first (it is placed anew after turning anyway): the
  // repair's test of which way a part is wound rounds badly on coordinates
  // far from the origin and would turn such a model inside out.
  note("simplify");
  const mesh::Mesh solid = mesh::Solid(m.Transformed(mesh::Rot::Identity(), 0, 0, 0));
  auto best = BestOrientationOfSolid(solid, weights, req.LiftMM, mark, req.NoSupports);
  if (!best.ok()) return best.error();
  double layerHeight = layerHeightFor(req, profile);

  prep::Plan plan;
  plan.Printer = prep::Printers().front();
  plan.Model = solid.Transformed(best->Rot(), 0, 0, 0);
  plan.ModelSolid = true;
  CORE_TRY(CheckFinite(input, plan.Model));
  plan.Supports = !req.NoSupports;
  plan.Support = supportOpt;
  // Without supports, a model whose first layer cannot hold it is written
  // one layer above the plate, held by nothing as it would be on the
  // printer, so that the layer checks see it start in mid-air.
  const bool offPlate = req.NoSupports && !orient::FirstLayerHolds(best->M);
  if (offPlate) {
    plan.Supports = true;
    plan.NoSupport = true;
    plan.Support.LiftMM = static_cast<float>(layerHeight);
    plan.Support.RaftMM = 0;
  }
  // Slicing a model into more layers than the file can hold would cost
  // minutes and gigabytes before the writer refuses them: count first.
  // A model taller than the build height is told so by the preparation.
  const double height = plan.Model.Bounds().Hi.Z + plan.Bottom();
  double layers = LayerCountFor(height, layerHeight);
  size_t most = pm7::MaxLayers(kPreviews);
  if (height <= plan.Printer->MaxZ && layers > static_cast<double>(most)) {
    return core::Error(core::Sprintf(
        "%s: %.0f layers of %s mm are more than a .pm7 file can hold (%zu); use a larger "
        "-layer-height",
        input.c_str(), layers, core::FormatG(layerHeight).c_str(), most));
  }
  plan.Hollow = req.HollowMM > 0;
  plan.HollowOpt = hollow::DefaultHollow();
  plan.HollowOpt.WallMM = static_cast<float>(req.HollowMM);
  plan.Settings = prep::SettingsFor(&profile, layerHeight);
  plan.Resin = prep::ResinFor(&profile);
  plan.Software = "Quillomer";
  plan.Version = kVersion;
  if (mark) {
    plan.OnStep = [&](prep::Step s, int pass) {
      static const char* names[] = {"hollow",       "supports", "slice",
                                    "island check", "fix",      "package"};
      int i = static_cast<int>(s);
      if (i >= 0 && i < 6) mark(core::Sprintf("%s %d", names[i], pass).c_str());
    };
  }
  auto prepared = prep::Prepare({}, plan);
  if (!prepared.ok()) return prepared.error().Prefixed(input);
  auto job = prepared->Slice({}, nullptr);
  if (!job.ok()) return job.error().Prefixed(input);
  note("done");
  return SlicedModel{std::move(*prepared), std::move(*job), best->M, offPlate};
}

std::vector<std::string> PrintFaults(const std::string& path, const prep::Prepared& plate) {
  std::vector<std::string> out;
  if (!plate.Stats) return out;
  const analysis::Stats& stats = *plate.Stats;
  // Layer 0 has no islands by definition (the plate holds it), so a print
  // that puts nothing there is told apart.
  if (stats.AreaMM2.empty() || stats.AreaMM2[0] < advice::MinIslandMM2) {
    out.push_back(path +
                  ": nothing stands on the plate in the first layer: the print will not hold "
                  "to the plate; lay the model on the plate or add supports");
  }
  std::string islands = IslandWarning(path, stats, plate.Settings.LayerHeight);
  if (islands.empty()) return out;
  out.push_back(std::move(islands));
  // Which islands, and why: the first few.
  constexpr size_t kShown = 5;
  const std::vector<prep::IslandLeft> left = plate.IslandsLeft(advice::MinIslandMM2);
  for (size_t i = 0; i < left.size() && i < kShown; ++i) {
    const prep::IslandLeft& l = left[i];
    out.push_back(core::Sprintf(
        "%s: island at layer %lld (%.2f mm), x %.1f y %.1f mm, %.2f mm²: %s", path.c_str(),
        static_cast<long long>(l.Layer), static_cast<double>(l.At.Z), static_cast<double>(l.At.X),
        static_cast<double>(l.At.Y), l.AreaMM2, l.Why.c_str()));
  }
  if (left.size() > kShown) {
    out.push_back(core::Sprintf("%s: and %zu more island%s", path.c_str(), left.size() - kShown,
                                left.size() - kShown == 1 ? "" : "s"));
  }
  return out;
}

double LayerCountFor(double heightMM, double layerHeightMM) {
  if (!(layerHeightMM > 0) || !(heightMM > 0)) return 0;
  return std::ceil(heightMM / layerHeightMM - 0.000001);
}

core::Result<SliceRun> SliceFiles(const SliceRequest& req, std::ostream& stdout_) {
  nullBuf none;
  std::ostream dropped(&none);
  return SliceFiles(req, stdout_, dropped);
}

core::Result<SliceRun> SliceFiles(const SliceRequest& req, std::ostream& stdout_,
                                  std::ostream& stderr_) {
  orient::Weights weights = weightsFor(req.Preset);
  auto store = OpenResinStore(true, nullptr);
  if (!store.ok()) return store.error();
  resin::ProfilePtr profile = store->Find(req.Resin);
  if (!profile) {
    return core::Error(core::Sprintf("no resin profile named %s", core::Quote(req.Resin).c_str()));
  }
  CORE_TRY(CheckSliceValues(req));
  const double layerHeight = layerHeightFor(req, *profile);
  if (std::string problem =
          layerHeightProblem(layerHeight, core::Sprintf("the layer height %s mm of %s",
                                                        core::FormatG(layerHeight).c_str(),
                                                        core::Quote(profile->Name).c_str()));
      !problem.empty()) {
    return core::Error(problem + "; give -layer-height");
  }
  // The window refuses the same settings before its save run slices.
  if (core::Status printable = prep::CheckPrintable(prep::SettingsFor(profile.get(), layerHeight));
      !printable.ok()) {
    return printable.error().Prefixed(core::Sprintf(
        "%s at %s mm", core::Quote(profile->Name).c_str(), core::FormatG(layerHeight).c_str()));
  }
  OutputRule rule;
  rule.Flag = "-slice";
  rule.Suffix = ".pm7";
  rule.Extensions = {".pm7"};
  auto plan = PlanOutputs(req.Out, req.Inputs, rule);
  if (!plan.ok()) return plan.error();
  support::Options supportOpt = SupportOptionsFor(req);
  SliceRun run;
  for (const Planned& target : *plan) {
    auto failing = sliceOne(req, target, *profile, weights, supportOpt, stdout_, stderr_);
    if (!failing.ok()) return failing.error();
    ++run.Written;
    if (*failing) ++run.Failing;
  }
  return run;
}

}  // namespace cli
