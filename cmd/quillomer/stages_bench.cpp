// Every stage of -slice and -report on generated models of the sizes users
// bring, each with its wall time and the peak memory of the process while it
// ran: loading the STL, simplifying and searching orientations, hollowing,
// supports, every slicing pass and island check, packaging, compressing the
// layers, writing the file and analysing it again as -report does.
//
// Models: the dense spheres-and-tori model of 1.1 million triangles (with
// and without supports) and a 200 x 110 x 100 mm box hollowed to 2 mm with
// supports, both on the full 13312 x 5120 grid at 0.05 mm layers.
//
// The report of the checkerboard print (20 layers of 2000 x 2000 pixels, every
// unlit pixel a suction cup through all layers: the most holes a layer can
// have) shows what analysis holds per hole: opening, analysing, advice and
// the page, as -report does.
//
// Peak memory is the resident high-water mark, reset before each stage
// (Linux: /proc/self/clear_refs); elsewhere it reads 0. It includes what
// earlier stages still hold (the mesh, the job).
//
// -slice deflates layer images ahead, beside the last pass's island check
// and on threads the other checks and support rounds leave idle, so those
// rows include that work and "write" only stores what is left. "encode" is
// not a step of -slice: it deflates every layer once more on all cores, to
// show what compressing alone costs.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "advice/advice.h"
#include "analysis/analysis.h"
#include "analysis/bench_stack.h"
#include "batch.h"
#include "core/parallel.h"
#include "core/testdir.h"
#include "format/format.h"
#include "format/pm7/testdata.h"
#include "mesh/models.h"
#include "prep/prep.h"
#include "report/report.h"
#include "resin/resin.h"
#include "zip/zip.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds of all threads of the process so far: a stage whose CPU time
// is close to its wall time runs on one core and bounds the wall time.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Times named stages one after another; mark(name) ends the running stage
// and starts the next ("" ends the last).
class Stages {
 public:
  void mark(const char* what) {
    Clock::time_point now = Clock::now();
    if (!current_.empty() && current_ != "done") {
      rows_.push_back({current_, std::chrono::duration<double>(now - since_).count(),
                       cpuSeconds() - cpuSince_, benchstack::peakSinceResetMiB()});
    }
    current_ = what;
    benchstack::resetPeak();
    cpuSince_ = cpuSeconds();
    since_ = Clock::now();
  }
  void print(const char* model) const {
    double total = 0, cpu = 0;
    std::printf("  %s\n  %-18s %9s %9s %10s\n", model, "stage", "seconds", "CPU s", "peak MiB");
    for (const Row& r : rows_) {
      std::printf("  %-18s %9.3f %9.3f %10.1f\n", r.name.c_str(), r.seconds, r.cpu, r.peak);
      total += r.seconds;
      cpu += r.cpu;
    }
    std::printf("  %-18s %9.3f %9.3f\n", "total", total, cpu);
  }

 private:
  struct Row {
    std::string name;
    double seconds = 0;
    double cpu = 0;
    double peak = 0;
  };
  std::string current_;
  Clock::time_point since_;
  double cpuSince_ = 0;
  std::vector<Row> rows_;
};

resin::ProfilePtr standardResin(const std::vector<resin::ProfilePtr>& catalog) {
  for (const auto& p : catalog) {
    if (p->Name == "Standard Resin") return p;
  }
  return nullptr;
}

mesh::Mesh hollowBox() {
  mesh::Mesh m;
  m.Prism({{0, 0}, {200, 0}, {200, 110}, {0, 110}}, 0, 100);
  return m;
}

