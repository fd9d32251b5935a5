// Mesh reduction by vertex clustering on a uniform grid, retried with coarser
// grids until the triangle target is met. The reduced copy serves scoring and
// preview decisions only.
//
// Vertices are gathered into grid cells and triangles deduplicated by
// first-appearance numbering (FirstAppearance) on all cores, which gives the
// clusters and triangles of one ordered pass: clusters numbered by their
// first vertex, each cluster's vertex the mean of its members summed in
// vertex order, and triangles kept at their first appearance.
#include "mesh/simplify.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/parallel.h"
#include "mesh/numbering.h"

namespace mesh {

namespace {

// A grid cell, or a triangle's cluster numbers turned to start at the lowest.
struct Key {
  uint32_t A, B, C;
  friend bool operator==(const Key&, const Key&) = default;
};

// A function object rather than a function, so the numbering inlines it.
constexpr auto keyHash = [](const Key& k) -> uint64_t {
  uint64_t h =
      k.A * 0x9E3779B97F4A7C15ull ^ k.B * 0xC2B2AE3D27D4EB4Full ^ k.C * 0x165667B19E3779F9ull;
  return h ^ (h >> 31);
};

// The grid cell index of one coordinate offset. A zero or non-finite cell size
// (all vertices coincident, or non-finite input) gives NaN or infinite
// quotients; those, like negative ones, fall into cell 0 and huge ones into
// the last representable cell, so no conversion is ever undefined.
int32_t cellIndex(float offset, float cell) {
  float q = offset / cell;
  if (!(q >= 0)) return 0;
  if (q >= 2147483520.0f) return INT32_MAX;
  return static_cast<int32_t>(q);
}

struct Cluster {
  Vec Sum;
  float Count = 0;
};

// Numberings kept from one grid to the next, so their storage is reused.
struct Scratch {
  FirstAppearance<Key> Cells, Tris;
};

constexpr int64_t kChunk = 1 << 13;  // clusters or triangles per output chunk

// Calls fn(k) for every k in [0, n) on `workers` threads, in chunks.
template <class F>
void forChunks(size_t n, int workers, F&& fn) {
  core::ParallelForChunks(n, kChunk, workers, [&](size_t, size_t b, size_t e) {
    for (size_t k = b; k < e; ++k) fn(k);
  });
}

std::vector<Vec> clusterVertices(const Mesh& m, float cell, Vec origin, int workers, Scratch& s) {
  const Vec* v = m.V.data();
  s.Cells.Number(
      m.V.size(), workers,
      [&](size_t i) -> std::optional<Key> {
        return Key{static_cast<uint32_t>(cellIndex(v[i].X - origin.X, cell)),
                   static_cast<uint32_t>(cellIndex(v[i].Y - origin.Y, cell)),
                   static_cast<uint32_t>(cellIndex(v[i].Z - origin.Z, cell))};
      },
      keyHash);
  std::vector<Cluster> clusters(s.Cells.Count());
  s.Cells.ForEachInGroupOrder(workers, [&](size_t i, uint32_t k) {
    Cluster& c = clusters[k];
    c.Sum = c.Sum.Add(v[i]);
    c.Count += 1;
  });
  std::vector<Vec> verts(clusters.size());
  forChunks(verts.size(), workers,
            [&](size_t k) { verts[k] = clusters[k].Sum.Scale(1 / clusters[k].Count); });
  return verts;
}

// The triangles between clusters: collapsed ones dropped, and of those equal
// up to rotation of their corners only the first kept.
std::vector<Triangle> clusterTriangles(const Mesh& m, int workers, Scratch& s) {
  const Triangle* t = m.T.data();
  s.Tris.Number(
      m.T.size(), workers,
      [&](size_t i) -> std::optional<Key> {
        const uint32_t a = s.Cells.Of(t[i][0]), b = s.Cells.Of(t[i][1]), c = s.Cells.Of(t[i][2]);
        if (a == b || b == c || a == c) return std::nullopt;
        return a < b && a < c ? Key{a, b, c} : (b < c ? Key{b, c, a} : Key{c, a, b});
      },
      keyHash);
  const std::vector<uint32_t>& firsts = s.Tris.Firsts();
  std::vector<Triangle> tris(firsts.size());
  forChunks(tris.size(), workers, [&](size_t k) {
    const Triangle& f = t[firsts[k]];
    tris[k] = {s.Cells.Of(f[0]), s.Cells.Of(f[1]), s.Cells.Of(f[2])};
  });
  return tris;
}

Mesh cluster(const Mesh& m, float cell, Vec origin, int workers, Scratch& s) {
  std::vector<Vec> verts = clusterVertices(m, cell, origin, workers, s);
  std::vector<Triangle> tris = clusterTriangles(m, workers, s);
  return Mesh{List<Vec>(std::move(verts)), List<Triangle>(std::move(tris))};
}

}  // namespace

Mesh SimplifyOn(const Mesh& m, int target, int workers) {
  if (target >= 0 && static_cast<size_t>(target) >= m.T.size()) return m;
  Box b = m.Bounds();
  float d = b.Hi.Sub(b.Lo).Len();
  double e = std::sqrt(target * 0.5);
  Scratch s;
  while (true) {
    Mesh out = cluster(m, d / static_cast<float>(e), b.Lo, workers, s);
    if (target >= 0 && out.T.size() <= static_cast<size_t>(target)) return out;
    // NaN (a negative target) stops as well as a grid that is coarse enough.
    if (!(e >= 8)) return out;
    e = 0.8 * e;
  }
}

Mesh Mesh::Simplify(int target) const { return SimplifyOn(*this, target, 0); }

}  // namespace mesh
