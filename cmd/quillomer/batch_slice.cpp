// -slice: orient, prepare, slice and write each model as a .pm7.
#include <chrono>
#include <functional>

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
  auto sliced = SliceModel(req, input, *m, profile, weights, supportOpt, {});
  if (!sliced.ok()) return sliced.error();
  std::string path = OutputPath(req.Out, input, req.Inputs.size(), ".pm7");
  CORE_TRY(prep::WriteFile(path, sliced->Job));

  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const pm7::Job& job = sliced->Job;
  auto printTime =
      std::chrono::duration_cast<advice::Duration>(std::chrono::duration<double>(job.PrintTime));
  stdout_ << core::Sprintf("%s: %zu layers, %.1f ml, %s print", path.c_str(), job.Layers.size(),
                           job.VolumeML, advice::FmtDuration(printTime).c_str())
          << supportAndHollowText(sliced->Prepared) << core::Sprintf(" [%.1fs]\n", seconds);
  return core::Ok();
}

}  // namespace

core::Result<SlicedModel> SliceModel(const SliceRequest& req, const std::string& input,
                                     const mesh::Mesh& m, const resin::Profile& profile,
                                     const orient::Weights& weights,
                                     const support::Options& supportOpt,
                                     const std::function<void(const char*)>& mark) {
  auto note = [&](const char* what) {
    if (mark) mark(what);
  };
  auto best = BestOrientation(m, weights, req.LiftMM, mark);
  if (!best.ok()) return best.error();
  double layerHeight = layerHeightFor(req, profile);

  prep::Plan plan;
  plan.Printer = prep::Printers().front();
  plan.Model = m.Transformed(best->Rot(), 0, 0, 0);
  plan.Supports = !req.NoSupports;
  plan.Support = supportOpt;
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
  return SlicedModel{std::move(*prepared), std::move(*job)};
}

core::Status SliceFiles(const SliceRequest& req, std::ostream& stdout_) {
  orient::Weights weights = weightsFor(req.Preset);
  std::optional<resin::Store> store = OpenResinStore(true);
  resin::ProfilePtr profile;
  if (store) profile = store->Find(req.Resin);
  if (!profile) {
    return core::Error(core::Sprintf("no resin profile named %s", core::Quote(req.Resin).c_str()));
  }
  support::Options supportOpt = SupportOptionsFor(req);
  for (const std::string& input : req.Inputs) {
    CORE_TRY(sliceOne(req, input, *profile, weights, supportOpt, stdout_));
  }
  return core::Ok();
}

}  // namespace cli
