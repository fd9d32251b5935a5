// Writing and reopening a 500-layer .pm7 of the full 13312 x 5120 plate, with
// one worker and with one per core.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "core/parallel.h"
#include "format/pm7/pm7.h"
#include "format/pm7/testdata.h"

namespace {

constexpr int64_t kLayers = 500;

// Built on the first call and then shared. Both benchmarks call it before their timed loops, so
// making the 500 layers is not counted in the results.
const pm7::Job& job() {
  static const pm7::Job j = pm7::testdata::MakeJob(pm7::testdata::Plate{}, kLayers);
  return j;
}

std::filesystem::path benchPath() {
  return std::filesystem::temp_directory_path() / "quillomer_pm7_bench.pm7";
}

// Removes the written file when the benchmark ends.
struct Cleanup {
  // The error_code overload does not throw, which matters in a destructor that runs at program
  // exit and may find no file to remove.
  ~Cleanup() {
    std::error_code ec;
    std::filesystem::remove(benchPath(), ec);
  }
} cleanup;

// An argument of 0 stands for one worker per core; the resolved number is what the counters
// report.
int workers(const benchmark::State& state) {
  return state.range(0) == 0 ? core::Workers() : static_cast<int>(state.range(0));
}

void BM_Write(benchmark::State& state) {
  const pm7::Job& j = job();
  int w = workers(state);
  for (auto _ : state) {
    auto s = pm7::testdata::Save(benchPath(), j, w);
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
  }
  state.counters["workers"] = w;
  // With UseRealTime the rate is taken over wall time, so ten iterations in two seconds give 5000
  // / 2 = 2500 layers per second whatever the number of threads.
  state.counters["layers/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kLayers),
                                                  benchmark::Counter::kIsRate);
}

// Opens the file and reads and sums every layer.
void BM_Reopen(benchmark::State& state) {
  // A filter may run this benchmark without BM_Write, which otherwise leaves the file behind.
  if (!std::filesystem::exists(benchPath())) {
    auto s = pm7::testdata::Save(benchPath(), job(), 0);
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
  }
  int w = workers(state);
  for (auto _ : state) {
    auto f = pm7::Open(benchPath());
    if (!f.ok()) {
      state.SkipWithError(f.error().Message().c_str());
      break;
    }
    std::vector<int64_t> sums(static_cast<size_t>(f->LayerCount()));
    auto s = core::ParallelFor(f->LayerCount(), w, {}, [&](int64_t i) -> core::Status {
      auto enc = f->Codec->ReadLayer(i);
      if (!enc.ok()) return enc.error();
      auto sum = f->Codec->LitSum(*enc, f->PixelCount());
      if (!sum.ok()) return sum.error();
      // Each index writes its own preallocated element, so the threads need no lock.
      sums[static_cast<size_t>(i)] = *sum;
      return core::Ok();
    });
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
    // Keeps the compiler from dropping sums that nothing else reads.
    benchmark::DoNotOptimize(sums.data());
    (void)f->Close();
  }
  state.counters["workers"] = w;
  state.counters["layers/s"] = benchmark::Counter(static_cast<double>(state.iterations() * kLayers),
                                                  benchmark::Counter::kIsRate);
}

BENCHMARK(BM_Write)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime()->MinTime(2);
BENCHMARK(BM_Reopen)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
