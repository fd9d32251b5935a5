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
// rows include that work and "write" only stores what is left.
//
// The "deflate" and "inflate" rows are not steps of -slice: they compress
// every layer of the job once more on all cores, with zlib and with
// libdeflate at several levels, and inflate the result again, to show what
// each costs and how large the layers get ("out MiB"). Each counts the
// CRC-32 of that library as the archive needs it: deflate rows take the CRC
// of the image, inflate rows check it.
//
// For the hollowed model, more rows aside from the run split what hollowing
// costs: the model hollowed once more with the time of each step of the
// voxel work ("hollow: ..." rows show wall time only), and the final plate
// sliced once without and once with the hollow clip, whose difference is
// what the cavity queries of every pixel row cost.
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
#include "hollow/hollow.h"
#include "mesh/models.h"
#include "prep/prep.h"
#include "report/report.h"
#include "resin/resin.h"
#include "slicer/slicer.h"
#include "zip/zip.h"
#include "zip/zlib_codec.h"

namespace {

using Clock = std::chrono::steady_clock;

// CPU seconds of all threads of the process so far: a stage whose CPU time
// is close to its wall time runs on one core and bounds the wall time.
double cpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Times named stages one after another; mark(name) ends the running stage
// and starts the next ("" ends the last). A stage marked aside is not a step
// of the run and is left out of the total.
class Stages {
 public:
  void mark(const char* what, bool aside = false) {
    Clock::time_point now = Clock::now();
    if (!current_.empty() && current_ != "done") {
      rows_.push_back({current_, std::chrono::duration<double>(now - since_).count(),
                       cpuSeconds() - cpuSince_, benchstack::peakSinceResetMiB(), made_, aside_});
    }
    current_ = what;
    made_ = 0;
    aside_ = aside;
    benchstack::resetPeak();
    cpuSince_ = cpuSeconds();
    since_ = Clock::now();
  }
  // The bytes the running stage made, shown beside it.
  void made(uint64_t bytes) { made_ = bytes; }
  // A row aside from the run with a wall time measured elsewhere, while no
  // stage runs.
  void add(const char* what, double seconds) { rows_.push_back({what, seconds, -1, 0, 0, true}); }
  void print(const char* model) const {
    double total = 0, cpu = 0;
    std::printf("  %s\n  %-18s %9s %9s %10s %9s\n", model, "stage", "seconds", "CPU s", "peak MiB",
                "out MiB");
    for (const Row& r : rows_) {
      if (r.cpu < 0) {
        std::printf("  %-18s %9.3f %9s %10s\n", r.name.c_str(), r.seconds, "-", "-");
        continue;
      }
      std::printf("  %-18s %9.3f %9.3f %10.1f", r.name.c_str(), r.seconds, r.cpu, r.peak);
      if (r.made > 0) std::printf(" %9.1f", static_cast<double>(r.made) / (1 << 20));
      std::printf("\n");
      if (r.aside) continue;
      total += r.seconds;
      cpu += r.cpu;
    }
    std::printf("  %-18s %9.3f %9.3f  (rows of the run only)\n", "total", total, cpu);
  }

