// The vertex welder behind STL reading: merges points whose three
// coordinates compare equal (0 and -0 are one vertex) into one indexed
// vertex through an open-addressing hash table, and drops triangles that
// collapse onto fewer than three vertices.
#pragma once

#include <bit>
#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace mesh {

class Welder {
 public:
  // Room for about `vertices` vertices and `triangles` triangles.
  Welder(size_t vertices, size_t triangles);

  // Adds the triangle (a, b, c) in this corner order, unless two corners weld
  // into the same vertex.
  void Tri(Vec a, Vec b, Vec c) { Tri(a, b, c, Hash(a), Hash(b), Hash(c)); }
  // The same with the corners' hashes (Hash) worked out beforehand, for
  // readers that hash on several threads.
  void Tri(Vec a, Vec b, Vec c, uint64_t ha, uint64_t hb, uint64_t hc) {
    uint32_t ia = index(a, ha), ib = index(b, hb), ic = index(c, hc);
    if (ia == ib || ib == ic || ia == ic) return;
    t_.push_back({ia, ib, ic});
  }
  size_t Triangles() const { return t_.size(); }
  // The mesh built so far; the welder is left empty.
  Mesh Take();

  static uint64_t Hash(Vec p) {
    // Adding +0 turns -0 into +0, so both hash alike as they compare equal.
    uint64_t x = std::bit_cast<uint32_t>(p.X + 0.0f);
    uint64_t y = std::bit_cast<uint32_t>(p.Y + 0.0f);
    uint64_t z = std::bit_cast<uint32_t>(p.Z + 0.0f);
    uint64_t h =
        (x * 0x9E3779B97F4A7C15ull) ^ (y * 0xC2B2AE3D27D4EB4Full) ^ (z * 0x165667B19E3779F9ull);
    return h ^ (h >> 29);
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;

  uint32_t index(Vec p, uint64_t h);
  void grow();

  std::vector<Vec> v_;
  std::vector<Triangle> t_;
  std::vector<uint32_t> slots_;
  uint64_t mask_ = 0;
};

}  // namespace mesh
