// The whole -slice of generated models (about 60,000 and 1,000,000
// triangles, 100 mm tall) with supports, timing each step: orientation,
// hollowing, supports, every slicing pass and island check, packaging, and
// writing the file; and the check that a model encloses a volume, which
// -slice runs on the loaded model first.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>

#include "batch.h"
#include "core/testdir.h"
#include "mesh/models.h"
#include "prep/prep.h"
#include "resin/resin.h"

namespace {

using Clock = std::chrono::steady_clock;

void BM_SliceWholeModel(benchmark::State& state) {
  const mesh::Mesh model = mesh::DenseModel(state.range(0));
  resin::ProfilePtr profile;
  auto catalog = resin::Catalog();
  for (const auto& p : *catalog) {
    if (p->Name == "Standard Resin") profile = p;
  }
  cli::SliceRequest req;
  const orient::Weights weights = orient::WeightPresets[0].W;
  const support::Options supportOpt = cli::SupportOptionsFor(req);
  core::TestDir dir("quillomer-slice-bench");
  std::map<std::string, double> steps;
  for (auto _ : state) {
    steps.clear();
    std::string current;
    Clock::time_point since = Clock::now();
    auto mark = [&](const char* what) {
      Clock::time_point now = Clock::now();
      if (!current.empty()) steps[current] += std::chrono::duration<double>(now - since).count();
      current = what;
      since = now;
    };
    auto sliced = cli::SliceModel(req, "bench", model, *profile, weights, supportOpt, mark);
    if (!sliced.ok()) {
      state.SkipWithError(sliced.error().Message().c_str());
      break;
    }
    mark("write");
    auto s = prep::WriteFile(dir / "bench.pm7", sliced->Job);
    mark("");
    if (!s.ok()) {
      state.SkipWithError(s.error().Message().c_str());
      break;
    }
    state.counters["layers"] = static_cast<double>(sliced->Job.Layers.size());
  }
  state.counters["triangles"] = static_cast<double>(model.T.size());
  for (const auto& [name, seconds] : steps) {
    std::printf("  %-16s %8.3f s\n", name.c_str(), seconds);
  }
}

BENCHMARK(BM_SliceWholeModel)
    ->Arg(60000)
    ->Arg(1000000)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// The check -slice runs on the loaded 1.1-million-triangle model before
// anything else: its largest triangle's plane, the farthest vertex from it
// and the enclosed volume.
void BM_CheckSolid(benchmark::State& state) {
  const mesh::Mesh model = mesh::DenseModel(1100000);
  for (auto _ : state) {
    core::Status s = cli::CheckSolid("bench", model);
    if (!s.ok()) {
      state.SkipWithError(s.error().Message().c_str());
      break;
    }
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model.T.size()));
}
BENCHMARK(BM_CheckSolid)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
