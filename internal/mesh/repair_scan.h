// The passes of the mesh repair that read every triangle, run on all cores:
// which vertices may lie on a boundary edge, and the connected parts with
// their volumes and boxes. Results are the same whatever the number of
// workers. Nothing here is used outside the repair and its tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "core/parallel.h"
#include "mesh/mesh.h"

namespace mesh {

// Triangles or vertices per piece of work. Fixed, so that the pieces, and
// whatever is merged from them in order, are the same on any number of
// workers.
constexpr size_t kChunk = size_t{1} << 14;

inline size_t chunksOf(size_t n) { return static_cast<size_t>(core::ChunkCount(n, kChunk)); }

// Calls fn(chunk, begin, end) for every chunk of [0, n) on `workers`
// threads (0 for all).
template <class F>
void forChunks(size_t n, int workers, F&& fn) {
  core::ParallelForChunks(n, kChunk, workers, std::forward<F>(fn));
}

// A triangle the repair works with: three distinct indices inside the mesh.
inline bool usable(const Triangle& t, size_t nv) {
  return t[0] < nv && t[1] < nv && t[2] < nv && t[0] != t[1] && t[1] != t[2] && t[0] != t[2];
}

// The mesh's triangles followed by the caps, without copying either.
struct triangles {
  const Mesh& m;
  const std::vector<Triangle>& caps;
  size_t size() const { return m.T.size() + caps.size(); }
  const Triangle& operator[](size_t i) const {
    return i < m.T.size() ? m.T[i] : caps[i - m.T.size()];
  }
};

// Per vertex, 1 when its edges do not pair up: the mixed sum of the vertices
// its edges lead to minus that of the vertices whose edges lead to it is not
// 0 (modulo 2^64). Around a vertex of a closed, consistently wound surface
// every edge a→b is matched by b→a, so the sum is 0; a vertex on a boundary
// edge is left with a non-zero sum (but for a 2^-64 chance). `any` tells
// whether a vertex is flagged. workers: threads, 0 for all.
std::vector<uint8_t> boundaryVertices(const Mesh& m, bool& any, int workers);

// One connected part of the triangles.
struct part {
  double volume = 0;           // enclosed volume, summed in triangle order
  Box box;                     // of its triangles' corners
  uint32_t vertex = 0;         // corner 0 of its first triangle
  std::vector<uint32_t> tris;  // its triangles, filled only when containment is asked
};

// The connected parts of the triangles (linked through shared vertices),
// numbered by first triangle, and in `of` the part of every triangle (-1 for
// triangles the repair does not use). workers: threads, 0 for all.
std::vector<part> partsOf(const triangles& ts, std::vector<int32_t>& of, int workers);

// Fills every part's `tris` with its triangles in triangle order, from the
// part of every triangle in `of`. workers: threads, 0 for all.
void listTriangles(std::vector<part>& parts, const std::vector<int32_t>& of, int workers);

}  // namespace mesh
