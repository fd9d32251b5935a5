/*
 * Drives an opened print file through layer reading, then analysis, advice and report rendering,
 * and discards the results. Reading comes first because analyse may cut the layer table to its
 * first 16 entries. Each costlier stage has a lower pixel limit, so a large grid is still read and
 * summed but not walked, decoded or analysed. The file is closed after both stages, also when the
 * analysis was skipped or failed.
 */
#include "exercise.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <vector>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "report/report.h"
#include "resin/resin.h"

namespace fuzz {

namespace {

constexpr int64_t kReadLayers = 64;                    // layers read, summed and walked
constexpr int64_t kWalkPixels = int64_t(1) << 22;      // largest grid whose runs are walked
constexpr int64_t kDecodePixels = int64_t(1) << 20;    // largest grid decoded into pixels
constexpr int64_t kAnalysisLayers = 16;                // layers analysed
constexpr int64_t kAnalysisPixels = int64_t(1) << 16;  // largest grid analysed
constexpr int kVolumeCells = 16;                       // cells along the 3D view's longest edge

void readLayers(const slice::File& f) {
  const int64_t pixels = f.PixelCount();
  const int64_t layers = std::min(f.LayerCount(), kReadLayers);
  // An empty buffer doubles as the sign that the grid is too large to decode; 1024 x 1024 pixels
  // is the largest that still fits.
  std::vector<uint8_t> dst(pixels <= kDecodePixels ? static_cast<size_t>(pixels) : 0);
  int64_t spans = 0;
  for (int64_t i = 0; i < layers; ++i) {
    auto enc = f.Codec->ReadLayer(i);
    // A layer that cannot be read is skipped, and the loop goes on with the next one.
    if (!enc.ok()) continue;
    (void)f.Codec->LitSum(*enc, pixels);
    (void)f.LayerArea(i);
    if (pixels <= kWalkPixels) {
      (void)f.Codec->ForEachRun(*enc, f.Printer.ResX, f.Printer.ResY,
                                [&](int64_t, int64_t, int64_t) { ++spans; });
    }
    if (!dst.empty()) (void)f.DecodeLayer(i, dst);
  }
  (void)f.Codec->ReadLayer(f.LayerCount());
  (void)f.Settings();
  (void)f.HeightMM();
}

const std::vector<resin::ProfilePtr>& catalog() {
  // Built on first use and kept for the whole process; an error leaves the list empty, which gives
  // adviseAndReport a null second profile.
  static const std::vector<resin::ProfilePtr> all = [] {
    auto c = resin::Catalog();
    return c.ok() ? *c : std::vector<resin::ProfilePtr>{};
  }();
  return all;
}

// Advice and report, with the statistics when the analysis gave them.
void adviseAndReport(const slice::File& f, const analysis::Stats* stats) {
  const resin::Profile own = resin::FromFile(f);
  const auto& all = catalog();
  const resin::Profile* first = all.empty() ? nullptr : all.front().get();
  // The second pass points at an entry of the catalog itself, because Build marks the selected
  // resin by comparing pointers; the file's own profile matches none.
  for (const resin::Profile* chosen : {&own, first}) {
    advice::Advice adv = advice::Build(f, stats, chosen, all);
    report::Input in;
    in.File = &f;
    in.Stats = stats;
    in.Advice = &adv;
    in.Resin = chosen;
    // A fixed version and a fixed time, 438000 hours after the clock's epoch, keep the report
    // independent of when it runs.
    in.Version = "v0.0.0";
    in.Now = std::chrono::system_clock::time_point(std::chrono::hours(24 * 365 * 50));
    (void)report::Render(in);
  }
}

void analyse(slice::File& f) {
  if (f.PixelCount() > kAnalysisPixels) return;
  // Must precede the analysis: last and the statistics below refer to the shortened table.
  if (f.LayerCount() > kAnalysisLayers) f.Layers.resize(kAnalysisLayers);
  analysis::Options one;
  one.Workers = 1;
  auto stats = analysis::Analyze({}, f, nullptr, one);
  // A failed analysis still exercises advice and report, on their path without statistics.
  if (!stats.ok()) {
    adviseAndReport(f, nullptr);
    return;
  }
  const int64_t last = f.LayerCount() - 1;
  (void)analysis::IslandsAt(f, last);
  (void)analysis::HolesAt(f, last, &*stats);
  if (stats->MaxLayer != last) (void)analysis::HolesAt(f, stats->MaxLayer, &*stats);
  (void)analysis::BuildVolume({}, f, stats->Box, kVolumeCells, nullptr, one);
  adviseAndReport(f, &*stats);
}

}  // namespace

void Exercise(slice::File& file) {
  readLayers(file);
  analyse(file);
  (void)file.Close();
}

}  // namespace fuzz
