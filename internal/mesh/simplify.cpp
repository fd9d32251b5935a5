// Mesh reduction by vertex clustering on a uniform grid, retried with coarser
// grids until the triangle target is met. The reduced copy serves scoring and
// preview decisions only.
#include <array>
#include <cmath>
#include <cstdint>
#include <vector>

#include "mesh/mesh.h"

namespace mesh {

namespace {

using Key = std::array<uint32_t, 3>;

// An open-addressing map from a three-word key to a 32-bit value.
class KeyMap {
 public:
  explicit KeyMap(size_t expected) {
    size_t n = 64;
    while (n < expected * 2) n *= 2;
    keys_.resize(n);
    vals_.assign(n, kEmpty);
  }
  // Returns the value of k, inserting v when k is new; `inserted` tells which.
  uint32_t FindOrInsert(const Key& k, uint32_t v, bool& inserted) {
    size_t i = hash(k) & (vals_.size() - 1);
    while (vals_[i] != kEmpty) {
      if (keys_[i] == k) {
        inserted = false;
        return vals_[i];
      }
      i = (i + 1) & (vals_.size() - 1);
    }
    keys_[i] = k;
    vals_[i] = v;
    inserted = true;
    if (++size_ * 2 > vals_.size()) grow();
    return v;
  }

 private:
  static constexpr uint32_t kEmpty = 0xFFFFFFFFu;
  static size_t hash(const Key& k) {
    uint64_t h =
        k[0] * 0x9E3779B97F4A7C15ull ^ k[1] * 0xC2B2AE3D27D4EB4Full ^ k[2] * 0x165667B19E3779F9ull;
    return static_cast<size_t>(h ^ (h >> 31));
  }
  void grow() {
    std::vector<Key> keys(keys_.size() * 2);
    std::vector<uint32_t> vals(vals_.size() * 2, kEmpty);
    for (size_t j = 0; j < vals_.size(); ++j) {
      if (vals_[j] == kEmpty) continue;
      size_t i = hash(keys_[j]) & (vals.size() - 1);
      while (vals[i] != kEmpty) i = (i + 1) & (vals.size() - 1);
      keys[i] = keys_[j];
      vals[i] = vals_[j];
    }
    keys_.swap(keys);
    vals_.swap(vals);
  }

  std::vector<Key> keys_;
  std::vector<uint32_t> vals_;
  size_t size_ = 0;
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

Mesh cluster(const Mesh& m, float cell, Vec origin) {
  const size_t nv = m.V.size();
  KeyMap cells(nv / 4 + 16);
  std::vector<Cluster> clusters;
  std::vector<uint32_t> of(nv);
  for (size_t i = 0; i < nv; ++i) {
    Vec v = m.V[i];
    Key k{static_cast<uint32_t>(cellIndex(v.X - origin.X, cell)),
          static_cast<uint32_t>(cellIndex(v.Y - origin.Y, cell)),
          static_cast<uint32_t>(cellIndex(v.Z - origin.Z, cell))};
    bool inserted = false;
    uint32_t c = cells.FindOrInsert(k, static_cast<uint32_t>(clusters.size()), inserted);
    if (inserted) clusters.push_back({});
    clusters[c].Sum = clusters[c].Sum.Add(v);
    clusters[c].Count += 1;
    of[i] = c;
  }
  std::vector<Vec> verts;
  verts.reserve(clusters.size());
  for (const Cluster& c : clusters) verts.push_back(c.Sum.Scale(1 / c.Count));

  std::vector<Triangle> tris;
  KeyMap emitted(m.T.size() / 4 + 16);
  for (const Triangle& t : m.T) {
    uint32_t a = of[t[0]], b = of[t[1]], c = of[t[2]];
    if (a == b || b == c || a == c) continue;
    Key norm = a < b && a < c ? Key{a, b, c} : (b < c ? Key{b, c, a} : Key{c, a, b});
    bool inserted = false;
    emitted.FindOrInsert(norm, 0, inserted);
    if (!inserted) continue;
    tris.push_back({a, b, c});
  }
  return Mesh{List<Vec>(std::move(verts)), List<Triangle>(std::move(tris))};
}

}  // namespace

Mesh Mesh::Simplify(int target) const {
  if (target >= 0 && static_cast<size_t>(target) >= T.size()) return *this;
  Box b = Bounds();
  float d = b.Hi.Sub(b.Lo).Len();
  double e = std::sqrt(target * 0.5);
  while (true) {
    Mesh out = cluster(*this, d / static_cast<float>(e), b.Lo);
    if (target >= 0 && out.T.size() <= static_cast<size_t>(target)) return out;
    // NaN (a negative target) stops as well as a grid that is coarse enough.
    if (!(e >= 8)) return out;
    e = 0.8 * e;
  }
}

}  // namespace mesh