 private:
  struct Row {
    std::string name;
    double seconds = 0;
    double cpu = 0;
    double peak = 0;
    uint64_t made = 0;
    bool aside = false;
  };
  std::string current_;
  uint64_t made_ = 0;
  bool aside_ = false;
  Clock::time_point since_;
  double cpuSince_ = 0;
  std::vector<Row> rows_;
};

// One library at one level, for the deflate and inflate rows.
struct Codec {
  const char* name;
  bool zlib;  // else libdeflate, as the program uses it
  int level;
};

// zlib's level 6 wrote our archives before libdeflate; the program now
// writes with libdeflate at zip::kDefaultLevel.
constexpr Codec kCodecs[] = {
    {"zlib 6", true, 6},        {"zlib 1", true, 1},        {"libdeflate 1", false, 1},
    {"libdeflate 3", false, 3}, {"libdeflate 4", false, 4}, {"libdeflate 5", false, 5},
    {"libdeflate 6", false, 6}, {"libdeflate 7", false, 7}, {"libdeflate 9", false, 9}};

core::Result<zip::Compressed> deflateWith(const Codec& c, std::string_view image) {
  if (!c.zlib) return zip::Compress("layer", image, zip::Method::Deflate, c.level);
  zip::Compressed m;
  m.Name = "layer";
  m.CRC = zip::ZlibCRC32(image);
  m.Size = image.size();
  auto d = zip::ZlibDeflate(image, c.level);
  if (!d.ok()) return d.error();
  m.Data = std::move(*d);
  return m;
}

core::Result<std::string> inflateWith(const Codec& c, const zip::Compressed& m) {
  if (!c.zlib) return zip::Decompress(m);
  auto out = zip::ZlibInflate(m.Data, m.Size);
  if (out.ok() && zip::ZlibCRC32(*out) != m.CRC) return core::Error("zlib: checksum mismatch");
  return out;
}

// Deflates every layer with each codec on all cores, then inflates what it
// made: two rows per codec, aside from the run.
core::Status codecRows(Stages& st, const std::vector<pm7::Layer>& layers) {
  const auto n = static_cast<int64_t>(layers.size());
  for (const Codec& c : kCodecs) {
    std::vector<zip::Compressed> packed(layers.size());
    st.mark((std::string("deflate ") + c.name).c_str(), true);
    CORE_TRY(core::ParallelFor(n, 0, {}, [&](int64_t i) -> core::Status {
      auto m = deflateWith(c, layers[static_cast<size_t>(i)].Image);
      if (!m.ok()) return m.error();
      packed[static_cast<size_t>(i)] = std::move(*m);
      return core::Ok();
    }));
    uint64_t deflated = 0, inflated = 0;
    for (const zip::Compressed& m : packed) {
      deflated += m.Data.size();
      inflated += m.Size;
    }
    st.made(deflated);
    st.mark((std::string("inflate ") + c.name).c_str(), true);
    CORE_TRY(core::ParallelFor(n, 0, {}, [&](int64_t i) -> core::Status {
      auto image = inflateWith(c, packed[static_cast<size_t>(i)]);
      if (!image.ok()) return image.error();
      return core::Ok();
    }));
    st.made(inflated);
  }
  return core::Ok();
}

// For a hollowed model: hollowing once more with the time of each step, and
// the final plate sliced without and with the hollow clip; rows aside.
core::Status hollowRows(Stages& st, const prep::Prepared& p) {
  if (!p.Hol || !p.Printer) return core::Ok();
  // The options preparation hollows with.
  hollow::Options o = p.HollowOpt;
  o.GroundMM = p.Supports && p.Support.LiftMM > 0 ? p.Support.RaftMM : 0;
  if (o.Mask.empty()) o.Mask = p.Support.Mask;
  hollow::Stages steps;
  st.mark("hollow again", true);
  auto h = hollow::Build({}, p.Placed, o, &steps);
  st.mark("");
  if (!h.ok()) return h.error();
  const std::pair<const char*, double> rows[] = {
      {"hollow: voxelise", steps.Voxelise}, {"hollow: distance", steps.Distance},
      {"hollow: label", steps.Label},       {"hollow: holes", steps.Holes},
      {"hollow: lattice", steps.Lattice},   {"hollow: runs", steps.Runs}};
  for (const auto& [name, seconds] : rows) st.add(name, seconds);

  const slicer::Raster raster = p.Printer->Raster();
  slicer::Options opt;
  opt.Raster = raster;
  opt.LayerHeight = p.Settings.LayerHeight;
  auto [meshes, unclipped] = p.meshes();
  for (bool clipped : {false, true}) {
    if (clipped) {
      opt.Clip = p.clip(raster);
      opt.Unclipped = unclipped;
    }
    st.mark(clipped ? "slice with clip" : "slice, no clip", true);
    auto layers = slicer::Slice({}, std::span<const mesh::Mesh* const>(meshes), nullptr, opt);
    st.mark("");
    if (!layers.ok()) return layers.error();
  }
  return core::Ok();
}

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
    const auto& layers = sliced->Job.Layers;
    if (auto s = hollowRows(st, sliced->Prepared); !s.ok()) {
      state.SkipWithError(s.error().Message().c_str());
      break;
    }
    if (auto s = codecRows(st, layers); !s.ok()) {
      state.SkipWithError(s.error().Message().c_str());
      break;
    }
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
