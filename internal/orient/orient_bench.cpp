// The whole orientation search on a 60,000-triangle model and on a
// 1,000,000-triangle model simplified first (as the batch runs do), with the
// time of each phase as counters: simplify, prepare, score (the even spread
// and the axes), rank (with the distinct picks), refine and the final rank.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <numbers>

#include "mesh/models.h"
#include "mesh/repair.h"

#include "orient/metrics.h"
#include "orient/orient.h"

namespace {

using orient::Candidate;
using orient::Vec;

// A closed, bumpy torus of 2·nu·nv triangles, so that every direction sees
// overhangs, minima and stairs.
mesh::Mesh bumpyTorus(int nu, int nv) {
  std::vector<Vec> v;
  v.reserve(static_cast<size_t>(nu) * nv);
  for (int i = 0; i < nu; ++i) {
    const double u = 2 * std::numbers::pi * i / nu;
    for (int j = 0; j < nv; ++j) {
      const double w = 2 * std::numbers::pi * j / nv;
      const double r = 12 * (1 + 0.15 * std::sin(5 * u) * std::sin(7 * w));
      const double big = 40 + r * std::cos(w);
      v.push_back({static_cast<float>(big * std::cos(u)), static_cast<float>(big * std::sin(u)),
                   static_cast<float>(r * std::sin(w) + 0.3 * u)});
    }
  }
  std::vector<mesh::Triangle> t;
  t.reserve(2 * v.size());
  auto at = [&](int i, int j) { return static_cast<uint32_t>((i % nu) * nv + (j % nv)); };
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      t.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      t.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  mesh::Mesh m;
  m.V = mesh::List<Vec>(std::move(v));
  m.T = mesh::List<mesh::Triangle>(std::move(t));
  return m;
}

const mesh::Mesh& model60k() {
  static const mesh::Mesh m = bumpyTorus(300, 100);
  return m;
}

// The search model of -slice on the 1.1-million-triangle benchmark model:
// its closed solid simplified to 60,000 triangles.
const mesh::Mesh& modelDense() {
  static const mesh::Mesh m = mesh::Solid(mesh::DenseModel(1100000)).Simplify(60000);
  return m;
}

// CPU seconds of all threads of the process so far.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

const mesh::Mesh& model1M() {
  static const mesh::Mesh m = bumpyTorus(1250, 400);
  return m;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The search step by step, as Search runs it, timing each phase.
void searchPhases(benchmark::State& state, const mesh::Mesh& full, bool simplify) {
  const orient::Options opt = orient::DefaultOptions();
  const orient::Weights w = orient::WeightPresets[0].W;
  double tSimplify = 0, tPrepare = 0, tScore = 0, tRank = 0, tRefine = 0, tFinal = 0;
  size_t triangles = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    const mesh::Mesh m = simplify ? full.Simplify(60000) : full;
    tSimplify += msSince(t0);
    triangles = m.T.size();

    t0 = std::chrono::steady_clock::now();
    const orient::detail::Prepared p = orient::detail::prepare(m, opt);
    tPrepare += msSince(t0);

    t0 = std::chrono::steady_clock::now();
    std::vector<Vec> dirs = orient::Directions(orient::kSearchDirections);
    dirs.insert(dirs.end(), std::begin(orient::detail::kAxes), std::end(orient::detail::kAxes));
    auto first = orient::detail::scoreAll(p, {}, dirs, nullptr, 0);
    tScore += msSince(t0);

    t0 = std::chrono::steady_clock::now();
    std::vector<Candidate> all = std::move(*first);
    orient::Rank(all, w);
    auto best =
        orient::Distinct(all, orient::detail::kRefineCount, orient::detail::kRefineApartDeg);
    tRank += msSince(t0);

    t0 = std::chrono::steady_clock::now();
    std::vector<Vec> fine;
    for (const auto& b : best) {
      auto cap = orient::detail::around(orient::detail::kRefinePerCentre,
                                        orient::detail::kRefineCapRad, b.Down);
      fine.insert(fine.end(), cap.begin(), cap.end());
    }
    auto second = orient::detail::scoreAll(p, {}, fine, nullptr, 0);
    tRefine += msSince(t0);

    t0 = std::chrono::steady_clock::now();
    all.insert(all.end(), second->begin(), second->end());
    orient::Rank(all, w);
    tFinal += msSince(t0);
    benchmark::DoNotOptimize(all.data());
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["simplify_ms"] = tSimplify / n;
  state.counters["prepare_ms"] = tPrepare / n;
  state.counters["score_ms"] = tScore / n;
  state.counters["rank_ms"] = tRank / n;
  state.counters["refine_ms"] = tRefine / n;
  state.counters["final_rank_ms"] = tFinal / n;
  state.counters["triangles"] = static_cast<double>(triangles);
}

void BM_SearchPhases60k(benchmark::State& state) { searchPhases(state, model60k(), false); }
void BM_SearchPhases1M(benchmark::State& state) { searchPhases(state, model1M(), true); }

// The public call as the interface and the batch runs make it.
void BM_Search60k(benchmark::State& state) {
  const orient::Options opt = orient::DefaultOptions();
  for (auto _ : state) {
    auto r = orient::Search({}, model60k(), opt, orient::kSearchDirections, nullptr,
                            orient::WeightPresets[0].W);
    benchmark::DoNotOptimize(r.ok());
  }
}

void BM_Search1M(benchmark::State& state) {
  const orient::Options opt = orient::DefaultOptions();
  for (auto _ : state) {
    const mesh::Mesh m = model1M().Simplify(60000);
    auto r =
        orient::Search({}, m, opt, orient::kSearchDirections, nullptr, orient::WeightPresets[0].W);
    benchmark::DoNotOptimize(r.ok());
  }
}

// The search of -slice, as cmd/quillomer's BestOrientation makes it, with the
// CPU seconds of all threads per search; state.range(0) workers (0: one per
// logical processor; 1 shows the work alone on a busy machine).
void searchDense(benchmark::State& state, const orient::Options& opt) {
  const int workers = static_cast<int>(state.range(0));
  const mesh::Mesh& m = modelDense();
  double cpu = 0;
  for (auto _ : state) {
    const double c0 = cpuSeconds();
    auto r = orient::Search({}, m, opt, orient::kSearchDirections, nullptr,
                            orient::WeightPresets[0].W, workers);
    cpu += cpuSeconds() - c0;
    benchmark::DoNotOptimize(r.ok());
  }
  state.counters["cpu_s"] = cpu / static_cast<double>(state.iterations());
  state.counters["triangles"] = static_cast<double>(m.T.size());
}

void BM_SearchDense(benchmark::State& state) { searchDense(state, orient::DefaultOptions()); }

// The same for printing straight on the plate (-slice -no-supports), which
// also measures the first layer and scores the largest flat faces.
void BM_SearchDenseNoSupports(benchmark::State& state) {
  orient::Options opt = orient::DefaultOptions();
  opt.NoSupports = true;
  searchDense(state, opt);
}

BENCHMARK(BM_SearchPhases60k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchPhases1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search60k)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Search1M)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchDense)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SearchDenseNoSupports)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
