// Layer analysis speed on the generated full-size print of bench_stack.h read
// from a .pm7 file on disk: the layers are inflated from the archive by the
// file's codec as the workers ask for them. Layers per second with 1, 8 and
// all workers, and the peak resident memory of the process.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "analysis/bench_stack.h"
#include "core/file.h"
#include "format/pm7/pm7.h"
#include "slice/slice.h"

namespace {

using benchstack::L;

// The one place that names the file: writeBenchFile creates it and main removes it, so both have
// to get the same path.
std::filesystem::path benchPath() {
  return std::filesystem::temp_directory_path() / "quillomer-analysis-bench.pm7";
}

// Builds the job in memory, then writes it out. An error is only printed, and the path is returned
// either way; the caller has to check the result of pm7::Open.
std::filesystem::path writeBenchFile() {
  pm7::Job job;
  job.Printer = "Anycubic Photon Mono M7 Pro";
  job.Software = "Quillomer";
  job.Version = "v0.9.4";
  job.Settings.LayerHeight = benchstack::LayerMM;
  job.Settings.Exposure = 2;
  job.Settings.BottomExposure = 25;
  job.Settings.BottomLayers = 4;
  job.Settings.LiftHeight = 6;
  job.Settings.LiftSpeed = 2;
  job.Settings.BottomLiftHeight = 6;
  job.Settings.BottomLiftSpeed = 1;
  job.Settings.RetractSpeed = 4;
  std::vector<std::string> layers = benchstack::encodeAll();
  for (int i = 0; i < L; ++i) {
    pm7::Layer l;
    // Moved, not copied, so the encoded layers are not held twice while the job is built.
    l.Image = std::move(layers[static_cast<size_t>(i)]);
    l.Z = i * benchstack::LayerMM;
    l.Thickness = benchstack::LayerMM;
    // The per-layer exposure repeats the job settings: the first 4 layers get the bottom exposure
    // of 25, the rest 2. Change BottomLayers and this limit together.
    l.Exposure = i < 4 ? 25 : 2;
    l.LiftHeight = 6;
    l.LiftSpeed = 2;
    job.Layers.push_back(std::move(l));
  }
  auto path = benchPath();
  core::AtomicFile out;
  // Each step runs only if the one before succeeded, so Commit is reached only after a complete
  // Write.
  core::Status st = out.Open(path, ".part");
  if (st.ok()) st = pm7::Write(zip::FileSink(out), job);
  if (st.ok()) st = out.Commit();
  if (!st.ok())
    std::fprintf(stderr, "writing %s: %s\n", path.c_str(), st.error().Message().c_str());
  return path;
}

// The opened file, or none when it could not be written or read.
const slice::File* benchFile() {
  // Written and opened once, on first use. The return type is spelled out because one path returns
  // nullptr and the other a unique_ptr, which a lambda cannot deduce. A failure is remembered as
  // well: later calls get the null pointer without another attempt.
  static const std::unique_ptr<slice::File> file = []() -> std::unique_ptr<slice::File> {
    auto path = writeBenchFile();
    auto f = pm7::Open(path);
    if (!f.ok()) {
      std::fprintf(stderr, "opening %s: %s\n", path.c_str(), f.error().Message().c_str());
      return nullptr;
    }
    std::printf("%s: %zu layers, %lld x %lld pixels, %.1f MiB on disk\n", path.c_str(),
                f->Layers.size(), static_cast<long long>(f->Printer.ResX),
                static_cast<long long>(f->Printer.ResY),
                static_cast<double>(std::filesystem::file_size(path)) / (1 << 20));
    return std::make_unique<slice::File>(std::move(*f));
  }();
  return file.get();
}

void BM_AnalyzePm7(benchmark::State& state) {
  const slice::File* f = benchFile();
  // Checked before the loop starts, since the rate below reads the layer count through this
  // pointer.
  if (f == nullptr) {
    state.SkipWithError("no bench file");
    return;
  }
  const int workers = static_cast<int>(state.range(0));
  for (auto _ : state) {
    auto s = analysis::Analyze({}, *f, nullptr, analysis::Options{workers});
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
    benchmark::DoNotOptimize(s);
  }
  state.counters["layers/s"] = benchmark::Counter(
      static_cast<double>(f->Layers.size()) * static_cast<double>(state.iterations()),
      benchmark::Counter::kIsRate);
  state.counters["peak_MiB"] = benchstack::peakMiB();
  state.counters["workers"] = workers > 0 ? workers : core::Workers();
}
BENCHMARK(BM_AnalyzePm7)->Arg(1)->Arg(8)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

// Written out instead of using BENCHMARK_MAIN because the file on disk has to be removed once the
// benchmarks have run. With an error_code, remove does not throw, and a file that was never
// written, as when a filter selects no benchmark, is no error.
int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  std::error_code ec;
  std::filesystem::remove(benchPath(), ec);
  return 0;
}
