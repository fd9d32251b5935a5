// Slicing speed of a generated model of about one million triangles, 100 mm
// tall, on the full printer grid (13312 x 5120 pixels, 0.05 mm layers, 2000
// layers) with 1 worker up to one per logical processor.
#include <benchmark/benchmark.h>

#include <thread>

#include "mesh/models.h"
#include "slicer/slicer.h"

namespace {

const mesh::Mesh& model() {
  static const mesh::Mesh m = mesh::DenseModel(1000000);
  return m;
}

void BM_SlicePrinterGrid(benchmark::State& state) {
  slicer::Options o;
  o.Raster = {13312, 5120, 0.016800029754638672, 0.024703126907348633, true};
  o.LayerHeight = 0.05;
  o.Workers = static_cast<int>(state.range(0));
  std::vector<const mesh::Mesh*> meshes = {&model()};
  size_t layers = 0, bytes = 0;
  for (auto _ : state) {
    auto r = slicer::Slice(std::stop_token{}, meshes, nullptr, o);
    if (!r) {
      state.SkipWithError(r.error().Message().c_str());
      break;
    }
    layers = r->size();
    bytes = 0;
    for (const slicer::Layer& l : *r) bytes += l.Image.size();
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(layers));
  state.counters["layers"] = static_cast<double>(layers);
  state.counters["layers_per_s"] = benchmark::Counter(
      static_cast<double>(layers), benchmark::Counter::kIsIterationInvariantRate);
  state.counters["encoded_MB"] = static_cast<double>(bytes) / 1e6;
}

void workerCounts(benchmark::internal::Benchmark* b) {
  int all = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  for (int w = 1; w < all; w *= 2) b->Arg(w);
  b->Arg(all);
}
BENCHMARK(BM_SlicePrinterGrid)->Apply(workerCounts)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
