/*
 * Numbers vertices by first appearance, with slots_ holding indices into v_ that linear probing
 * finds from the hash.
 */
#include "mesh/weld.h"

namespace mesh {

namespace {

uint64_t tableSize(size_t entries) {
  // A power of two, so mask_ can wrap the probe: 100 entries give 256 slots.
  uint64_t n = 64;
  while (n < entries * 2) n *= 2;
  return n;
}

}  // namespace

Welder::Welder(size_t vertices, size_t triangles) {
  v_.reserve(vertices);
  t_.reserve(triangles);
  slots_.assign(tableSize(vertices), kEmpty);
  mask_ = slots_.size() - 1;
}

uint32_t Welder::index(Vec p, uint64_t h) {
  uint64_t i = h & mask_;
  while (true) {
    uint32_t s = slots_[i];
    if (s == kEmpty) break;
    if (v_[s] == p) return s;
    i = (i + 1) & mask_;
  }
  uint32_t id = static_cast<uint32_t>(v_.size());
  slots_[i] = id;
  v_.push_back(p);
  // Leaves empty slots to end the probe above; with 64 slots, the 33rd vertex doubles them.
  if (v_.size() * 2 > slots_.size()) grow();
  return id;
}

void Welder::grow() {
  slots_.assign(slots_.size() * 2, kEmpty);
  mask_ = slots_.size() - 1;
  // Stored vertices are already distinct, so reinsertion compares none.
  for (uint32_t id = 0; id < v_.size(); ++id) {
    uint64_t i = Hash(v_[id]) & mask_;
    while (slots_[i] != kEmpty) i = (i + 1) & mask_;
    slots_[i] = id;
  }
}

Mesh Welder::Take() {
  Mesh m{List<Vec>(std::move(v_)), List<Triangle>(std::move(t_))};
  // A moved-from vector's contents are unspecified until cleared.
  v_.clear();
  t_.clear();
  slots_.assign(64, kEmpty);
  mask_ = 63;
  return m;
}

}  // namespace mesh
