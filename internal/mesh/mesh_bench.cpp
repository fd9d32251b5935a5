// Speed of STL reading with welding, STL writing, simplification and the
// repair into a closed solid on a generated model of about one million
// triangles.
#include <benchmark/benchmark.h>

#include "mesh/mesh.h"
#include "mesh/models.h"
#include "mesh/repair.h"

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

// The model as it is (nothing to repair), with its lowest triangles cut away
// (a base to close), with every triangle wound inside out (parts to turn)
// and with an inside-out sphere in one of its spheres (a cavity shell, kept
// as it is once found inside).
void BM_Solid(benchmark::State& state) {
  mesh::Mesh m = model();
  const float cut = m.Bounds().Lo.Z + 0.5f;
  if (state.range(0) == 1) {
    std::vector<mesh::Triangle> kept;
    for (size_t i = 0; i < m.T.size(); ++i) {
      auto t = m.Tri(i);
      if (t[0].Z > cut || t[1].Z > cut || t[2].Z > cut) kept.push_back(m.T[i]);
    }
    m.T = mesh::List<mesh::Triangle>(std::move(kept));
  } else if (state.range(0) == 2) {
    std::vector<mesh::Triangle> t(m.T.begin(), m.T.end());
    for (mesh::Triangle& tri : t) std::swap(tri[1], tri[2]);
    m.T = mesh::List<mesh::Triangle>(std::move(t));
  } else if (state.range(0) == 3) {
    mesh::Mesh cavity = mesh::Sphere({80, 60, 32}, 12, 64, 32);
    std::vector<mesh::Triangle> t(cavity.T.begin(), cavity.T.end());
    for (mesh::Triangle& tri : t) std::swap(tri[1], tri[2]);
    cavity.T = mesh::List<mesh::Triangle>(std::move(t));
    m.Append(cavity);
  }
  mesh::Repair rep;
  for (auto _ : state) benchmark::DoNotOptimize(mesh::Solid(m, &rep));
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(m.T.size()));
  state.counters["caps"] = rep.CapTriangles;
  state.counters["flipped"] = rep.Flipped;
}
BENCHMARK(BM_Solid)->Arg(0)->Arg(1)->Arg(2)->Arg(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
