// The coarse voxel volume of the 3D view, filled slab by slab (one slab = one
// z index of cells) on all cores from the lit runs of the layers.
#include <algorithm>
#include <atomic>
#include <cmath>

#include "analysis/internal.h"
#include "core/text.h"

namespace analysis {

namespace {

// The grid dimensions for a box and a cell count; an error when the grid would
// be out of all proportion to the requested size (a degenerate pixel pitch or
// layer table), which would otherwise allocate without bound.
core::Status sizeGrid(const slice::File& file, const Box& box, int cells, Volume& v) {
  const slice::Printer& pr = file.Printer;
  const slice::Layer& last = file.Layers.back();
  const double t = last.Thickness > 0 ? last.Thickness : 0.05;
  const int64_t bw = int64_t(box.MaxX) - box.MinX, bh = int64_t(box.MaxY) - box.MinY;
  const int64_t layers = file.LayerCount();
  const double width = pr.PixelX * static_cast<double>(bw) / 1000;
  const double depth = pr.PixelY * static_cast<double>(bh) / 1000;
  const double height = last.Z + last.Thickness;
  const double e = std::fmax(std::fmax(width, depth), height) / cells;

  const int64_t cellX = core::RoundClamp(e * 1000 / pr.PixelX, 1, INT32_MAX);
  const int64_t cellY = core::RoundClamp(e * 1000 / pr.PixelY, 1, INT32_MAX);
  const int64_t perCell = core::RoundClamp(e / t, 1, INT32_MAX);
  const int64_t nx = (bw + cellX - 1) / cellX;
  const int64_t ny = (bh + cellY - 1) / cellY;
  const int64_t nz = (layers + perCell - 1) / perCell;
  const double limit = std::pow(2.0 * cells + 2, 3);
  if (nx > INT32_MAX || ny > INT32_MAX || nz > INT32_MAX ||
      static_cast<double>(nx) * static_cast<double>(ny) * static_cast<double>(nz) > limit)
    return core::Error(core::Sprintf("voxel grid %lldx%lldx%lld is too large for %d cells",
                                     static_cast<long long>(nx), static_cast<long long>(ny),
                                     static_cast<long long>(nz), cells));
  v.NX = static_cast<int>(nx);
  v.NY = static_cast<int>(ny);
  v.NZ = static_cast<int>(nz);
  v.X0 = box.MinX;
  v.Y0 = box.MinY;
  v.CellX = static_cast<int>(cellX);
  v.CellY = static_cast<int>(cellY);
  v.Layers = static_cast<int>(perCell);
  v.CellMM = {static_cast<double>(cellX) * pr.PixelX / 1000,
              static_cast<double>(cellY) * pr.PixelY / 1000, t * static_cast<double>(perCell)};
  v.SizeMM = {static_cast<double>(nx) * v.CellMM[0], static_cast<double>(ny) * v.CellMM[1],
              t * static_cast<double>(perCell) * static_cast<double>(nz)};
  v.Data.assign(static_cast<size_t>(nx * ny * nz), 0);
  return core::Ok();
}

// Adds the lit pixels of one layer's runs to the per-cell counters of a slab.
void countRuns(const detail::RunLayer& runs, const Volume& v, std::vector<uint64_t>& counts) {
  const int64_t spanX = int64_t(v.NX) * v.CellX;
  for (const Run& r : runs.runs) {
    if (r.Y < v.Y0) continue;
    const int64_t cy = (int64_t(r.Y) - v.Y0) / v.CellY;
    if (cy >= v.NY) continue;
    int64_t a = std::max<int64_t>(int64_t(r.X0) - v.X0, 0);
    const int64_t b = std::min<int64_t>(int64_t(r.X1) - v.X0, spanX);
    uint64_t* row = counts.data() + cy * v.NX;
    while (a < b) {
      const int64_t cx = a / v.CellX;
      const int64_t end = std::min(b, (cx + 1) * v.CellX);
      row[cx] += static_cast<uint64_t>(end - a);
      a = end;
    }
  }
}

// Fills slab z of the volume. Cancelled on a stop request; returns early with
// no error when another worker has failed.
core::Status fillSlab(const slice::File& file, int64_t z, Volume& v, detail::RunLayer& runs,
                      std::vector<uint64_t>& counts, std::stop_token stop,
                      const std::atomic<bool>& failed, Progress* progress) {
  std::fill(counts.begin(), counts.end(), 0);
  const int64_t first = z * v.Layers;
  const int64_t end = std::min<int64_t>(first + v.Layers, file.LayerCount());
  for (int64_t i = first; i < end; ++i) {
    if (stop.stop_requested()) return core::Cancelled();
    if (failed.load(std::memory_order_relaxed)) return core::Ok();
    CORE_TRY(detail::readRuns(file, i, runs));
    countRuns(runs, v, counts);
    if (progress != nullptr) progress->Add();
  }
  // The divisor is always the full cell, so partly covered cells at the top
  // and the far edges read fainter.
  const double full = double(v.CellX) * double(v.CellY) * double(v.Layers);
  uint8_t* out = v.Data.data() + z * int64_t(v.NX) * v.NY;
  for (size_t k = 0; k < counts.size(); ++k)
    out[k] =
        static_cast<uint8_t>(core::RoundClamp(static_cast<double>(counts[k]) / full * 255, 0, 255));
  return core::Ok();
}

}  // namespace

core::Result<Volume> BuildVolume(std::stop_token stop, const slice::File& file, const Box& box,
                                 int cells, Progress* progress, const Options& options) {
  if (box.Empty || file.Layers.empty() || box.MaxX <= box.MinX || box.MaxY <= box.MinY)
    return Volume{};
  if (cells < 1)
    return core::Error(core::Sprintf("voxel volume needs at least one cell, got %d", cells));
  CORE_TRY(detail::checkGrid(file));
  Volume v;
  CORE_TRY(sizeGrid(file, box, cells, v));
  if (progress != nullptr) progress->Reset(file.LayerCount());

  const int64_t slabs = v.NZ;
  int workers = options.Workers > 0 ? options.Workers : core::Workers();
  workers = static_cast<int>(std::clamp<int64_t>(slabs, 1, workers));
  std::atomic<int64_t> next{0};
  std::atomic<bool> failed{false};
  core::Status st = core::ParallelFor(workers, workers, stop, [&](int64_t) -> core::Status {
    detail::RunLayer runs;
    std::vector<uint64_t> counts(static_cast<size_t>(v.NX) * static_cast<size_t>(v.NY));
    for (;;) {
      if (failed.load(std::memory_order_relaxed)) return core::Ok();
      const int64_t z = next.fetch_add(1);
      if (z >= slabs) return core::Ok();
      core::Status s = fillSlab(file, z, v, runs, counts, stop, failed, progress);
      if (!s.ok()) {
        failed = true;
        return s;
      }
    }
  });
  if (!st.ok()) return st.error();
  return v;
}

}  // namespace analysis
