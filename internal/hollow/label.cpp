/*
 * Finds the connected regions of cells labelled -1 in a voxel grid and measures them. Unwalked
 * holds one bit per such cell, and flood takes cells out of it while it collects a region's member
 * list. The labels themselves stay untouched until assign writes the region's label through that
 * list. bounds and extremes work on the same list, splitting it into parts and merging the partial
 * results. boundaryClear tells whether the faster walk without bounds checks may be used.
 */
#include <algorithm>
#include <bit>
#include <limits>

#include "core/parallel.h"
#include "hollow/grid.h"

namespace hollow::detail {

namespace {

// Calls visit(neighbour) for the six neighbours of c inside the grid, in the
// order -x, +x, -y, +y, -z, +z.
template <class F>
inline void neighbours(int32_t c, int nx, int ny, int nz, F&& visit) {
  // Cells are numbered x + nx * (y + ny * z): in a grid with nx = 4 and ny = 3, cell 17 is x = 1,
  // y = 1, z = 1.
  const int64_t plane = int64_t(nx) * ny;
  const int x = int(c % nx);
  const int y = int((c / nx) % ny);
  const int z = int(c / plane);
  // Without this check, c - 1 at x = 0 would be the last cell of another row, joining cells that
  // do not touch.
  if (x > 0) visit(c - 1);
  if (x + 1 < nx) visit(c + 1);
  if (y > 0) visit(c - nx);
  if (y + 1 < ny) visit(c + nx);
  if (z > 0) visit(int32_t(c - plane));
  if (z + 1 < nz) visit(int32_t(c + plane));
}

// The same walk without bounds checks, valid when no cell on the grid's
// boundary can join (they neither hold -1 nor the label being walked).
template <class F>
inline void interiorNeighbours(int32_t c, int32_t nx, int32_t plane, F&& visit) {
  visit(c - 1);
  visit(c + 1);
  visit(c - nx);
  visit(c + nx);
  visit(c - plane);
  visit(c + plane);
}

template <bool Interior>
void floodWith(Unwalked& core, int32_t start, int nx, int ny, int nz, std::vector<int32_t>& stack,
               std::vector<int32_t>& members) {
  const int32_t plane = int32_t(int64_t(nx) * ny);
  // Only the scratch stack is emptied; members are appended to whatever the list already holds.
  stack.clear();
  if (!core.Take(start)) return;
  stack.push_back(start);
  auto visit = [&](int32_t m) {
    // A cell is taken when it is pushed, not when it is popped. Otherwise several neighbours could
    // push it and it would appear in members more than once.
    if (core.Take(m)) stack.push_back(m);
  };
  while (!stack.empty()) {
    int32_t c = stack.back();
    stack.pop_back();
    members.push_back(c);
    if constexpr (Interior) {
      interiorNeighbours(c, nx, plane, visit);
    } else {
      neighbours(c, nx, ny, nz, visit);
    }
  }
}

}  // namespace

Unwalked::Unwalked(std::span<const int32_t> labels) : words_((labels.size() + 63) / 64, 0) {
  // The work is split by words, not by cells, so no two chunks write to the same word.
  core::ParallelForChunks(words_.size(), 4096, 0, [&](size_t, size_t b, size_t e) {
    for (size_t w = b; w < e; ++w) {
      // The last word may be partly used: 130 labels need 3 words, the last with n = 2. Its upper
      // bits stay zero, so Next and Count never see cells past the end.
      const size_t first = w * 64, n = std::min<size_t>(64, labels.size() - first);
      uint64_t bits = 0;
      for (size_t k = 0; k < n; ++k) bits |= uint64_t(labels[first + k] == -1) << k;
      words_[w] = bits;
    }
  });
}

int64_t Unwalked::Next(int64_t from) const {
  size_t w = size_t(from) >> 6;
  if (w >= words_.size()) return -1;
  // Clears the bits below `from` in its word; for from = 70 these are bits 0 to 5 of word 1, cells
  // 64 to 69.
  uint64_t bits = words_[w] & (~uint64_t(0) << (from & 63));
  while (bits == 0) {
    if (++w == words_.size()) return -1;
    bits = words_[w];
  }
  return int64_t(w * 64) + std::countr_zero(bits);
}

int64_t Unwalked::Count() const {
  int64_t n = 0;
  for (uint64_t w : words_) n += std::popcount(w);
  return n;
}

// Any nonzero label on one of the six faces gives false, not just -1. When it holds, a walk over
// -1 cells never stands on a face, so all six neighbour indices stay inside the grid.
bool boundaryClear(std::span<const int32_t> labels, int nx, int ny, int nz) {
  const int64_t plane = int64_t(nx) * ny;
  auto clear = [&](int64_t i) { return labels[size_t(i)] == 0; };
  for (int64_t i = 0; i < plane; ++i)
    if (!clear(i) || !clear(plane * (nz - 1) + i)) return false;
  for (int64_t z = 0; z < nz; ++z)
    for (int64_t x = 0; x < nx; ++x)
      if (!clear(z * plane + x) || !clear(z * plane + plane - nx + x)) return false;
  for (int64_t z = 0; z < nz; ++z)
    for (int64_t y = 0; y < ny; ++y)
      if (!clear(z * plane + y * nx) || !clear(z * plane + y * nx + nx - 1)) return false;
  return true;
}

// Pass `interior` as true only if no cell on the grid's boundary can be taken, since that walk
// checks no index. If start cannot be taken, members is left unchanged.
void flood(Unwalked& core, int32_t start, int nx, int ny, int nz, std::vector<int32_t>& stack,
           std::vector<int32_t>& members, bool interior) {
  if (interior) {
    floodWith<true>(core, start, nx, ny, nz, stack, members);
  } else {
    floodWith<false>(core, start, nx, ny, nz, stack, members);
  }
}

// Lists of up to 65536 members are written on the calling thread; longer ones are split. The
// members must be distinct for the parallel writes not to collide, which flood ensures within a
// region.
void assign(std::span<int32_t> labels, std::span<const int32_t> members, int32_t label) {
  const size_t chunk = 1 << 16;
  auto set = [&](size_t, size_t b, size_t e) {
    for (size_t k = b; k < e; ++k) labels[size_t(members[k])] = label;
  };
  if (members.size() <= chunk) {
    set(0, 0, members.size());
  } else {
    core::ParallelForChunks(members.size(), chunk, 0, set);
  }
}

void Bounds::Add(const Bounds& o) {
  for (int k = 0; k < 3; ++k) lo[k] = std::min(lo[k], o.lo[k]), hi[k] = std::max(hi[k], o.hi[k]);
}

// The limits are inclusive cell coordinates. Minimum and maximum do not depend on how the list was
// split.
Bounds bounds(std::span<const int32_t> members, int nx, int ny) {
  const int32_t plane = int32_t(int64_t(nx) * ny);
  Bounds all;
  for (const Bounds& part : overMembers<Bounds>(members, [&](size_t b, size_t e, Bounds&o) {
         for (size_t k = b; k < e; ++k) {
           const Coords c = coords(members[k], nx, plane);
           const int32_t v[3] = {c.x, c.y, c.z};
           for (int j = 0; j < 3; ++j)
             o.lo[j] = std::min(o.lo[j], v[j]), o.hi[j] = std::max(o.hi[j], v[j]);
         }
       }))
    all.Add(part);
  return all;
}

// Returns one cell on the lowest and one on the highest layer, or -1 twice for an empty list. A
// member near the centroid is chosen because the centroid itself can lie outside the region, as in
// a ring. For a region one layer thick both cells are the same.
std::pair<int32_t, int32_t> extremes(std::span<const int32_t> members, int nx, int ny) {
  if (members.empty()) return {-1, -1};
  const int32_t plane = int32_t(int64_t(nx) * ny);
  const Bounds box = bounds(members, nx, ny);
  const int32_t ends[2] = {box.lo[2], box.hi[2]};
  // Integer sums are exact in any order, so the centroids do not depend on
  // how the list was split.
  struct Sums {
    int64_t x[2] = {0, 0}, y[2] = {0, 0}, n[2] = {0, 0};
  };
  Sums sum;
  for (const Sums& part : overMembers<Sums>(members, [&](size_t b, size_t e, Sums&o) {
         for (size_t k = b; k < e; ++k) {
           const Coords c = coords(members[k], nx, plane);
           for (int j = 0; j < 2; ++j)
             if (c.z == ends[j]) o.x[j] += c.x, o.y[j] += c.y, ++o.n[j];
         }
       }))
    for (int j = 0; j < 2; ++j) sum.x[j] += part.x[j], sum.y[j] += part.y[j], sum.n[j] += part.n[j];
  double cx[2], cy[2];
  // Neither count can be zero, because both end layers come from the bounds of these same members.
  for (int j = 0; j < 2; ++j)
    cx[j] = double(sum.x[j]) / double(sum.n[j]), cy[j] = double(sum.y[j]) / double(sum.n[j]);
  // On each end layer the member nearest its centroid; a later one wins
  // only when strictly nearer.
  struct Nearest {
    // Stays -1 in a part that has no cell on that end layer, and the merge skips it.
    int32_t m[2] = {-1, -1};
    double d[2] = {std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::infinity()};
    void Take(int j, int32_t cell, double dist) {
      if (dist < d[j]) d[j] = dist, m[j] = cell;
    }
  };
  Nearest best;
  for (const Nearest& part : overMembers<Nearest>(members, [&](size_t b, size_t e, Nearest&o) {
         for (size_t k = b; k < e; ++k) {
           const Coords c = coords(members[k], nx, plane);
           for (int j = 0; j < 2; ++j) {
             if (c.z != ends[j]) continue;
             // Squared distances suffice for the comparison. Members at x = 2 and x = 3 in one row
             // have their centroid at 2.5 and tie at 0.25, so the first one taken is kept.
             const double dx = double(c.x) - cx[j], dy = double(c.y) - cy[j];
             o.Take(j, members[k], dx * dx + dy * dy);
           }
         }
       }))
    for (int j = 0; j < 2; ++j)
      if (part.m[j] >= 0) best.Take(j, part.m[j], part.d[j]);
  return {best.m[0], best.m[1]};
}

}  // namespace hollow::detail
