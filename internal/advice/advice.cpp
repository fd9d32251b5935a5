#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>

#include "advice/internal.h"
#include "core/text.h"

namespace advice {

namespace {

using resin::Severity;

constexpr double kNanosPerMinute = 60e9;

// Whether a profile's presets were made for the file's printer; a profile
// for one printer says nothing of a file that does not name its own.
bool presetsApply(const resin::Profile& p, const slice::File& file) {
  if (p.Presets.empty()) return false;
  if (p.Printer.empty()) return true;
  return !file.Printer.Name.empty() && resin::SameMachine(p.Printer, file.Printer.Name);
}

// The file's print time from its own layer table: exposure, a 0.5 s rest and
// the lift of every layer, each stage up and down at its lift speed.
double estimateSeconds(const slice::File& file) {
  double sum = 0;
  for (const slice::Layer& l : file.Layers) {
    sum += l.ExposureTime + 0.5;
    if (l.LiftSpeed > 0) sum += 2 * l.LiftHeight / l.LiftSpeed;
    if (l.Lift2Speed > 0) sum += 2 * l.Lift2Height / l.Lift2Speed;
  }
  return sum;
}

// The time of a plan: seconds rounded to whole minutes, never below zero, so
// that the differences of plan times always fit a duration.
Duration planTime(double seconds) { return RoundToMinutes(seconds > 0 ? seconds : 0); }

// The slicer's print time and ours disagree too much for ours to be scaled
// to it: two times of the file as sliced are then shown, and this says which
// figure each place uses (the slicer's is always labelled as such).
void timeNote(Advice& a, Duration stated) {
  const std::string ours = FmtDuration(a.Plans[0].Time);
  a.Items.push_back(
      {Severity::Info, "Print time",
       core::Sprintf("The slicer states %s, the layers' own settings give %s: the print-time "
                     "plans and resin times use %s, and %s is shown only as the slicer's.",
                     FmtDuration(stated).c_str(), ours.c_str(), ours.c_str(),
                     FmtDuration(stated).c_str()),
       -1});
}

// A tip when the fastest preset plan saves more than a tenth of the time.
void planItems(Advice& a) {
  if (a.Plans.size() < 2) return;
  const Plan* best = &a.Plans[1];
  for (size_t i = 2; i < a.Plans.size(); ++i) {
    if (a.Plans[i].Time < best->Time) best = &a.Plans[i];
  }
  if (best->Time <= Duration::zero()) return;
  const Plan& asSliced = a.Plans[0];
  // A positive plan never saves a tenth of an as-sliced time that is not
  // positive (a layer table of negative exposures); leaving those out first
  // also keeps the difference below from overflowing.
  if (asSliced.Time <= Duration::zero()) return;
  if (asSliced.Time - best->Time <= asSliced.Time / 10) return;
  a.Items.push_back(
      {Severity::Tip, "Print time",
       core::Sprintf("With the %s print time drops from %s to %s (%s).", best->Name.c_str(),
                     FmtDuration(asSliced.Time).c_str(), FmtDuration(best->Time).c_str(),
                     core::Counted(best->Layers, "layer", "layers").c_str()),
       -1});
}

ResinOption optionFor(const resin::ProfilePtr& p, const slice::File& file,
                      const analysis::Stats& stats, const slice::Settings& set, double factor) {
  ResinOption o;
  o.Profile = p;
  if (p->Density > 0) o.WeightG = p->Density * stats.VolumeML;
  o.Cost = p->CostPerML() * stats.VolumeML;
  if (presetsApply(*p, file)) {
    const resin::Preset* pr = p->PresetFor(set.LayerHeight);
    double h = set.LayerHeight;
    if (pr->LayerHeight > 0 && h > 0) {
      double ratio = pr->LayerHeight / h;
      if (ratio > 0.8 && ratio < 1.25) {
        o.Time = planTime(TimeWithPreset(file, *pr).Seconds * factor);
      }
    }
  }
  return o;
}

// NaN costs sort last so that the order stays a strict weak one.
double costKey(double c) { return std::isnan(c) ? std::numeric_limits<double>::infinity() : c; }

}  // namespace

Duration RoundToMinutes(double seconds) {
  const double maxMinutes =
      static_cast<double>(std::numeric_limits<int64_t>::max()) / kNanosPerMinute;
  auto limit = static_cast<int64_t>(maxMinutes) - 1;
  int64_t minutes = core::RoundClamp(seconds / 60, -limit, limit);
  if (std::isnan(seconds)) minutes = 0;
  return std::chrono::minutes(minutes);
}

PresetTime TimeWithPreset(const slice::File& file, const resin::Preset& p) {
  // A preset without a positive layer height would need endless layers.
  if (!(p.LayerHeight > 0)) return {};
  PresetTime t;
  t.Layers = std::max<int64_t>(0, core::TruncToInt64(file.HeightMM() / p.LayerHeight + 0.5));
  double upper = std::max(p.BottomLayers.Min, p.BottomLayers.Max);
  int64_t bottom = std::clamp<int64_t>(core::TruncToInt64(upper), 0, t.Layers);
  double lift = p.LiftSpeed > 0 ? 2 * p.LiftHeight / p.LiftSpeed : 0;
  double bottomTime = lift + (p.BottomExposure != 0 ? p.BottomExposure : p.Exposure) + p.OffTime;
  t.Seconds = static_cast<double>(bottom) * bottomTime +
              static_cast<double>(t.Layers - bottom) * p.LayerTime();
  return t;
}

std::string CannotPrint(const slice::File& file, const analysis::Stats* stats) {
  if (file.Layers.empty()) return "it has no layers";
  if (!(file.HeightMM() > 0)) return "its layers have no thickness, so it is 0 mm tall";
  if (stats != nullptr && !(stats->VolumeML > 0)) {
    return "none of its layers has anything lit, so its volume is 0 ml";
  }
  return "";
}

Advice Build(const slice::File& file, const analysis::Stats* stats, const resin::Profile* chosen,
             const std::vector<resin::ProfilePtr>& all, double minIslandMM2, double minCavityMM3) {
  Advice a;
  a.CannotPrint = CannotPrint(file, stats);
  if (!a.CannotPrint.empty()) {
    a.Items.push_back({Severity::Warn, "Cannot print",
                       "This file cannot be printed: " + a.CannotPrint + ".", -1});
  }
  slice::Settings set = file.Settings();
  if (stats != nullptr) {
    for (const analysis::Island& is : stats->Islands) {
      if (is.AreaMM2 >= minIslandMM2) a.Islands.push_back(is);
    }
    for (const analysis::Cavity& c : stats->Cavities) {
      if (!(c.VolumeMM3 >= minCavityMM3)) continue;
      (c.Kind != analysis::CavityKind::ResinTrap ? a.Cups : a.Traps).push_back(c);
    }
    modelItems(a, file, *stats, set);
  }
  if (chosen != nullptr) {
    for (resin::Finding& f : resin::Check(*chosen, set, file.Printer.Name)) {
      a.Items.push_back({f.Severity, std::move(f.Setting), std::move(f.Message), -1});
    }
  }

  double estimate = estimateSeconds(file);
  double stated = std::chrono::duration<double>(file.Summary.PrintTime).count();
  bool disagree = false;
  if (stated > 0 && estimate > 0) {
    a.TimeFactor = stated / estimate;
    disagree = a.TimeFactor < kMinTimeFactor || a.TimeFactor > kMaxTimeFactor;
    if (disagree) a.TimeFactor = 1;
  }
  a.Plans.push_back({"As sliced", set.LayerHeight, file.LayerCount(),
                     planTime(estimate * a.TimeFactor), std::nullopt});
  if (disagree) timeNote(a, file.Summary.PrintTime);

  // A file that cannot be printed has no print time to compare.
  if (chosen != nullptr && presetsApply(*chosen, file) && a.CannotPrint.empty()) {
    for (const resin::Preset& pr : chosen->Presets) {
      if (!(pr.LayerHeight > 0)) continue;
      PresetTime t = TimeWithPreset(file, pr);
      a.Plans.push_back({core::Sprintf("%s %.2f mm preset", chosen->Name.c_str(), pr.LayerHeight),
                         pr.LayerHeight, t.Layers, planTime(t.Seconds * a.TimeFactor), pr});
    }
    planItems(a);
  }

  if (stats != nullptr) {
    for (const resin::ProfilePtr& p : all) {
      if (p == nullptr) continue;
      ResinOption o = optionFor(p, file, *stats, set, a.TimeFactor);
      o.Selected = p.get() == chosen;
      if (o.Cost > 0 || o.Selected) a.Options.push_back(std::move(o));
    }
    std::stable_sort(a.Options.begin(), a.Options.end(),
                     [](const ResinOption& x, const ResinOption& y) {
                       return costKey(x.Cost) < costKey(y.Cost);
                     });
  }

  std::stable_sort(a.Items.begin(), a.Items.end(), [](const Item& x, const Item& y) {
    return static_cast<int>(x.Severity) > static_cast<int>(y.Severity);
  });
  return a;
}

}  // namespace advice
