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

#include "core/parallel.h"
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

// The core cells not yet walked, one bit per cell. A walk over a large grid
// jumps a whole layer at every vertical step; testing a bit map a thirty-
// second of the labels' size keeps those jumps in cache, where reading the
// labels themselves would wait on memory at nearly every step.
class Unwalked {
 public:
  // Marks every cell holding -1.
  explicit Unwalked(std::span<const int32_t> labels);
  // True once for a marked cell: clears its mark.
  bool Take(int32_t c) {
    uint64_t& w = words_[size_t(c) >> 6];
    const uint64_t bit = uint64_t(1) << (c & 63);
    if ((w & bit) == 0) return false;
    w &= ~bit;
    return true;
  }
  // The first marked cell at or after `from`, or -1 when none is left.
  int64_t Next(int64_t from) const;
  // The number of marked cells.
  int64_t Count() const;

 private:
  std::vector<uint64_t> words_;
};

// Depth-first walk of the component of marked cells holding `start`, over the
// six neighbours in the order -x, +x, -y, +y, -z, +z: clears their marks and
// appends the cells to `members` in pop order. `interior` skips the bounds
// checks: pass it only when no cell on the grid's boundary is marked.
void flood(Unwalked& core, int32_t start, int nx, int ny, int nz, std::vector<int32_t>& stack,
           std::vector<int32_t>& members, bool interior = false);

// Every cell on the grid's boundary holds 0, so no walk can reach it.
bool boundaryClear(std::span<const int32_t> labels, int nx, int ny, int nz);

// Sets labels[m] = label for every member (on all cores for large lists).
void assign(std::span<int32_t> labels, std::span<const int32_t> members, int32_t label);

// Calls fn(begin, end, part) for chunks of a member list on all cores and
// returns the parts in member order, so merging them front to back keeps
// "first in member order" on ties, as one pass would.
template <class Part, class F>
std::vector<Part> overMembers(std::span<const int32_t> members, F&& fn) {
  const size_t chunk = size_t(1) << 16;
  std::vector<Part> parts(size_t(core::ChunkCount(members.size(), chunk)));
  // Each chunk works on a part of its own stack and stores it once: parts
  // side by side in one vector would share cache lines between threads.
  core::ParallelForChunks(members.size(), chunk, 0, [&](size_t c, size_t b, size_t e) {
    Part part;
    fn(b, e, part);
    parts[c] = part;
  });
  return parts;
}

// The lowest and highest x, y and z of a non-empty member list.
struct Bounds {
  int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {-1, -1, -1};
  void Add(const Bounds& o);
};
Bounds bounds(std::span<const int32_t> members, int nx, int ny);

// The bottom and top voxel of a member list: on the lowest and highest layer
// the member nearest that layer's centroid, the first in member order on ties.
std::pair<int32_t, int32_t> extremes(std::span<const int32_t> members, int nx, int ny);

}  // namespace hollow::detail
