// The PW0 operations on one realistic 13312 x 5120 layer (several parts with
// anti-aliased edges): encoding with Builder, full decoding, and the two
// readers that work on the bytes, Runs and LitSum.
#include <benchmark/benchmark.h>

#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"

namespace {

const pm7::testdata::Plate kPlate{};
// Must equal the default W x H of kPlate, since Decode fails unless the runs fill its destination
// exactly.
constexpr int64_t kPixels = 13312 * 5120;

// The image is built on the first call and shared by reference afterwards, so the benchmarks work
// on the same pixels.
const std::vector<uint8_t>& pixels() {
  static const std::vector<uint8_t> px = pm7::testdata::LayerPixels(kPlate, 200, 500);
  return px;
}

const std::string& encoded() {
  static const std::string enc = pw0::Encode(pixels());
  return enc;
}

void rates(benchmark::State& state) {
  // One byte per decoded pixel, so the byte rate reads as a pixel rate even for the readers that
  // see only the encoded bytes; their input size is reported as enc_bytes.
  state.SetBytesProcessed(state.iterations() * kPixels);  // pixels per second
  state.counters["layers/s"] =
      benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
  state.counters["enc_bytes"] = static_cast<double>(encoded().size());
}

void BM_BuilderEncode(benchmark::State& state) {
  // Fetched before the loop, which keeps generating the image out of the timing.
  const auto& px = pixels();
  for (auto _ : state) {
    std::string enc = pw0::Encode(px);
    benchmark::DoNotOptimize(enc.data());
  }
  rates(state);
}

void BM_Decode(benchmark::State& state) {
  // Allocated once outside the loop, so the iterations reuse the buffer and do not time its
  // allocation.
  std::vector<uint8_t> dst(kPixels);
  for (auto _ : state) {
    auto s = pw0::Decode(encoded(), dst);
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
    benchmark::DoNotOptimize(dst.data());
  }
  rates(state);
}

void BM_Runs(benchmark::State& state) {
  for (auto _ : state) {
    int64_t spans = 0;
    // The callback does next to nothing, leaving the cost of finding and splitting spans.
    auto s = pw0::Runs(encoded(), 13312, 5120, [&](int64_t, int64_t, int64_t) { ++spans; });
    if (!s.ok()) state.SkipWithError(s.error().Message().c_str());
    benchmark::DoNotOptimize(spans);
  }
  rates(state);
}

void BM_LitSum(benchmark::State& state) {
  for (auto _ : state) {
    auto sum = pw0::LitSum(encoded(), kPixels);
    if (!sum.ok()) state.SkipWithError(sum.error().Message().c_str());
    benchmark::DoNotOptimize(*sum);
  }
  rates(state);
}

BENCHMARK(BM_BuilderEncode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Decode)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Runs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LitSum)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
