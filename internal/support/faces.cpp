// The face pass of the candidate points: the overhanging faces, the sloping
// underside of a lifted model and the lowest vertices with their normals (the sum of their
// triangles' cross products) and paint classes. The triangles are split among threads; each vertex
// then visits its own triangles in triangle order, so every float is the same as in one pass over
// the triangles in order.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "core/parallel.h"
#include "support/internal.h"

namespace support {

namespace {

// Triangles or vertices per task.
constexpr int64_t kBlock = 1 << 14;

int64_t blocks(size_t n) { return (int64_t(n) + kBlock - 1) / kBlock; }

// A hanging triangle and its area.
struct hang {
  uint32_t tri;
  float area;
};

}  // namespace

face faceOf(const mesh::Mesh& m, const std::vector<uint8_t>& mask, uint32_t i) {
  const mesh::Triangle& t = m.T[i];
  Vec a = m.V[t[0]], b = m.V[t[1]], c = m.V[t[2]];
  Vec x = mesh::TriCross(a, b, c);
  float E = x.Len();
  return {a, b, c, {x.X / E, x.Y / E, x.Z / E}, E / 2, i < mask.size() ? mask[i] : uint8_t(0)};
}

faceData faceScan(const mesh::Mesh& m, const std::vector<uint8_t>& mask, float cosOver,
                  bool onPlate, float bottom, int workers) {
  const size_t nv = m.V.size(), nt = m.T.size();
  const Vec* V = m.V.data();
  const mesh::Triangle* T = m.T.data();
  faceData out;

  // 1. The triangles that count (a non-zero cross product), the hanging ones
  // of each block and how many triangles each vertex belongs to.
  std::unique_ptr<uint8_t[]> used(new uint8_t[nt]);
  std::vector<std::vector<hang>> blockHangs(size_t(blocks(nt))), blockSlopes(blockHangs.size());
  std::vector<std::atomic<uint32_t>> fill(nv);
  (void)core::ParallelFor(blocks(nt), workers, {}, [&](int64_t b) {
    const size_t end = std::min(nt, size_t(b + 1) * kBlock);
    std::vector<hang>& hs = blockHangs[size_t(b)];
    std::vector<hang>& slopes = blockSlopes[size_t(b)];
    for (size_t i = size_t(b) * kBlock; i < end; ++i) {
      const mesh::Triangle& t = T[i];
      Vec a = V[t[0]], p = V[t[1]], c = V[t[2]];
      Vec x = mesh::TriCross(a, p, c);
      float E = x.Len();
      used[i] = E != 0;
      if (E == 0) continue;
      for (int k = 0; k < 3; ++k) fill[t[k]].fetch_add(1, std::memory_order_relaxed);
      float nz = x.Z / E;
      if (nz < -cosOver) {
        if (!(onPlate && a.Z < 0.05f && p.Z < 0.05f && c.Z < 0.05f))
          hs.push_back({uint32_t(i), E / 2});
      } else if (!onPlate && nz < 0) {
        slopes.push_back({uint32_t(i), E / 2});
      }
    }
  });
  for (std::vector<hang>& hs : blockHangs) {
    for (const hang& h : hs) {
      out.overArea += h.area;
      out.faces.push_back(h.tri);
      out.areas.push_back(h.area);
    }
    std::vector<hang>().swap(hs);
  }
  for (std::vector<hang>& slopes : blockSlopes) {
    for (const hang& h : slopes) {
      out.slopes.push_back(h.tri);
      out.slopeAreas.push_back(h.area);
    }
  }

  // 2. Each vertex's triangles in ascending order (a triangle that names a
  // vertex twice is listed twice).
  std::unique_ptr<size_t[]> first(new size_t[nv + 1]);
  first[0] = 0;
  for (size_t v = 0; v < nv; ++v) {
    first[v + 1] = first[v] + fill[v].load(std::memory_order_relaxed);
    fill[v].store(0, std::memory_order_relaxed);
  }
  std::unique_ptr<uint32_t[]> tris(new uint32_t[first[nv]]);
  (void)core::ParallelFor(blocks(nt), workers, {}, [&](int64_t b) {
    const size_t end = std::min(nt, size_t(b + 1) * kBlock);
    for (size_t i = size_t(b) * kBlock; i < end; ++i) {
      if (!used[i]) continue;
      for (uint32_t v : T[i])
        tris[first[v] + fill[v].fetch_add(1, std::memory_order_relaxed)] = uint32_t(i);
    }
  });

  // 3. Per vertex, its triangles' corners in the order one pass over the
  // triangles meets them: the normal sum, the lowest other corner and the
  // highest paint class.
  std::vector<std::vector<lowVertex>> blockLows(size_t(blocks(nv)));
  (void)core::ParallelFor(blocks(nv), workers, {}, [&](int64_t b) {
    const size_t end = std::min(nv, size_t(b + 1) * kBlock);
    for (size_t v = size_t(b) * kBlock; v < end; ++v) {
      uint32_t* s = tris.get() + first[v];
      uint32_t* e = tris.get() + first[v + 1];
      if (!std::is_sorted(s, e)) std::sort(s, e);
      Vec sum;
      float low = kInf;
      uint8_t cls = 0;
      for (uint32_t* it = s; it != e; ++it) {
        if (it != s && *it == *(it - 1)) continue;  // all its corners were taken
        const uint32_t i = *it;
        const mesh::Triangle& t = T[i];
        const Vec x = mesh::TriCross(V[t[0]], V[t[1]], V[t[2]]);
        const uint8_t c = i < mask.size() ? mask[i] : 0;
        for (int k = 0; k < 3; ++k) {
          if (t[k] != v) continue;
          cls = std::max(cls, c);
          sum = sum + x;
          low = std::min({low, V[t[(k + 1) % 3]].Z, V[t[(k + 2) % 3]].Z});
        }
      }
      Vec q = V[v];
      if (q.Z > low) continue;
      if (onPlate && std::fabs(q.Z - bottom) <= 0.05f) continue;
      Vec n = sum.Normalize();
      if (!(n.Z <= -0.2f)) continue;
      blockLows[size_t(b)].push_back({uint32_t(v), n, cls});
    }
  });
  for (const std::vector<lowVertex>& ls : blockLows)
    out.lows.insert(out.lows.end(), ls.begin(), ls.end());
  return out;
}

}  // namespace support
