// Print advice: turns the analysis of a print file and the chosen resin
// profile into the items of the issue list (problems and suggestions, each
// tied to a layer where that makes sense), print-time plans for the resin's
// presets and a cost, weight and time comparison of all resins for this
// print. Shown by the viewer and written into the HTML report.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "resin/check.h"
#include "resin/resin.h"
#include "slice/slice.h"

namespace advice {

using Duration = std::chrono::nanoseconds;

// The smallest island and cavity that reports count.
inline constexpr double MinIslandMM2 = 0.01;
inline constexpr double MinCavityMM3 = 2;

// The band within which the slicer's stated print time and our estimate are
// taken to differ only in what each counts, so that ours is scaled to it.
// Outside it the times are shown as they are, with an item saying so.
inline constexpr double kMinTimeFactor = 0.7;
inline constexpr double kMaxTimeFactor = 1.6;

struct Item {
  resin::Severity Severity = resin::Severity::Info;
  std::string Topic;    // "Islands", "Resin traps", "Peel force", "Print time", a setting, ...
  std::string Message;  // plain text; may contain a percent sign
  int64_t Layer = -1;   // the layer to show; -1 when none
};

struct Plan {
  std::string Name;
  double LayerHeight = 0;  // mm
  int64_t Layers = 0;
  Duration Time{0};  // whole minutes
  // A copy of the preset the plan uses; none for the file as sliced.
  std::optional<resin::Preset> Preset;
};

struct ResinOption {
  resin::ProfilePtr Profile;
  double WeightG = 0;  // grams of resin for this print
  double Cost = 0;     // in the profile's currency
  Duration Time{0};    // with the profile's preset; zero when no preset fits
  bool Selected = false;
};

struct Advice {
  std::vector<Item> Items;                // warn, then tip, then info, each in the order made
  std::vector<Plan> Plans;                // the first is the file as sliced
  std::vector<ResinOption> Options;       // by cost, ascending
  std::vector<analysis::Island> Islands;  // islands of at least the minimum area
  std::vector<analysis::Cavity> Traps;    // cavities of at least the minimum volume
  std::vector<analysis::Cavity> Cups;
  std::string CannotPrint;  // why the file cannot be printed; empty when it can
  double TimeFactor = 1;    // the file's stated print time / this estimate, or 1
                            // (also when they disagree beyond the band)
};

// Why a file cannot be printed, as the end of "This file cannot be printed:
// ...": it has no layers, its layers have no thickness, or (once analysed)
// none of them has anything lit. Empty for a file that can be printed.
std::string CannotPrint(const slice::File& file, const analysis::Stats* stats);

// Builds the advice; stats and chosen may be null. A file that cannot be
// printed gets a warning saying why, first of all. chosen is compared by
// identity with the entries of all. Never fails.
Advice Build(const slice::File& file, const analysis::Stats* stats, const resin::Profile* chosen,
             const std::vector<resin::ProfilePtr>& all, double minIslandMM2 = MinIslandMM2,
             double minCavityMM3 = MinCavityMM3);

// The texts of figures shown in the window and written into the report, one
// formatter each so that they read the same everywhere (money:
// core::FormatMoney).

// Durations: rounded to the nearest minute (halves up), "2h 05m" or "45m";
// "–" for a zero or negative duration.
std::string FmtDuration(Duration d);

// "1.23 ml"; "< 0.01 ml" for an amount above zero that would show as 0.00.
std::string FmtVolumeML(double ml);

// "12 mm²" from 1 mm² up, "0.16 mm²" below it; "< 0.01 mm²" for an area above
// zero that would show as 0.00.
std::string FmtAreaMM2(double mm2);

// "12.3 g"; "< 0.1 g" for a weight above zero that would show as 0.0.
std::string FmtWeightG(double g);

// "2.0 mm @ 1.0 mm/s", followed by " + 6.0 mm @ 1.0 mm/s" of a second stage
// whose height and speed are both above zero.
std::string FmtLift(double heightMM, double speedMMs, double height2MM, double speed2MMs);

// The bottom layers: "25.0 s × 4 layers"; "none, every layer 2.50 s" for a
// file whose layers share one exposure; "–" for a file without layers.
std::string FmtBottom(const slice::Settings& s);

// The layer count and seconds of printing the file's height with a preset;
// zero for a preset without a positive layer height.
struct PresetTime {
  int64_t Layers = 0;
  double Seconds = 0;
};
PresetTime TimeWithPreset(const slice::File& file, const resin::Preset& p);

// Seconds rounded to whole minutes (halves away from zero), clamped to what a
// duration can hold; NaN gives zero.
Duration RoundToMinutes(double seconds);

}  // namespace advice
