// The analysis driver: every layer on all cores in chunks of up to 32 layers,
// each chunk restarting from the layer before it; the hole links are joined into
// cavities in layer order as they come, and the statistics are assembled in
// layer order at the end.
#include <algorithm>
#include <atomic>
#include <utility>

#include "analysis/internal.h"
#include "analysis/linkqueue.h"
#include "core/text.h"

namespace analysis {

namespace {

constexpr int64_t chunkLayers = 32;
constexpr int64_t smallestChunk = 4;

// The first layer of every chunk and, last, the layer count. Chunks hold 32
// layers until what is left would give each worker fewer than two; from there
// they shrink, down to 4 layers, so that the workers run out of layers
// together instead of waiting on the one with the last long chunk.
std::vector<int64_t> chunkStarts(int64_t layers, int workers) {
  std::vector<int64_t> starts;
  starts.reserve(static_cast<size_t>(layers / chunkLayers + 2 * workers + 2));
  for (int64_t b = 0; b < layers;) {
    starts.push_back(b);
    const int64_t share = (layers - b) / (2 * static_cast<int64_t>(workers));
    b += std::clamp(share, smallestChunk, chunkLayers);
  }
  starts.push_back(layers);
  return starts;
}

// The per-layer slots; each is written by exactly one worker. The links are
// kept only for a later analysis (Earlier); otherwise they go to the cavity
// builder and are dropped there.
struct Slots {
  std::vector<double> area;
  std::vector<int32_t> islandCount;
  std::vector<std::vector<Island>> islands;
  std::vector<Box> boxes;
  std::vector<detail::HoleLink> links;

  explicit Slots(size_t n) : area(n, 0.0), islandCount(n, 0), islands(n), boxes(n), links(n) {}
};

// What one worker keeps from layer to layer.
struct Worker {
  detail::RunLayer prevRuns, curRuns;
  detail::EmptyLayer prevHoles, curHoles;
  detail::IslandScratch islands;

