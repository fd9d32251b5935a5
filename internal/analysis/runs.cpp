// Run layers read straight from encoded images, and the island search over
// them.
#include <algorithm>
#include <cstdint>
#include <utility>

#include "core/text.h"
#include "format/pw0/pw0.h"

#include "analysis/internal.h"

namespace analysis {
namespace detail {

core::Status checkGrid(const slice::File& file) {
  if (!file.Codec) return core::Error("no layer store");
  // Runs hold int32 coordinates, and the pixel count must fit in int64.
  const int64_t w = file.Printer.ResX, h = file.Printer.ResY;
  if (w < 0 || h < 0 || w > INT32_MAX || h > INT32_MAX - 1)
    return core::Error(core::Sprintf("printer grid %lldx%lld is out of range",
                                     static_cast<long long>(w), static_cast<long long>(h)));
  return core::Ok();
}

namespace {

// Fills the row index of runs added in row order, in one pass even after an
// error, so the layer stays consistent for whoever looks at it.
void indexRows(RunLayer& out) {
  size_t k = 0;
  const size_t rows = out.rows();
  for (size_t y = 0; y <= rows; ++y) {
    while (k < out.runs.size() && static_cast<size_t>(out.runs[k].Y) < y) ++k;
    out.row[y] = static_cast<int32_t>(k);
  }
}

// Empties out for the runs of one layer of the file's grid and returns what
// adds a run.
auto startRuns(const slice::File& file, RunLayer& out) {
  out.runs.clear();
  out.row.assign(static_cast<size_t>(std::max<int64_t>(file.Printer.ResY, 0)) + 1, 0);
  return [&out](int64_t y, int64_t x0, int64_t x1) {
    out.runs.push_back(
        {static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
  };
}

// Adds the runs of a PW0 image, which come in row order, and fills the row
// index as they come; the same as startRuns and then indexRows, in one pass.
class Pw0RunSink {
 public:
  explicit Pw0RunSink(RunLayer& out) : out_(out) {}
  void operator()(int64_t y, int64_t x0, int64_t x1) {
    const auto at = static_cast<int32_t>(out_.runs.size());
    while (static_cast<int64_t>(next_) <= y && next_ < out_.row.size()) out_.row[next_++] = at;
    out_.runs.push_back(
        {static_cast<int32_t>(y), static_cast<int32_t>(x0), static_cast<int32_t>(x1)});
  }
  // Gives the rows after the last run their start.
  void finish() {
    const auto at = static_cast<int32_t>(out_.runs.size());
    while (next_ < out_.row.size()) out_.row[next_++] = at;
  }

 private:
  RunLayer& out_;
  size_t next_ = 0;  // first row whose start is not set yet
};

// Runs and lit sum of a PW0 image straight from the PW0 decoder.
core::Result<int64_t> pw0RunsAndLitSum(const slice::File& file, std::string_view enc,
                                       RunLayer& out) {
  out.runs.clear();
  out.row.resize(static_cast<size_t>(std::max<int64_t>(file.Printer.ResY, 0)) + 1);
  Pw0RunSink sink(out);
  int64_t sum = 0;
  core::Status st = pw0::RunsAndLitSum(enc, file.Printer.ResX, file.Printer.ResY, sink, sum);
  sink.finish();
  if (!st.ok()) return st.error();
  return sum;
}

}  // namespace

core::Status runsFromEnc(const slice::File& file, std::string_view enc, RunLayer& out) {
  out.runs.clear();
  CORE_TRY(checkGrid(file));
  if (dynamic_cast<const slice::Pw0Codec*>(file.Codec.get()) != nullptr) {
    auto sum = pw0RunsAndLitSum(file, enc, out);
    if (!sum.ok()) return sum.error();
    return core::Ok();
  }
  core::Status st =
      file.Codec->ForEachRun(enc, file.Printer.ResX, file.Printer.ResY, startRuns(file, out));
  indexRows(out);
  return st;
}

core::Result<int64_t> runsAndLitSumFromEnc(const slice::File& file, std::string_view enc,
                                           RunLayer& out) {
  out.runs.clear();
  CORE_TRY(checkGrid(file));
  if (dynamic_cast<const slice::Pw0Codec*>(file.Codec.get()) != nullptr)
    return pw0RunsAndLitSum(file, enc, out);
  // Another codec: its lit sum, then its runs.
  auto sum = file.Codec->LitSum(enc, file.PixelCount());
  if (!sum.ok()) return sum.error();
  core::Status st =
      file.Codec->ForEachRun(enc, file.Printer.ResX, file.Printer.ResY, startRuns(file, out));
  indexRows(out);
  if (!st.ok()) return st.error();
  return sum;
}

core::Status readRuns(const slice::File& file, int64_t i, RunLayer& out) {
  if (!file.Codec) return core::Error("no layer store");
  auto enc = file.Codec->ReadLayer(i);
  if (!enc.ok()) return enc.error();
  return runsFromEnc(file, *enc, out);
}

std::vector<IslandShape> findIslands(const slice::File& file, int64_t layer, const RunLayer& below,
                                     const RunLayer& cur, IslandScratch& scratch, bool withRuns) {
  std::vector<IslandShape> out;
  const size_t n = cur.runs.size();
  if (n == 0) return out;
  auto& parents = scratch.parents;
  parents.resize(n);
  for (size_t i = 0; i < n; ++i) parents[i] = static_cast<int32_t>(i);

  // Runs of neighbouring rows that share a column or touch corner to corner
  // belong to one region (8-connected).
  const size_t rows = cur.rows();
  for (size_t y = 1; y < rows; ++y) {
    int32_t j = cur.row[y - 1], je = cur.row[y];
    int32_t k = cur.row[y], ke = cur.row[y + 1];
    while (j < je && k < ke) {
      const Run& a = cur.runs[j];
      const Run& b = cur.runs[k];
      if (a.X0 <= b.X1 && a.X1 >= b.X0) unite(parents, j, k);
      if (a.X1 < b.X1)
        ++j;
      else
        ++k;
    }
  }

  // Gather one component per root, in the order of the roots' first runs.
  // A run is supported when a run of the layer below on the same row shares
  // at least one column with it; both lists are ascending and disjoint, so
  // one cursor per row suffices.
  // A component's root is its first run (unite keeps the smaller index), and
  // each run's parent comes before it, so when a run is reached its parent
  // already points at the root: the run whose parent is itself opens a new
  // component and later runs take their root's.
  auto& compOf = scratch.compOf;
  auto& comps = scratch.comps;
  compOf.resize(n);
  comps.clear();
  const size_t belowRows = below.rows();
  for (size_t y = 0; y < rows; ++y) {
    int32_t q = 0, qe = 0;
    if (y < belowRows) {
      q = below.row[y];
      qe = below.row[y + 1];
    }
    for (int32_t i = cur.row[y]; i < cur.row[y + 1]; ++i) {
      const Run& r = cur.runs[i];
      const int32_t root = parents[parents[i]];
      parents[i] = root;
      if (root == i) {
        compOf[i] = static_cast<int32_t>(comps.size());
        IslandScratch::Component c;
        c.minX = r.X0;
        c.maxX = r.X1;
        c.minY = r.Y;
        c.maxY = r.Y + 1;
        comps.push_back(c);
      } else {
        compOf[i] = compOf[root];
      }
      IslandScratch::Component& c = comps[static_cast<size_t>(compOf[i])];
      // A supported component is no island, so its measures are not needed.
      if (c.supported) continue;
      const int64_t len = r.X1 - r.X0;
      c.minX = std::min(c.minX, r.X0);
      c.maxX = std::max(c.maxX, r.X1);
      c.minY = std::min(c.minY, r.Y);
      c.maxY = std::max(c.maxY, r.Y + 1);
      c.pixels += len;
      c.sx += static_cast<double>(int64_t(r.X0) + r.X1 - 1) * static_cast<double>(len) / 2;
      c.sy += static_cast<double>(r.Y) * static_cast<double>(len);
      while (q < qe && below.runs[q].X1 <= r.X0) ++q;
      if (q < qe && below.runs[q].X0 < r.X1) c.supported = true;
    }
  }

  const double pixelArea = file.Printer.PixelX * file.Printer.PixelY / 1e6;
  // Each component that becomes an island keeps its place in out; the
  // others get -1.
  std::vector<int32_t> slot;
  if (withRuns) slot.assign(comps.size(), -1);
  for (size_t k = 0; k < comps.size(); ++k) {
    const IslandScratch::Component& c = comps[k];
    if (c.supported) continue;
    IslandShape s;
    s.Layer = layer;
    s.Pixels = c.pixels;
    s.AreaMM2 = pixelArea * static_cast<double>(c.pixels);
    s.MinX = c.minX;
    s.MinY = c.minY;
    s.MaxX = c.maxX;
    s.MaxY = c.maxY;
    s.CX = c.sx / static_cast<double>(c.pixels);
    s.CY = c.sy / static_cast<double>(c.pixels);
    if (withRuns) slot[k] = static_cast<int32_t>(out.size());
    out.push_back(std::move(s));
  }
  if (withRuns) {
    for (size_t i = 0; i < n; ++i) {
      const int32_t s = slot[static_cast<size_t>(compOf[i])];
      if (s >= 0) out[s].Runs.push_back(cur.runs[i]);
    }
  }
  return out;
}

}  // namespace detail

core::Result<std::vector<IslandShape>> IslandsAt(const slice::File& file, int64_t layer) {
  if (layer <= 0) return std::vector<IslandShape>{};
  detail::RunLayer below, cur;
  CORE_TRY(detail::readRuns(file, layer - 1, below));
  CORE_TRY(detail::readRuns(file, layer, cur));
  detail::IslandScratch scratch;
  return detail::findIslands(file, layer, below, cur, scratch, true);
}

}  // namespace analysis
