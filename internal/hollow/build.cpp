// Build: voxel size and grid, voxelising through the slicer, the distance
// transform, the core threshold, cavity labelling and the later steps in
// order (holes, lattice, pillars, drills, runs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <limits>
#include <memory>
#include <new>

#include "core/parallel.h"
#include "core/text.h"
#include "format/pw0/pw0.h"
#include "hollow/grid.h"
#include "hollow/hollow.h"
#include "hollow/work.h"
#include "slicer/slicer.h"

namespace hollow {

Options DefaultHollow() { return Options{}; }

Vec Result::center(int64_t idx) const {
  const int64_t x = idx % nx, y = (idx / nx) % ny, z = idx / (int64_t(nx) * ny);
  return {origin.X + Voxel * (float(x) + 0.5f), origin.Y + Voxel * (float(y) + 0.5f),
          origin.Z + Voxel * (float(z) + 0.5f)};
}

std::pair<Vec, Vec> Result::box(std::span<const int32_t> members) const {
  const detail::Bounds b = detail::bounds(members, nx, ny);
  return {{float(b.lo[0]) * Voxel + origin.X, float(b.lo[1]) * Voxel + origin.Y,
           float(b.lo[2]) * Voxel + origin.Z},
          {float(b.hi[0] + 1) * Voxel + origin.X, float(b.hi[1] + 1) * Voxel + origin.Y,
           float(b.hi[2] + 1) * Voxel + origin.Z}};
}

namespace {

using Clock = std::chrono::steady_clock;

// Seconds since t; moves t to now.
double lap(Clock::time_point& t) {
  auto now = Clock::now();
  double s = std::chrono::duration<double>(now - t).count();
  t = now;
  return s;
}

bool finite(Vec p) { return std::isfinite(p.X) && std::isfinite(p.Y) && std::isfinite(p.Z); }

// Voxel size, origin and grid size of a model.
core::Status plan(const mesh::Mesh& m, const Options& opt, Result& r) {
  // A wall of 0 would hollow out every inside voxel, and NaN or infinity
  // would make the grid size undefined.
  if (!std::isfinite(opt.WallMM) || !(opt.WallMM > 0))
    return core::Error(core::Sprintf("hollow: wall thickness %s mm is not above 0",
                                     core::FormatG(opt.WallMM).c_str()));
  for (Vec p : m.V)
    if (!finite(p)) return core::Error("hollow: model has non-finite coordinates");
  const mesh::Box b = m.Bounds();
  const Vec s = b.Hi - b.Lo;
  const int budget = std::max(opt.MaxVoxels, 1000000);
  const double cube = std::cbrt(double(s.X * s.Y * s.Z) / double(budget));
  const float v = std::max({0.25f * opt.WallMM, float(cube), 0.08f});
  const double n[3] = {std::floor(double((s.X + 4 * v) / v)) + 1,
                       std::floor(double((s.Y + 4 * v) / v)) + 1,
                       std::floor(double((s.Z + 4 * v) / v)) + 1};
  const double cells = n[0] * n[1] * n[2];
  // Labels and member lists hold cell indices as int32.
  if (!std::isfinite(v) || !(cells <= double(detail::kMaxCells)))
    return core::Error(core::Sprintf("hollow: a voxel grid of %s cells is too large",
                                     core::FormatG(std::isfinite(cells) ? cells : 0).c_str()));
  r.Voxel = v;
  r.origin = {b.Lo.X - 2 * v, b.Lo.Y - 2 * v, b.Lo.Z - 2 * v};
  r.nx = int(n[0]);
  r.ny = int(n[1]);
  r.nz = int(n[2]);
  return core::Ok();
}

// Slices the model moved into the grid's frame, one layer per voxel layer,
// and marks the voxels whose centres are lit: +inf distance and inside.
core::Status voxelise(std::stop_token stop, const mesh::Mesh& m, const Result& r,
                      std::span<float> dist, std::span<uint8_t> inside) {
  std::vector<Vec> moved(m.V.size());
  for (size_t i = 0; i < moved.size(); ++i) moved[i] = m.V[i] - r.origin;
  mesh::Mesh local;
  local.V = mesh::List<Vec>(std::move(moved));
  local.T = m.T;
  slicer::Options so;
  so.Raster = {r.nx, r.ny, double(r.Voxel), double(r.Voxel), false};
  so.LayerHeight = double(r.Voxel);
  so.Layers = r.nz;
  auto layers = slicer::Slice(stop, std::span<const mesh::Mesh>(&local, 1), nullptr, so);
  if (!layers.ok()) return layers.error();
  const int64_t plane = int64_t(r.nx) * r.ny;
  const int64_t n = std::min<int64_t>(r.nz, int64_t(layers->size()));
  // Both grids arrive unfilled: each plane is cleared by the thread that
  // marks it, which also spreads the first touch of their pages.
  return core::ParallelFor(r.nz, 0, stop, [&](int64_t z) -> core::Status {
    float* d = dist.data() + z * plane;
    uint8_t* in = inside.data() + z * plane;
    std::fill(d, d + plane, 0.0f);
    std::fill(in, in + plane, uint8_t(0));
    if (z >= n) return core::Ok();
    return pw0::Runs(
        (*layers)[size_t(z)].Image, r.nx, r.ny, [&](int64_t y, int64_t x0, int64_t x1) {
          std::fill(d + y * r.nx + x0, d + y * r.nx + x1, std::numeric_limits<float>::infinity());
          std::fill(in + y * r.nx + x0, in + y * r.nx + x1, uint8_t(1));
        });
  });
}

// The cavity runs of every row.
core::Status buildRuns(std::stop_token stop, Result& r, std::span<const int32_t> labels) {
  r.runs.assign(size_t(r.ny) * r.nz, {});
  return core::ParallelFor(r.nz, 0, stop, [&](int64_t z) {
    for (int y = 0; y < r.ny; ++y) {
      const int32_t* row = labels.data() + (y + int64_t(r.ny) * z) * r.nx;
      auto& out = r.runs[size_t(y + int64_t(r.ny) * z)];
      for (int x = 0; x < r.nx;) {
        if (row[x] <= 0) {
          ++x;
          continue;
        }
        int x0 = x;
        while (x < r.nx && row[x] > 0) ++x;
        out.push_back({x0, x});
      }
    }
  });
}

core::Result<std::shared_ptr<const Result>> build(std::stop_token stop, const mesh::Mesh& m,
                                                  const Options& opt, Stages& st) {
  auto res = std::make_shared<Result>();
  Result& r = *res;
  CORE_TRY(plan(m, opt, r));
  const int64_t cells = int64_t(r.nx) * r.ny * r.nz;
  auto t = Clock::now();

  // The grids start unfilled and are filled plane by plane on all cores
  // (voxelise, the threshold pass): filling them here would touch every
  // page on one thread.
  const auto insideStore = std::make_unique_for_overwrite<uint8_t[]>(size_t(cells));
  const std::span<uint8_t> inside(insideStore.get(), size_t(cells));
  std::unique_ptr<int32_t[]> labelStore;
  std::span<int32_t> labels;
  {
    const auto distStore = std::make_unique_for_overwrite<float[]>(size_t(cells));
    const std::span<float> dist(distStore.get(), size_t(cells));
    CORE_TRY(voxelise(stop, m, r, dist, inside));
    st.Voxelise = lap(t);
    CORE_TRY(detail::edt3(stop, dist, r.nx, r.ny, r.nz));
    st.Distance = lap(t);
    const float th = opt.WallMM / r.Voxel + 0.5f;
    const float t2 = th * th;
    labelStore = std::make_unique_for_overwrite<int32_t[]>(size_t(cells));
    labels = {labelStore.get(), size_t(cells)};
    const int64_t plane = int64_t(r.nx) * r.ny;
    CORE_TRY(core::ParallelFor(r.nz, 0, stop, [&](int64_t z) {
      for (int64_t i = z * plane; i < (z + 1) * plane; ++i)
        labels[size_t(i)] = dist[size_t(i)] > t2 ? -1 : 0;
    }));
  }

  const double unit = double(r.Voxel) * double(r.Voxel) * double(r.Voxel) / 1000;
  std::vector<int32_t> stack, members;
  detail::PaintState paint;
  double holeTime = 0;
  int32_t found = 0;
  // The outside margin keeps the core off the grid's boundary.
  const bool interior = detail::boundaryClear(labels, r.nx, r.ny, r.nz);
  detail::Unwalked core(labels);
  // One list long enough for the largest cavity, so it never grows by copying.
  members.reserve(size_t(core.Count()));
  for (int64_t c = core.Next(0); c >= 0; c = core.Next(c + 1)) {
    if (stop.stop_requested()) return core::Cancelled();
    const int32_t label = ++found;
    members.clear();
    detail::flood(core, int32_t(c), r.nx, r.ny, r.nz, stack, members, interior);
    const double V = double(members.size()) * unit;
    if (opt.MinCavity > V) {
      ++r.Filled;
      detail::assign(labels, members, 0);
      continue;
    }
    detail::assign(labels, members, label);
    const int i = int(r.Cavities.size());
    const auto ends = detail::extremes(members, r.nx, r.ny);
    Cavity cav;
    cav.Low = r.center(ends.first);
    cav.High = r.center(ends.second);
    std::tie(cav.Min, cav.Max) = r.box(members);
    cav.VolumeML = V;
    r.cavOf[label] = i;
    r.Cavities.push_back(cav);
    r.SavedML += V;
    auto h0 = Clock::now();
    detail::autoHoles(r, inside, members, ends, i, V, m, opt, paint);
    holeTime += std::chrono::duration<double>(Clock::now() - h0).count();
  }
  st.Label = lap(t) - holeTime;
  if (stop.stop_requested()) return core::Cancelled();

  detail::applyLattice(r, opt);
  if (!opt.NoPillars) detail::pillars(r, inside, labels);
  st.Lattice = lap(t);
  for (size_t i = 0; i < opt.Drills.size(); ++i)
    r.Holes.push_back(detail::place(r, labels, int(i), opt.Drills[i], opt));
  st.Holes = holeTime + lap(t);
  CORE_TRY(buildRuns(stop, r, labels));
  st.Runs = lap(t);
  return std::shared_ptr<const Result>(std::move(res));
}

}  // namespace

core::Result<std::shared_ptr<const Result>> Build(std::stop_token stop, const mesh::Mesh& m,
                                                  const Options& opt, Stages* stages) {
  Stages local;
  try {
    return build(stop, m, opt, stages ? *stages : local);
  } catch (const std::bad_alloc&) {
    return core::Error("hollow: not enough memory for the voxel grid");
  }
}

}  // namespace hollow
