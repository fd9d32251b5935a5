#include <algorithm>
#include <limits>

#include "hollow/grid.h"

namespace hollow::detail {

namespace {

// Calls visit(neighbour) for the six neighbours of c inside the grid, in the
// order -x, +x, -y, +y, -z, +z.
template <class F>
inline void neighbours(int32_t c, int nx, int ny, int nz, F&& visit) {
  const int64_t plane = int64_t(nx) * ny;
  const int x = int(c % nx);
  const int y = int((c / nx) % ny);
  const int z = int(c / plane);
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
void floodWith(std::span<int32_t> labels, int32_t start, int32_t label, int nx, int ny, int nz,
               std::vector<int32_t>& stack, std::vector<int32_t>& members) {
  const int32_t plane = int32_t(int64_t(nx) * ny);
  stack.clear();
  labels[start] = label;
  stack.push_back(start);
  auto visit = [&](int32_t m) {
    if (labels[m] == -1) {
      labels[m] = label;
      stack.push_back(m);
    }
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

void flood(std::span<int32_t> labels, int32_t start, int32_t label, int nx, int ny, int nz,
           std::vector<int32_t>& stack, std::vector<int32_t>& members, bool interior) {
  if (interior) {
    floodWith<true>(labels, start, label, nx, ny, nz, stack, members);
  } else {
    floodWith<false>(labels, start, label, nx, ny, nz, stack, members);
  }
}

void fill(std::span<int32_t> labels, int32_t start, int32_t label, int nx, int ny, int nz) {
  std::vector<int32_t> stack;
  labels[start] = 0;
  stack.push_back(start);
  while (!stack.empty()) {
    int32_t c = stack.back();
    stack.pop_back();
    neighbours(c, nx, ny, nz, [&](int32_t m) {
      if (labels[m] == label) {
        labels[m] = 0;
        stack.push_back(m);
      }
    });
  }
}

std::pair<int32_t, int32_t> extremes(std::span<const int32_t> members, int nx, int ny) {
  if (members.empty()) return {-1, -1};
  const int32_t plane = int32_t(int64_t(nx) * ny);
  int32_t lo = INT32_MAX, hi = -1;
  for (int32_t m : members) {
    const int32_t z = m / plane;
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  // Only members on the two end layers matter: gather them once.
  std::vector<int32_t> bottom, top;
  for (int32_t m : members) {
    const int32_t z = m / plane;
    if (z == lo) bottom.push_back(m);
    if (z == hi) top.push_back(m);
  }
  auto nearest = [&](const std::vector<int32_t>& layer) {
    double sx = 0, sy = 0;
    for (int32_t m : layer) {
      Coords c = coords(m, nx, plane);
      sx += double(c.x);
      sy += double(c.y);
    }
    const double cx = sx / double(layer.size()), cy = sy / double(layer.size());
    int32_t best = layer[0];
    double bestD = std::numeric_limits<double>::infinity();
    for (int32_t m : layer) {
      Coords c = coords(m, nx, plane);
      const double dx = double(c.x) - cx, dy = double(c.y) - cy;
      const double d = dx * dx + dy * dy;
      if (d < bestD) bestD = d, best = m;
    }
    return best;
  };
  return {nearest(bottom), nearest(top)};
}

}  // namespace hollow::detail
