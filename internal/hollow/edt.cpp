#include <algorithm>
#include <cstddef>
#include <limits>

#include "core/parallel.h"
#include "hollow/grid.h"

namespace hollow::detail {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Lines of the y and z passes are gathered this many at a time from adjacent
// x columns, so each row of the copy reads one short contiguous block.
constexpr int kGroup = 16;
// Rows of the x pass handed out per task.
constexpr int kRows = 64;

// One worker's buffers, reused across the lines of a pass.
struct Scratch {
  std::vector<float> f, d, z;
  std::vector<int> v;
  void fit(size_t n, size_t lines) {
    if (f.size() < n * lines) f.resize(n * lines);
    if (d.size() < n) d.resize(n);
    if (v.size() < n) v.resize(n);
    if (z.size() < n + 1) z.resize(n + 1);
  }
};

Scratch& scratch() {
  thread_local Scratch s;
  return s;
}

void line(Scratch& s, float* f, int n) {
  dt1({f, size_t(n)}, {s.d.data(), size_t(n)}, {s.v.data(), size_t(n)},
      {s.z.data(), size_t(n) + 1});
  std::copy_n(s.d.data(), n, f);
}

// Pass along x: each row is contiguous.
core::Status passX(std::stop_token stop, float* g, int nx, int64_t rows, int workers) {
  int64_t tasks = (rows + kRows - 1) / kRows;
  return core::ParallelFor(tasks, workers, stop, [&](int64_t t) {
    Scratch& s = scratch();
    s.fit(size_t(nx), 1);
    int64_t end = std::min(rows, (t + 1) * kRows);
    for (int64_t r = t * kRows; r < end; ++r) {
      float* f = g + r * nx;
      std::copy_n(f, nx, s.f.data());
      line(s, s.f.data(), nx);
      std::copy_n(s.f.data(), nx, f);
    }
  });
}

// Pass along a strided axis: lines start at x + plane * outer, step `stride`
// and have n cells, for x in [0, nx) and outer in [0, outers).
core::Status passStrided(std::stop_token stop, float* g, int nx, int64_t outers, int64_t plane,
                         int64_t stride, int n, int workers) {
  int64_t groupsPerOuter = (nx + kGroup - 1) / kGroup;
  return core::ParallelFor(outers * groupsPerOuter, workers, stop, [&](int64_t t) {
    Scratch& s = scratch();
    s.fit(size_t(n), kGroup);
    int64_t outer = t / groupsPerOuter;
    int x0 = int(t % groupsPerOuter) * kGroup;
    int w = std::min(kGroup, nx - x0);
    float* base = g + outer * plane + x0;
    for (int i = 0; i < n; ++i) {
      const float* row = base + i * stride;
      for (int k = 0; k < w; ++k) s.f[size_t(k) * n + i] = row[k];
    }
    for (int k = 0; k < w; ++k) line(s, s.f.data() + size_t(k) * n, n);
    for (int i = 0; i < n; ++i) {
      float* row = base + i * stride;
      for (int k = 0; k < w; ++k) row[k] = s.f[size_t(k) * n + i];
    }
  });
}

}  // namespace

void dt1(std::span<const float> f, std::span<float> d, std::span<int> v, std::span<float> z) {
  const int n = int(f.size());
  int k = -1;
  for (int i = 0; i < n; ++i) {
    if (f[i] == kInf) continue;
    const float fi = f[i] + float(i) * float(i);
    bool placed = false;
    while (k >= 0) {
      const int vk = v[k];
      const float s = (fi - (f[vk] + float(vk) * float(vk))) / float(2 * i - 2 * vk);
      if (s <= z[k]) {
        --k;
        continue;
      }
      ++k;
      v[k] = i;
      z[k] = s;
      z[k + 1] = kInf;
      placed = true;
      break;
    }
    if (!placed) {
      v[0] = i;
      z[0] = -kInf;
      z[1] = kInf;
      k = 0;
    }
  }
  if (k < 0) {
    std::fill(d.begin(), d.end(), kInf);
    return;
  }
  int j = 0;
  for (int q = 0; q < n; ++q) {
    while (z[j + 1] < float(q)) ++j;
    const float dq = float(q - v[j]);
    d[q] = dq * dq + f[v[j]];
  }
}

core::Status edt3(std::stop_token stop, std::span<float> grid, int nx, int ny, int nz,
                  int workers) {
  if (nx <= 0 || ny <= 0 || nz <= 0) return core::Ok();
  float* g = grid.data();
  const int64_t plane = int64_t(nx) * ny;
  CORE_TRY(passX(stop, g, nx, int64_t(ny) * nz, workers));
  CORE_TRY(passStrided(stop, g, nx, nz, plane, nx, ny, workers));
  CORE_TRY(passStrided(stop, g, nx, ny, nx, plane, nz, workers));
  return core::Ok();
}

}  // namespace hollow::detail
