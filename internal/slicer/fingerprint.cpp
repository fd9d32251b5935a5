/*
 * Condenses the grid, the layer setup and the triangles behind a layer image into 128-bit keys
 * that Slice compares with those of an earlier run. plateKey and meshKeys run once per slicing,
 * and fingerprinter::layer then folds their results into each layer's key. Unchanging meshes enter
 * a layer by their whole key, changing ones by the corners of the listed triangles. meshKeys and
 * layer must get the same changing flags, because a changing mesh's whole key is left zero.
 */
#include "slicer/fingerprint.h"

#include <algorithm>
#include <bit>

#include "core/parallel.h"

namespace slicer {

namespace {

// Every step can be undone (shifts xored in, odd multipliers), so different words never mix to the
// same result. Zero stays zero.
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
  // Each lane feeds its old state into the next mix, so the order of the words counts, not just
  // their set.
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

std::vector<Earlier::Key> meshKeys(const plate& pl, const std::vector<bool>& changing,
                                   int workers) {
  // Each mesh is hashed in fixed pieces of vertices and of triangles on all
  // workers, and the pieces' keys are hashed in order: the key depends on
  // the mesh only, not on the number of workers.
  constexpr uint32_t kPiece = 1 << 16;
  struct piece {
    size_t mesh = 0;
    bool tris = false;
    uint32_t from = 0, to = 0;
    Earlier::Key key{0, 0};
  };
  const size_t meshes = pl.firstTri.size() - 1;
  std::vector<piece> pieces;
  for (size_t m = 0; m < meshes; ++m) {
    // Meshes beyond the end of changing count as unchanging.
    if (m < changing.size() && changing[m]) continue;
    // 150000 vertices give pieces of 65536, 65536 and 18928.
    for (uint32_t v = pl.firstVert[m]; v < pl.firstVert[m + 1]; v += kPiece)
      pieces.push_back({m, false, v, std::min(v + kPiece, pl.firstVert[m + 1])});
    for (uint32_t t = pl.firstTri[m]; t < pl.firstTri[m + 1]; t += kPiece)
      pieces.push_back({m, true, t, std::min(t + kPiece, pl.firstTri[m + 1])});
  }
  (void)core::ParallelFor(static_cast<int64_t>(pieces.size()), workers, {}, [&](int64_t i) {
    piece& pc = pieces[static_cast<size_t>(i)];
    const uint32_t base = pl.firstVert[pc.mesh];
    hasher h;
    // The offset is taken within the mesh and the low bit tells triangles from vertices: the
    // second vertex piece starts with 131072, the first triangle piece with 1.
    h.add(static_cast<uint64_t>(pc.from - (pc.tris ? pl.firstTri[pc.mesh] : base)) << 1 |
          (pc.tris ? 1 : 0));
    for (uint32_t k = pc.from; k < pc.to; ++k) {
      if (pc.tris) {
        const tri& tr = pl.tris[k];
        // Subtracting base keeps the key the same when meshes earlier on the plate gain or lose
        // vertices.
        h.add(uint64_t(tr.v[0] - base) << 32 | (tr.v[1] - base));
        h.add(uint64_t(tr.v[2] - base) << 1 | (tr.keep ? 1 : 0));
      } else {
        h.add(pl.verts[k].X, pl.verts[k].Y);
        h.add(pl.verts[k].Z, 0);
      }
    }
    pc.key = h.key();
  });
  std::vector<Earlier::Key> out(meshes, Earlier::Key{0, 0});
  // One cursor serves all meshes because pieces were pushed in mesh order and changing meshes have
  // none.
  size_t next = 0;
  for (size_t m = 0; m < meshes; ++m) {
    if (m < changing.size() && changing[m]) continue;
    hasher h;
    h.add(pl.firstVert[m + 1] - pl.firstVert[m]);
    h.add(pl.firstTri[m + 1] - pl.firstTri[m]);
    for (; next < pieces.size() && pieces[next].mesh == m; ++next) {
      h.add(pieces[next].key[0]);
      h.add(pieces[next].key[1]);
    }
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
  // The ids must ascend: m only moves forward, and each mesh's triangles must form one run [i, e).
  for (size_t i = 0; i < count;) {
    while (ids[i] >= pl.firstTri[m + 1]) ++m;
    size_t e = i;
    while (e < count && ids[e] < pl.firstTri[m + 1]) ++e;
    h.add(static_cast<uint64_t>(m) << 32 | (e - i));
    if (m >= changing.size() || !changing[m]) {
      h.add(meshes[m][0]);
      h.add(meshes[m][1]);
    } else {
      // One such run gives up the key of the whole layer, and Slice never takes over a layer keyed
      // kNone.
      if (e - i > kMostChanging) return kNone;
      // Corners numbered in order of first appearance keep which corners
      // are the same; three bits per triangle keep which of its corners
      // has the smaller index, the only order the slicing looks at.
      size_t size = 64;
      while (size < 6 * (e - i)) size *= 2;  // at most half full
      const size_t mask = size - 1;
      seen.assign(size, 0);
      uint32_t next = 0;
      auto number = [&](uint32_t v) -> uint64_t {
        size_t p = static_cast<size_t>(mix(v)) & mask;
        while (seen[p] != 0) {
          // Storing v + 1 leaves 0 to mean a free slot, even for vertex 0.
          if (static_cast<uint32_t>(seen[p] >> 32) == v + 1) return seen[p] & 0xFFFFFFFFu;
          p = (p + 1) & mask;
        }
        seen[p] = uint64_t(v + 1) << 32 | next;
        // Coordinates are hashed at a corner's first appearance only; later uses enter by number.
        h.add(pl.verts[v].X, pl.verts[v].Y);
        h.add(pl.verts[v].Z, 0);
        return next++;
      };
      for (size_t k = i; k < e; ++k) {
        const tri& t = pl.tris[ids[k]];
        // Separate initializers run left to right; as arguments of one call their order would be
        // unspecified, and number() both hashes and counts.
        const uint64_t a = number(t.v[0]), b = number(t.v[1]), c = number(t.v[2]);
        // Corners 9, 4, 7 set only the second bit, giving 2, or 10 with keep.
        const uint64_t order = (t.v[0] < t.v[1] ? 1 : 0) | (t.v[1] < t.v[2] ? 2 : 0) |
                               (t.v[0] < t.v[2] ? 4 : 0) | (t.keep ? 8 : 0);
        h.add(a << 32 | b);
        h.add(c << 4 | order);
      }
    }
    i = e;
  }
  return h.key();
}

}  // namespace slicer