// state.range(0): 0 dense model with supports, 1 dense without, 2 the
// hollow box with supports.
void BM_Stages(benchmark::State& state) {
  const int which = static_cast<int>(state.range(0));
  const mesh::Mesh source = which == 2 ? hollowBox() : mesh::DenseModel(1100000);
  const std::string stl = source.STLBytes("bench");
  const auto catalog = resin::Catalog();
  const resin::ProfilePtr profile = standardResin(*catalog);
  cli::SliceRequest req;
  req.NoSupports = which == 1;
  req.HollowMM = which == 2 ? 2 : 0;
  const orient::Weights weights = orient::WeightPresets[0].W;
  const support::Options supportOpt = cli::SupportOptionsFor(req);
  core::TestDir dir("quillomer-stages-bench");
  const auto path = dir / "bench.pm7";
  for (auto _ : state) {
    Stages st;
    auto mark = [&](const char* what) { st.mark(what); };
    mark("load");
    auto m = mesh::Parse(stl);
    if (!m.ok()) {
      state.SkipWithError(m.error().Message().c_str());
      break;
    }
    auto sliced = cli::SliceModel(req, "bench", *m, *profile, weights, supportOpt, mark);
    if (!sliced.ok()) {
      state.SkipWithError(sliced.error().Message().c_str());
      break;
    }
    mark("encode");
    const auto& layers = sliced->Job.Layers;
    std::vector<size_t> sizes(layers.size());
    (void)core::ParallelFor(static_cast<int64_t>(layers.size()), 0, {}, [&](int64_t i) {
      auto c = zip::Compress("layer", layers[static_cast<size_t>(i)].Image);
      if (c.ok()) sizes[static_cast<size_t>(i)] = c->Data.size();
    });
    mark("write");
    auto s = prep::WriteFile(path, sliced->Job);
    if (!s.ok()) {
      state.SkipWithError(s.error().Message().c_str());
      break;
    }
    const size_t layerCount = layers.size();
    { auto released = std::move(*sliced); }  // -report starts without the job in memory
    mark("analyse");
    auto f = format::Open(path);
    if (!f.ok()) {
      state.SkipWithError(f.error().Message().c_str());
      break;
    }
    auto stats = analysis::Analyze({}, *f);
    (void)f->Close();
    mark("");
    if (!stats.ok()) {
      state.SkipWithError(stats.error().Message().c_str());
      break;
    }
    static const char* names[] = {"dense 1.1M triangles, supports",
                                  "dense 1.1M triangles, no supports",
                                  "box 200x110x100 hollow 2 mm, supports"};
    st.print(names[which]);
    state.counters["layers"] = static_cast<double>(layerCount);
    state.counters["islands"] = static_cast<double>(stats->Islands.size());
    state.counters["cavities"] = static_cast<double>(stats->Cavities.size());
  }
  state.counters["triangles"] = static_cast<double>(source.T.size());
}

BENCHMARK(BM_Stages)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kSecond)
    ->Iterations(1)
    ->UseRealTime();

// -report of the checkerboard print, stage by stage.
void BM_ReportCheckerboard(benchmark::State& state) {
  core::TestDir dir("quillomer-stages-bench");
  const auto path = dir / "checker.pm7";
  auto saved = pm7::testdata::Save(path, pm7::testdata::CheckerPrint());
  if (!saved.ok()) {
    state.SkipWithError(saved.error().Message().c_str());
    return;
  }
  const auto catalog = resin::Catalog();
  const resin::ProfilePtr profile = standardResin(*catalog);
  for (auto _ : state) {
    Stages st;
    st.mark("open");
    auto f = format::Open(path);
    if (!f.ok()) {
      state.SkipWithError(f.error().Message().c_str());
      break;
    }
    st.mark("analyse");
    auto stats = analysis::Analyze({}, *f);
    if (!stats.ok()) {
      state.SkipWithError(stats.error().Message().c_str());
      break;
    }
    st.mark("advice, report");
    advice::Advice adv = advice::Build(*f, &*stats, profile.get(), *catalog, 0.01, 2);
    report::Input in;
    in.File = &*f;
    in.Stats = &*stats;
    in.Advice = &adv;
    in.Resin = profile.get();
    in.Version = "bench";
    auto page = report::Render(in);
    st.mark("");
    (void)f->Close();
    if (!page.ok()) {
      state.SkipWithError(page.error().Message().c_str());
      break;
    }
    st.print("checkerboard 2000 x 2000, 20 layers");
    state.counters["cavities"] = static_cast<double>(stats->Cavities.size());
  }
}

BENCHMARK(BM_ReportCheckerboard)->Unit(benchmark::kSecond)->Iterations(1)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
