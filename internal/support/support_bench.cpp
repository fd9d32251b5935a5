// Support generation for a 60,000-triangle and a ~1-million-triangle model
// lifted onto a pad base, with the time of each stage as counters (seconds):
// a first generation, and a later island round that takes over the island
// starts and the mesh cache of the first.
#include <benchmark/benchmark.h>

#include <map>

#include "mesh/models.h"
#include "support/support.h"

namespace {

const mesh::Mesh& model(int64_t triangles) {
  static std::map<int64_t, mesh::Mesh> cache;
  auto it = cache.find(triangles);
  if (it == cache.end()) {
    mesh::Mesh m = mesh::DenseModel(triangles);
    float lo = m.Bounds().Lo.Z;
    for (mesh::Vec& v : m.V.mut()) v.Z += 6 - lo;  // lift 5 mm over a 1 mm base
    it = cache.emplace(triangles, std::move(m)).first;
  }
  return it->second;
}

void generate(benchmark::State& state, bool again) {
  const mesh::Mesh& m = model(state.range(0));
  support::Options o = support::DefaultSupport();
  o.Spacing = float(state.range(1)) / 10;  // 3.5 mm is Normal density
  o.Bed = {0, 0, 223.6f, 126.5f};
  support::Stages st;
  support::Result r;
  if (again) {
    r = support::Generate(m, o);
    o.Starts = r.Starts();
    o.Cache = r.Cache();
    mesh::Box b = m.Bounds();
    o.Extra = {{(b.Lo.X + b.Hi.X) / 2, (b.Lo.Y + b.Hi.Y) / 2, b.Lo.Z + 1}};
  }
  for (auto _ : state) {
    r = support::Generate(m, o, &st);
    benchmark::DoNotOptimize(r.Mesh);
  }
  state.counters["triangles"] = double(m.T.size());
  state.counters["columns"] = double(r.Points.size());
  state.counters["dropped"] = r.Dropped;
  state.counters["grid_s"] = st.Grid;
  state.counters["islands_s"] = st.Islands;
  state.counters["points_s"] = st.Points;
  state.counters["placement_s"] = st.Placement;
  state.counters["geometry_s"] = st.Geometry;
  state.counters["base_s"] = st.Base;
}

void BM_Generate(benchmark::State& state) { generate(state, false); }
void BM_GenerateAgain(benchmark::State& state) { generate(state, true); }

BENCHMARK(BM_Generate)
    ->Args({60000, 35})
    ->Args({1000000, 35})
    ->Args({1000000, 15})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);
BENCHMARK(BM_GenerateAgain)
    ->Args({1000000, 35})
    ->Args({1000000, 15})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
