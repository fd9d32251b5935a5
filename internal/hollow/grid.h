// Voxel-grid machinery behind hollowing: the exact squared distance transform
// of the inside of a model and the six-connected labelling of its core.
// Private to the hollow component (build, holes and pillars use it); exposed
// in a header so the tests can compare it with brute force.
#pragma once

#include <cstdint>
#include <span>
#include <stop_token>
#include <utility>
#include <vector>

#include "core/result.h"

namespace hollow::detail {

// Largest number of cells a grid may have: member lists and labels hold
// linear indices as int32.
inline constexpr int64_t kMaxCells = INT32_MAX;

// Splits a linear index into (x, y, z) with two 32-bit divisions.
struct Coords {
  int32_t x, y, z;
};
inline Coords coords(int32_t i, int32_t nx, int32_t plane) {
  const int32_t z = i / plane, rest = i - z * plane, y = rest / nx;
  return {rest - y * nx, y, z};
}

// One-dimensional squared distance transform (lower envelope of parabolas):
// d[q] = min over i of (q - i)^2 + f[i]. Cells holding +inf never become
// parabolas; a line of +inf only stays +inf. v needs n entries, z n + 1.
void dt1(std::span<const float> f, std::span<float> d, std::span<int> v, std::span<float> z);

// Exact squared Euclidean distance transform in place on an nx*ny*nz grid of
// 0 (source) and +inf (far) cells, x fastest: three passes along x, y, z, each
// spread over `workers` threads (0: one per core). Returns the cancellation
// error when `stop` was requested during a pass.
core::Status edt3(std::stop_token stop, std::span<float> grid, int nx, int ny, int nz,
                  int workers = 0);

// Depth-first fill of the component holding -1 at `start` with `label`, over
// the six neighbours in the order -x, +x, -y, +y, -z, +z. Appends the cells to
// `members` in pop order. `interior` skips the bounds checks: pass it only
// when boundaryClear holds for the grid.
void flood(std::span<int32_t> labels, int32_t start, int32_t label, int nx, int ny, int nz,
           std::vector<int32_t>& stack, std::vector<int32_t>& members, bool interior = false);

// Every cell on the grid's boundary holds 0, so no walk can reach it.
bool boundaryClear(std::span<const int32_t> labels, int nx, int ny, int nz);

// Resets the component with `label` that holds `start` to 0 (same walk).
void fill(std::span<int32_t> labels, int32_t start, int32_t label, int nx, int ny, int nz);

// The bottom and top voxel of a member list: on the lowest and highest layer
// the member nearest that layer's centroid, the first in member order on ties.
std::pair<int32_t, int32_t> extremes(std::span<const int32_t> members, int nx, int ny);

}  // namespace hollow::detail
