// -slice: orient, prepare, slice and write each model as a .pm7.
#include <chrono>

#include "advice/advice.h"
#include "batch.h"
#include "cli.h"
#include "core/text.h"
#include "prep/prep.h"
#include "prep/settings.h"
#include "support/support.h"

namespace cli {

namespace {

orient::Weights weightsFor(const std::string& preset) {
  const orient::WeightPreset* p = orient::FindPreset(preset);
  return p != nullptr ? p->W : orient::WeightPresets[0].W;
}

support::Options supportOptionsFor(const SliceRequest& req) {
  support::Options opt = support::DefaultSupport();
  opt.LiftMM = static_cast<float>(req.LiftMM);
  std::string density = core::ToLowerASCII(req.Density);
  for (const auto& d : support::Densities) {
    if (core::ToLowerASCII(d.Name) == density) opt.Spacing = d.SpacingMM;
  }
  return opt;
}

double layerHeightFor(const SliceRequest& req, const resin::Profile& profile) {
  if (req.LayerHeightMM > 0) return req.LayerHeightMM;
  if (!profile.Presets.empty()) return profile.Presets.front().LayerHeight;
  return 0.05;
}

// The pieces of the printed line after the layer count, volume and time.
std::string supportAndHollowText(const prep::Prepared& p) {
  std::string out;
  if (p.Sup) {
    out += core::Sprintf(", supports %d light / %d medium / %d heavy (%d skipped)",
                         p.Sup->Counts[0], p.Sup->Counts[1], p.Sup->Counts[2], p.Sup->Dropped);
  }
  if (p.Hol) {
    out += core::Sprintf(", %zu cavities (%.1f ml saved) with %zu holes", p.Hol->Cavities.size(),
                         p.Hol->SavedML, p.Hol->Holes.size());
  }
  return out;
}

core::Status sliceOne(const SliceRequest& req, const std::string& input,
                      const resin::Profile& profile, const orient::Weights& weights,
                      const support::Options& supportOpt, std::ostream& stdout_) {
  auto start = std::chrono::steady_clock::now();
  auto m = mesh::Load(input);
  if (!m.ok()) return m.error();
  auto best = BestOrientation(*m, weights, req.LiftMM);
  if (!best.ok()) return best.error();
  double layerHeight = layerHeightFor(req, profile);

  prep::Plan plan;
  plan.Printer = prep::Printers().front();
  plan.Model = m->Transformed(best->Rot(), 0, 0, 0);
  plan.Supports = !req.NoSupports;
  plan.Support = supportOpt;
  plan.Hollow = req.HollowMM > 0;
  plan.HollowOpt = hollow::DefaultHollow();
  plan.HollowOpt.WallMM = static_cast<float>(req.HollowMM);
  plan.Settings = prep::SettingsFor(&profile, layerHeight);
  plan.Resin = prep::ResinFor(&profile);
  plan.Software = "Quillomer";
  plan.Version = kVersion;

  auto prepared = prep::Prepare({}, plan);
  if (!prepared.ok()) return prepared.error().Prefixed(input);
  auto job = prepared->Slice({}, nullptr);
  if (!job.ok()) return job.error().Prefixed(input);
  std::string path = OutputPath(req.Out, input, req.Inputs.size(), ".pm7");
  CORE_TRY(prep::WriteFile(path, *job));

  double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  auto printTime = std::chrono::duration_cast<advice::Duration>(
      std::chrono::duration<double>(job->PrintTime));
  stdout_ << core::Sprintf("%s: %zu layers, %.1f ml, %s print", path.c_str(), job->Layers.size(),
                           job->VolumeML, advice::FmtDuration(printTime).c_str())
          << supportAndHollowText(*prepared) << core::Sprintf(" [%.1fs]\n", seconds);
  return core::Ok();
}

}  // namespace

core::Status SliceFiles(const SliceRequest& req, std::ostream& stdout_) {
  orient::Weights weights = weightsFor(req.Preset);
  std::optional<resin::Store> store = OpenResinStore(true);
  resin::ProfilePtr profile;
  if (store) profile = store->Find(req.Resin);
  if (!profile) {
    return core::Error(core::Sprintf("no resin profile named %s", core::Quote(req.Resin).c_str()));
  }
  support::Options supportOpt = supportOptionsFor(req);
  for (const std::string& input : req.Inputs) {
    CORE_TRY(sliceOne(req, input, *profile, weights, supportOpt, stdout_));
  }
  return core::Ok();
}

}  // namespace cli
