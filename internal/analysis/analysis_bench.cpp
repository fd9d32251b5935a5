// Layer analysis speed on the generated full-size print of bench_stack.h,
// kept in memory: layers per second with 1, 2, 4, 8 and all workers, and the
// peak resident memory of the process. Then the memory the analysis itself
// takes (peak over what the process held before) on the checkerboard print,
// read from a .pm7: 20 layers of 2000 x 2000 pixels whose every unlit pixel
// is a suction cup through all layers, the most holes a layer can have.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/bench_stack.h"
#include "core/testdir.h"
#include "format/pm7/pm7.h"
#include "format/pm7/testdata.h"
#include "slice/slice.h"

namespace {

using benchstack::H;
using benchstack::L;
using benchstack::W;

// Built on the first call and kept until the process ends, so every benchmark that uses it works
// on the same stack. The lazy start matters: BM_AnalyzeCheckerboard is registered first and does
// not call this, so it measures its memory before these layers exist.
const slice::File& benchFile() {
  static const std::unique_ptr<slice::File> file = [] {
    auto f = std::make_unique<slice::File>();
    f->Printer = {"bench", W, H, benchstack::PitchUM, benchstack::PitchUM, 200};
    std::vector<std::string> layers = benchstack::encodeAll();
    size_t bytes = 0;
    for (int i = 0; i < L; ++i) {
      f->Layers.push_back({i, i * benchstack::LayerMM, benchstack::LayerMM, 2, 6, 2});
      bytes += layers[i].size();
    }
    std::printf("generated %d layers, %.1f MiB encoded\n", L,
                static_cast<double>(bytes) / (1 << 20));
    // The codec takes the encoded layers over by move. That is why their sizes are summed in the
    // loop above: afterwards the vector has nothing left to measure.
    f->Codec = std::make_unique<slice::MemCodec>(std::move(layers));
    // One analysis outside the timed loops, just to print what the print contains. If it fails
    // nothing is printed and the file is still returned, so the error surfaces in the benchmark
    // itself.
    auto s = analysis::Analyze({}, *f);
    if (s.ok()) {
      int traps = 0, cups = 0;
      for (const auto& c : s->Cavities)
        (c.Kind == analysis::CavityKind::ResinTrap ? traps : cups)++;
      std::printf("islands %zu, resin traps %d, suction cups %d, volume %.1f ml\n",
                  s->Islands.size(), traps, cups, s->VolumeML);
    }
    return f;
  }();
  return *file;
}

void BM_AnalyzeCheckerboard(benchmark::State& state) {
  core::TestDir dir("quillomer-analysis-bench");
  const auto path = dir / "checker.pm7";
  auto saved = pm7::testdata::Save(path, pm7::testdata::CheckerPrint());
  if (!saved.ok()) {
    state.SkipWithError(saved.error().Message().c_str());
    return;
  }
  const int workers = static_cast<int>(state.range(0));
  double before = 0, peak = 0;
  for (auto _ : state) {
    // Resetting after the print was saved keeps the cost of making it out of the result. The
    // reading right after the reset is the baseline, and since pm7::Open comes later, the
    // difference also covers the opened file.
    benchstack::resetPeak();
    before = benchstack::peakSinceResetMiB();
    auto f = pm7::Open(path);
    if (!f.ok()) {
      state.SkipWithError(f.error().Message().c_str());
      break;
    }
    auto s = analysis::Analyze({}, *f, nullptr, analysis::Options{workers});
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
    peak = benchstack::peakSinceResetMiB();
    benchmark::DoNotOptimize(s);
  }
  state.counters["analysis_MiB"] = peak - before;
  // 20 is the layer count of the checkerboard print. A rate counter is divided by the elapsed
  // time, so one iteration of 0.5 s shows as 40 layers/s.
  state.counters["layers/s"] = benchmark::Counter(20.0 * static_cast<double>(state.iterations()),
                                                  benchmark::Counter::kIsRate);
  // The argument 0 stands for all workers; the counter shows the number that resolves to, so the
  // rows can be compared.
  state.counters["workers"] = workers > 0 ? workers : core::Workers();
}
// First, while the process holds nothing else.
BENCHMARK(BM_AnalyzeCheckerboard)
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

void BM_Analyze(benchmark::State& state) {
  const slice::File& f = benchFile();
  const int workers = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto s = analysis::Analyze({}, f, nullptr, analysis::Options{workers});
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
    benchmark::DoNotOptimize(s);
  }
  state.counters["layers/s"] =
      benchmark::Counter(static_cast<double>(L) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = benchstack::peakMiB();
  state.counters["workers"] = workers > 0 ? workers : core::Workers();
}
// Real time is needed because the work runs on several threads: the CPU time of the calling thread
// would make the parallel rows look too fast, and the layers/s rate is taken from the same clock.
BENCHMARK(BM_Analyze)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->MinTime(1.0);

void BM_BuildVolume(benchmark::State& state) {
  const slice::File& f = benchFile();
  // The whole printer grid and not the box of the lit pixels; the upper bounds are exclusive.
  analysis::Box box{0, 0, W, H, false};
  for (auto _ : state) {
    auto v = analysis::BuildVolume({}, f, box, analysis::ViewCells);
    if (!v.ok()) state.SkipWithError(v.error().Message().c_str());
    benchmark::DoNotOptimize(v);
  }
  state.counters["layers/s"] =
      benchmark::Counter(static_cast<double>(L) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = benchstack::peakMiB();
}
BENCHMARK(BM_BuildVolume)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(1.0);

}  // namespace

BENCHMARK_MAIN();
