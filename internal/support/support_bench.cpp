// Support generation for a 60,000-triangle and a ~1-million-triangle model
// lifted onto a pad base, with the time of each stage as counters (seconds).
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

void BM_Generate(benchmark::State& state) {
  const mesh::Mesh& m = model(state.range(0));
  support::Options o = support::DefaultSupport();
  o.Spacing = float(state.range(1)) / 10;  // 3.5 mm is Normal density
  o.Bed = {0, 0, 223.6f, 126.5f};
  support::Stages st;
  support::Result r;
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
BENCHMARK(BM_Generate)
    ->Args({60000, 35})
    ->Args({1000000, 35})
    ->Args({1000000, 15})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
