#include "slicer/fingerprint.h"

#include <algorithm>
#include <bit>

namespace slicer {

namespace {

uint64_t mix(uint64_t x) {
  x ^= x >> 30;
  x *= 0xBF58476D1CE4E5B9ull;
  x ^= x >> 27;
  x *= 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

uint64_t bitsOf(double v) { return std::bit_cast<uint64_t>(v); }

}  // namespace

void hasher::add(uint64_t w) {
  a_ = mix(a_ ^ w);
  b_ = mix(b_ + (w ^ 0xA4093822299F31D0ull) * 0x9E3779B97F4A7C15ull);
}

void hasher::add(float a, float b) {
  add(uint64_t(std::bit_cast<uint32_t>(a)) << 32 | std::bit_cast<uint32_t>(b));
}

Earlier::Key plateKey(const Raster& r, double layerHeight, int64_t layers) {
  hasher h;
  h.add(static_cast<uint64_t>(static_cast<uint32_t>(r.W)) << 32 | static_cast<uint32_t>(r.H));
  h.add(bitsOf(r.PxX));
  h.add(bitsOf(r.PxY));
  h.add(r.FlipY ? 1 : 0);
  h.add(bitsOf(layerHeight));
  h.add(static_cast<uint64_t>(layers));
  return h.key();
}

std::vector<Earlier::Key> meshKeys(const plate& pl, const std::vector<bool>& changing) {
  const size_t meshes = pl.firstTri.size() - 1;
  std::vector<Earlier::Key> out(meshes, Earlier::Key{0, 0});
  for (size_t m = 0; m < meshes; ++m) {
    if (m < changing.size() && changing[m]) continue;
    hasher h;
    const uint32_t base = pl.firstVert[m];
    for (uint32_t v = base; v < pl.firstVert[m + 1]; ++v) {
      h.add(pl.verts[v].X, pl.verts[v].Y);
      h.add(pl.verts[v].Z, 0);
    }
    h.add(pl.firstVert[m + 1] - base);
    for (uint32_t t = pl.firstTri[m]; t < pl.firstTri[m + 1]; ++t) {
      const tri& tr = pl.tris[t];
      h.add(uint64_t(tr.v[0] - base) << 32 | (tr.v[1] - base));
      h.add(uint64_t(tr.v[2] - base) << 1 | (tr.keep ? 1 : 0));
    }
    h.add(pl.firstTri[m + 1] - pl.firstTri[m]);
    out[m] = h.key();
  }
  return out;
}

Earlier::Key fingerprinter::layer(const plate& pl, const Earlier::Key& plateKey,
                                  const std::vector<Earlier::Key>& meshes,
                                  const std::vector<bool>& changing, int64_t j, const uint32_t* ids,
                                  size_t count) {
  hasher h;
  h.add(plateKey[0]);
  h.add(plateKey[1]);
  h.add(static_cast<uint64_t>(j));
  size_t m = 0;
  for (size_t i = 0; i < count;) {
    while (ids[i] >= pl.firstTri[m + 1]) ++m;
    size_t e = i;
    while (e < count && ids[e] < pl.firstTri[m + 1]) ++e;
    h.add(static_cast<uint64_t>(m) << 32 | (e - i));
    if (m >= changing.size() || !changing[m]) {
      h.add(meshes[m][0]);
      h.add(meshes[m][1]);
    } else {
      // Corners sorted with their slots, so ranks come out in one pass.
      corners.clear();
      for (size_t k = i; k < e; ++k) {
        const tri& t = pl.tris[ids[k]];
        for (int c = 0; c < 3; ++c) {
          corners.push_back(uint64_t(t.v[c]) << 32 | ((k - i) * 3 + static_cast<size_t>(c)));
        }
      }
      std::sort(corners.begin(), corners.end());
      ranks.resize(corners.size());
      uint32_t rank = 0;
      for (size_t c = 0; c < corners.size(); ++c) {
        const uint32_t v = static_cast<uint32_t>(corners[c] >> 32);
        if (c > 0 && v != static_cast<uint32_t>(corners[c - 1] >> 32)) {
          ++rank;
          h.add(pl.verts[v].X, pl.verts[v].Y);
          h.add(pl.verts[v].Z, 0);
        } else if (c == 0) {
          h.add(pl.verts[v].X, pl.verts[v].Y);
          h.add(pl.verts[v].Z, 0);
        }
        ranks[static_cast<uint32_t>(corners[c])] = rank;
      }
      for (size_t k = i; k < e; ++k) {
        const uint32_t* r = ranks.data() + (k - i) * 3;
        h.add(uint64_t(r[0]) << 32 | r[1]);
        h.add(uint64_t(r[2]) << 1 | (pl.tris[ids[k]].keep ? 1 : 0));
      }
    }
    i = e;
  }
  return h.key();
}

}  // namespace slicer