  size_t bytes() const {
    return prevRuns.bytes() + curRuns.bytes() + prevHoles.bytes() + curHoles.bytes() +
           islands.bytes();
  }
};

Box litBox(const detail::RunLayer& l) {
  Box b;
  if (l.runs.empty()) return b;
  b.Empty = false;
  b.MinY = l.runs.front().Y;
  b.MaxY = l.runs.back().Y + 1;
  b.MinX = l.runs.front().X0;
  b.MaxX = l.runs.front().X1;
  for (const Run& r : l.runs) {
    b.MinX = std::min(b.MinX, r.X0);
    b.MaxX = std::max(b.MaxX, r.X1);
  }
  return b;
}

void widen(Box& into, const Box& b) {
  if (b.Empty) return;
  if (into.Empty) {
    into = b;
    return;
  }
  into.MinX = std::min(into.MinX, b.MinX);
  into.MinY = std::min(into.MinY, b.MinY);
  into.MaxX = std::max(into.MaxX, b.MaxX);
  into.MaxY = std::max(into.MaxY, b.MaxY);
}

}  // namespace

struct Earlier::Results {
  Slots slots{0};
  int32_t width = 0;
  int64_t pixels = 0;
};

namespace {

// Analyses layers [b, end) on worker `id` and hands their
// hole links to the queue; a layer whose take flag is set has its results
// moved over from `from` instead. Returns Cancelled on a stop request;
// returns early with no error when another worker has failed.
core::Status analyzeChunk(const slice::File& file, int64_t b, int64_t end, int id, Worker& w,
                          Slots& slots, Slots* from, const std::vector<uint8_t>& take,
                          detail::LinkQueue& queue, std::stop_token stop,
                          const std::atomic<bool>& failed, Progress* progress) {
  const int32_t width = static_cast<int32_t>(file.Printer.ResX);
  const double pixelArea = file.Printer.PixelAreaMM2();
  // A layer that cannot be read or decoded names itself in the error.
  auto atLayer = [](int64_t i, const core::Error& e) {
    return e.Prefixed(core::Sprintf("layer %lld", static_cast<long long>(i)));
  };
  bool prevRead = false;  // w.prevRuns and w.prevHoles hold layer i - 1
  size_t made = 0;        // bytes of the last link made
  for (int64_t i = b; i < end; ++i) {
    if (stop.stop_requested()) return core::Cancelled();
    if (failed.load(std::memory_order_relaxed)) return core::Ok();
    if (!queue.mayStart(i, id, w.bytes(), made)) {
      // Ahead of the cavity builder and over the budget: give the buffers
      // back while waiting, and read layer i - 1 again afterwards.
      w = Worker{};
      prevRead = false;
      if (!queue.waitToStart(i, id, stop))
        return stop.stop_requested() ? core::Cancelled() : core::Ok();
    }
    const size_t s = static_cast<size_t>(i);
    if (from != nullptr && take[s] != 0) {
      slots.area[s] = from->area[s];
      slots.islandCount[s] = from->islandCount[s];
      slots.islands[s] = std::move(from->islands[s]);
      slots.boxes[s] = from->boxes[s];
      queue.put(i, std::move(from->links[s]));
      prevRead = false;
      if (progress != nullptr) progress->Add();
      continue;
    }
    if (i > 0 && !prevRead) {
      core::Status st = detail::readRuns(file, i - 1, w.prevRuns);
      if (!st.ok()) return atLayer(i - 1, st.error());
      detail::findHoles(w.prevRuns, width, w.prevHoles, true);
    }
    prevRead = true;
    auto enc = file.Codec->ReadLayer(i);
    if (!enc.ok()) return atLayer(i, enc.error());
    // One pass over the bytes gives the runs and the lit area.
    auto sum = detail::runsAndLitSumFromEnc(file, *enc, w.curRuns);
    if (!sum.ok()) return atLayer(i, sum.error());
    slots.area[s] = static_cast<double>(*sum) / 255 * pixelArea;
    if (i > 0) {
      auto found = detail::findIslands(file, i, w.prevRuns, w.curRuns, w.islands, false);
      auto& list = slots.islands[s];
      list.reserve(found.size());
      for (const IslandShape& f : found) list.push_back(static_cast<const Island&>(f));
      slots.islandCount[s] = static_cast<int32_t>(found.size());
    }
    slots.boxes[s] = litBox(w.curRuns);
    detail::findHoles(w.curRuns, width, w.curHoles, true);
    detail::HoleLink link = detail::linkHoles(w.prevHoles, w.curHoles, i > 0);
    made = detail::linkBytes(link);
    queue.put(i, std::move(link));
    std::swap(w.prevRuns, w.curRuns);
    std::swap(w.prevHoles, w.curHoles);
    if (progress != nullptr) progress->Add();
  }
  return core::Ok();
}

// The statistics of the finished slots. The island lists of the slots move
// over unless `keep` asks for them to stay (for a later analysis).
Stats assemble(const slice::File& file, Slots& slots, detail::CavityBuilder& builder, bool keep) {
  const size_t layers = slots.area.size();
  Stats st;
  double volume = 0;
  size_t islands = 0;
  for (const auto& list : slots.islands) islands += list.size();
  st.Islands.reserve(islands);
  for (size_t i = 0; i < layers; ++i) {
    widen(st.Box, slots.boxes[i]);
    if (slots.area[i] > st.MaxArea) {
      st.MaxArea = slots.area[i];
      st.MaxLayer = static_cast<int64_t>(i);
    }
    auto& list = slots.islands[i];
    std::stable_sort(list.begin(), list.end(),
                     [](const Island& a, const Island& b) { return a.Pixels > b.Pixels; });
    st.Islands.insert(st.Islands.end(), list.begin(), list.end());
    if (!keep) std::vector<Island>().swap(list);
    volume += slots.area[i] * file.Layers[i].Thickness;
  }
  st.VolumeML = volume / 1000;
  auto cav = builder.finish();
  st.Cavities = std::move(cav.cavities);
  st.CavityHoles = std::move(cav.holes);
  st.CavityArea = std::move(cav.area);
  st.AreaMM2 = slots.area;
  st.IslandsCount = slots.islandCount;
  return st;
}

}  // namespace

core::Result<Stats> Analyze(std::stop_token stop, const slice::File& file, Progress* progress,
                            const Options& options) {
  const int64_t layers = file.LayerCount();
  if (progress != nullptr) progress->Reset(layers);
  if (layers > 0) CORE_TRY(detail::checkGrid(file));
  Slots slots(static_cast<size_t>(layers));
  // Layers whose image and the one below are those an earlier analysis saw
  // take its results.
  Earlier* earlier = options.Earlier;
  Slots* from = nullptr;
  std::vector<uint8_t> take;
  const int32_t width = static_cast<int32_t>(file.Printer.ResX);
  if (earlier != nullptr && earlier->Layers &&
      earlier->Layers->slots.area.size() == static_cast<size_t>(layers) &&
      earlier->Same.size() == static_cast<size_t>(layers) && earlier->Layers->width == width &&
      earlier->Layers->pixels == file.PixelCount()) {
    from = &earlier->Layers->slots;
    take.assign(static_cast<size_t>(layers), 0);
    for (size_t i = 0; i < take.size(); ++i) {
      take[i] = earlier->Same[i] != 0 && (i == 0 || earlier->Same[i - 1] != 0);
    }
  }
  const int64_t chunks = (layers + chunkLayers - 1) / chunkLayers;
  int workers = options.Workers > 0 ? options.Workers : core::Workers();
  workers = static_cast<int>(std::clamp<int64_t>(chunks, 1, workers));
  const std::vector<int64_t> starts = chunkStarts(layers, workers);
  const int64_t chunkCount = static_cast<int64_t>(starts.size()) - 1;

  detail::CavityBuilder builder(file, static_cast<size_t>(layers));
  detail::LinkQueue queue(static_cast<size_t>(layers), workers, builder,
                          earlier != nullptr ? &slots.links : nullptr, options.AheadBytes);
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  // Each worker pulls chunk starts in ascending order until none is left.
  core::Status st = core::ParallelFor(workers, workers, stop, [&](int64_t worker) -> core::Status {
    const int id = static_cast<int>(worker);
    Worker w;
    try {
      for (;;) {
        if (failed.load(std::memory_order_relaxed)) break;
        const int64_t c = next.fetch_add(1);
        if (c >= chunkCount) break;
        const size_t at = static_cast<size_t>(c);
        core::Status s = analyzeChunk(file, starts[at], starts[at + 1], id, w, slots, from, take,
                                      queue, stop, failed, progress);
        if (!s.ok()) {
          failed = true;
          queue.abort();
          return s;
        }
      }
    } catch (...) {
      // Out of memory: no worker may be left waiting for this one.
      failed = true;
      queue.abort();
      throw;
    }
    queue.leave(id);
    return core::Ok();
  });
  if (!st.ok()) {
    if (earlier != nullptr) earlier->Layers.reset();  // partly moved out
    return st.error();
  }
  Stats stats = assemble(file, slots, builder, earlier != nullptr);
  if (earlier != nullptr) {
    earlier->Layers = std::make_shared<Earlier::Results>();
    earlier->Layers->slots = std::move(slots);
    earlier->Layers->width = width;
    earlier->Layers->pixels = file.PixelCount();
    earlier->Same.clear();
  }
  return stats;
}

}  // namespace analysis
