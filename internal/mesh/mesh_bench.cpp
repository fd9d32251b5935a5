// Speed of STL reading with welding, STL writing and simplification on a
// generated model of about one million triangles.
#include <benchmark/benchmark.h>

#include "mesh/mesh.h"
#include "mesh/models.h"

namespace {

const mesh::Mesh& model() {
  static const mesh::Mesh m = mesh::DenseModel(1000000);
  return m;
}

const std::string& stlBytes() {
  static const std::string b = model().STLBytes("bench");
  return b;
}

void BM_ParseBinarySTL(benchmark::State& state) {
  const std::string& data = stlBytes();
  size_t tris = 0;
  for (auto _ : state) {
    auto m = mesh::Parse(data);
    if (!m) state.SkipWithError(m.error().Message().c_str());
    tris = m->T.size();
    benchmark::DoNotOptimize(tris);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(tris));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(data.size()));
  state.counters["triangles"] = static_cast<double>(tris);
}
BENCHMARK(BM_ParseBinarySTL)->Unit(benchmark::kMillisecond);

void BM_WriteBinarySTL(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(model().STLBytes("bench"));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model().T.size()));
}
BENCHMARK(BM_WriteBinarySTL)->Unit(benchmark::kMillisecond);

void BM_SimplifyTo60000(benchmark::State& state) {
  size_t out = 0;
  for (auto _ : state) {
    mesh::Mesh s = model().Simplify(60000);
    out = s.T.size();
    benchmark::DoNotOptimize(out);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(model().T.size()));
  state.counters["result_triangles"] = static_cast<double>(out);
}
BENCHMARK(BM_SimplifyTo60000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
