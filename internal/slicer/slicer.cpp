// The slicing driver: gathers the plate's triangles (repairing inside-out
// meshes), buckets them by layer once, and hands layers to the workers from a
// shared counter; each worker slices whole layers into its own result slots.
#include "slicer/slicer.h"

#include <algorithm>
#include <cmath>

#include "core/parallel.h"
#include "core/text.h"
#include "slicer/fingerprint.h"
#include "slicer/layer.h"

namespace slicer {

namespace {

// Triangles per chunk of a mesh taken on one worker.
constexpr size_t kTakeChunk = 1 << 16;

// Takes the slicing triangles of triangles [from, to) of m (vertex numbers
// shifted by base) into out, in order; returns the top of those taken.
float take(const mesh::Mesh& m, size_t from, size_t to, uint32_t base, bool keep, bool inverted,
           std::vector<tri>& out) {
  const uint32_t count = static_cast<uint32_t>(m.V.size());
  float top = 0;
  for (size_t i = from; i < to; ++i) {
    const mesh::Triangle& t = m.T[i];
    uint32_t a = t[0], b = t[1], c = t[2];
    if (inverted) std::swap(b, c);
    if (a == b || b == c || a == c) continue;
    if (a >= count || b >= count || c >= count) continue;
    float za = m.V[a].Z, zb = m.V[b].Z, zc = m.V[c].Z;
    float lo = std::min(za, std::min(zb, zc)), hi = std::max(za, std::max(zb, zc));
    // Horizontal triangles are skipped; so are non-finite heights, which
    // could never be bucketed into a layer.
    if (!(lo < hi) || !std::isfinite(lo) || !std::isfinite(hi)) continue;
    out.push_back({{a + base, b + base, c + base}, lo, hi, keep});
    top = std::max(top, hi);
  }
  return top;
}

// Concatenates the meshes' vertices and takes their slicing triangles, in
// mesh and triangle order (chunks of a mesh taken on all workers, then
// joined in order). Returns the top of the plate's content (0 when nothing
// is taken).
float gather(std::span<const mesh::Mesh* const> meshes, const Options& opt, int workers,
             plate& pl) {
  size_t nv = 0, nt = 0;
  for (const mesh::Mesh* m : meshes) {
    nv += m->V.size();
    nt += m->T.size();
  }
  pl.verts.resize(nv);
  pl.tris.reserve(nt);
  float top = 0;
  std::vector<std::vector<tri>> parts;
  std::vector<float> tops;
  std::vector<size_t> at;
  size_t base = 0;
  for (size_t i = 0; i < meshes.size(); ++i) {
    const mesh::Mesh& m = *meshes[i];
    pl.firstTri.push_back(static_cast<uint32_t>(pl.tris.size()));
    pl.firstVert.push_back(static_cast<uint32_t>(base));
    const bool keep = opt.Clip && i < opt.Unclipped.size() && opt.Unclipped[i];
    const bool inverted = m.Volume() < 0;
    const size_t chunks = (std::max(m.T.size(), m.V.size()) + kTakeChunk - 1) / kTakeChunk;
    parts.assign(chunks, {});
    tops.assign(chunks, 0);
    (void)core::ParallelFor(static_cast<int64_t>(chunks), workers, {}, [&](int64_t c) {
      const size_t from = static_cast<size_t>(c) * kTakeChunk;
      const size_t vto = std::min(m.V.size(), from + kTakeChunk);
      if (from < vto)
        std::copy(m.V.begin() + from, m.V.begin() + vto, pl.verts.begin() + base + from);
      const size_t to = std::min(m.T.size(), from + kTakeChunk);
      if (from >= to) return;
      std::vector<tri>& out = parts[static_cast<size_t>(c)];
      out.reserve(to - from);
      tops[static_cast<size_t>(c)] =
          take(m, from, to, static_cast<uint32_t>(base), keep, inverted, out);
    });
    // The chunks' triangles joined in order, each copied to its place.
    at.assign(chunks + 1, pl.tris.size());
    for (size_t c = 0; c < chunks; ++c) {
      at[c + 1] = at[c] + parts[c].size();
      top = std::max(top, tops[c]);
    }
    pl.tris.resize(at[chunks]);
    (void)core::ParallelFor(static_cast<int64_t>(chunks), workers, {}, [&](int64_t c) {
      std::copy(parts[size_t(c)].begin(), parts[size_t(c)].end(), pl.tris.begin() + at[size_t(c)]);
    });
    base += m.V.size();
  }
  pl.firstTri.push_back(static_cast<uint32_t>(pl.tris.size()));
  pl.firstVert.push_back(static_cast<uint32_t>(pl.verts.size()));
  return top;
}

// The first of n layers whose plane lies above z (SampleZ(j) > z), n when
// none does; inv is 1 / h. The guess in double precision is right unless z
// lies within rounding of a plane (a vertex on it); there the
// single-precision heights that the cut compares settle it, or the layer
// would lose the triangles that end on its plane.
int64_t firstAbove(float z, double h, double inv, int64_t n) {
  // Roughly, the planes above z are those of the layers j > u.
  const double u = std::clamp(static_cast<double>(z) * inv - 0.5, -1.0, static_cast<double>(n));
  int64_t below = static_cast<int64_t>(u);
  if (static_cast<double>(below) > u) --below;
  const double frac = u - static_cast<double>(below);
  const double near = 1e-6 * (std::fabs(u) + 1);
  int64_t k = std::min(below + 1, n);
  if (frac > near && 1 - frac > near) return k;
  while (k > 0 && SampleZ(k - 1, h) > z) --k;
  while (k < n && !(SampleZ(k, h) > z)) ++k;
  return k;
}

// The layers [j0, j1] whose planes the triangle crosses, zmin < SampleZ(j)
// <= zmax, as the cut decides it; false when there is none.
bool layerRange(const tri& t, double h, int64_t n, int64_t& j0, int64_t& j1) {
  const double inv = 1 / h;
  j0 = firstAbove(t.zmin, h, inv, n);
  j1 = firstAbove(t.zmax, h, inv, n) - 1;
  return j0 <= j1;
}

// Layers per block of the tall-triangle lists, and the most layers a
// triangle may span to be listed under each of its layers.
constexpr int64_t kBlock = 64;
constexpr int64_t kShortSpan = 16;

// Triangles by layer. A short triangle is listed under every layer it
// spans; a tall one (a support column's side spans thousands of layers)
// only under each block of kBlock layers it reaches, and is picked out of
// the block's list per layer, so the lists stay about the size of the mesh.
// Each list is in triangle order.
struct buckets {
  std::vector<uint64_t> start, blockStart;
  std::vector<uint32_t> ids, blockIds;

  // Layer j's triangles in triangle order, into out.
  void layer(const plate& pl, double h, int64_t j, std::vector<uint32_t>& out) const {
    out.clear();
    const uint32_t* a = ids.data() + start[j];
    const uint32_t* ae = ids.data() + start[j + 1];
    const int64_t blk = j / kBlock;
    const uint32_t* b = blockIds.data() + blockStart[blk];
    const uint32_t* be = blockIds.data() + blockStart[blk + 1];
    const float z = SampleZ(j, h);
    for (; b < be; ++b) {
      const tri& t = pl.tris[*b];
      if (!(t.zmin < z && z <= t.zmax)) continue;
      while (a < ae && *a < *b) out.push_back(*a++);
      out.push_back(*b);
    }
    out.insert(out.end(), a, ae);
  }
};

// Counts, prefix sums and fills both kinds of list in triangle order. The
// triangles are split into contiguous chunks counted and filled on all
// workers; each chunk fills its lists from where the chunks before it end,
// so the lists are the same whatever the number of workers.
buckets bucket(const plate& pl, double h, int64_t n, int workers) {
  buckets bk;
  const int64_t blocks = (n + kBlock - 1) / kBlock;
  const size_t nt = pl.tris.size();
  // Per chunk: its count under each layer, then under each block. At most
  // one chunk per worker, at least 65536 triangles per chunk, and at most
  // 4 million counts (32 MB) whatever the layer count.
  const size_t width = static_cast<size_t>(n + blocks);
  constexpr size_t kChunkTris = 1 << 16, kMostCounts = 1 << 22;
  const size_t chunks = std::max<size_t>(
      1, std::min({(nt + kChunkTris - 1) / kChunkTris, static_cast<size_t>(std::max(workers, 1)),
                   kMostCounts / std::max<size_t>(width, 1)}));
  auto range = [&](size_t c) {
    return std::pair<size_t, size_t>(c * nt / chunks, (c + 1) * nt / chunks);
  };
  std::vector<uint64_t> counts(chunks * width, 0);
  (void)core::ParallelFor(static_cast<int64_t>(chunks), workers, {}, [&](int64_t c) {
    uint64_t* layer = counts.data() + static_cast<size_t>(c) * width;
    uint64_t* block = layer + n;
    int64_t j0, j1;
    auto [a, e] = range(static_cast<size_t>(c));
    for (size_t i = a; i < e; ++i) {
      if (!layerRange(pl.tris[i], h, n, j0, j1)) continue;
      if (j1 - j0 < kShortSpan) {
        for (int64_t j = j0; j <= j1; ++j) ++layer[j];
      } else {
        for (int64_t b = j0 / kBlock; b <= j1 / kBlock; ++b) ++block[b];
      }
    }
  });
  // Prefix sums over layers (blocks) and, within one, over the chunks: each
  // count becomes the chunk's first slot.
  // Lists [0, lists) whose counts start at column `first` of every chunk.
  auto prefix = [&](int64_t first, int64_t lists, std::vector<uint64_t>& start) {
    start.assign(static_cast<size_t>(lists) + 1, 0);
    uint64_t at = 0;
    for (int64_t j = 0; j < lists; ++j) {
      start[static_cast<size_t>(j)] = at;
      for (size_t c = 0; c < chunks; ++c) {
        uint64_t& k = counts[c * width + static_cast<size_t>(first + j)];
        const uint64_t here = k;
        k = at;
        at += here;
      }
    }
    start[static_cast<size_t>(lists)] = at;
  };
  prefix(0, n, bk.start);
  prefix(n, blocks, bk.blockStart);
  bk.ids.resize(bk.start[n]);
  bk.blockIds.resize(bk.blockStart[blocks]);
  (void)core::ParallelFor(static_cast<int64_t>(chunks), workers, {}, [&](int64_t c) {
    uint64_t* layer = counts.data() + static_cast<size_t>(c) * width;
    uint64_t* block = layer + n;
    int64_t j0, j1;
    auto [a, e] = range(static_cast<size_t>(c));
    for (size_t i = a; i < e; ++i) {
      if (!layerRange(pl.tris[i], h, n, j0, j1)) continue;
      const uint32_t id = static_cast<uint32_t>(i);
      if (j1 - j0 < kShortSpan) {
        for (int64_t j = j0; j <= j1; ++j) bk.ids[layer[j]++] = id;
      } else {
        for (int64_t b = j0 / kBlock; b <= j1 / kBlock; ++b) bk.blockIds[block[b]++] = id;
      }
    }
  });
  return bk;
}

}  // namespace

core::Result<std::vector<Layer>> Slice(std::stop_token stop,
                                       std::span<const mesh::Mesh* const> meshes,
                                       Progress* progress, const Options& opt) {
  const double h = opt.LayerHeight;
  if (!(h > 0) || !std::isfinite(h)) {
    return core::Error("slicer: layer height must be a positive number");
  }
  const Raster& r = opt.Raster;
  if (r.W < 0 || r.H < 0 || !(r.PxX > 0) || !(r.PxY > 0) || !std::isfinite(r.PxX) ||
      !std::isfinite(r.PxY)) {
    return core::Error("slicer: invalid raster");
  }
  const int workers = opt.Workers > 0 ? opt.Workers : core::Workers();
  plate pl;
  const float top = gather(meshes, opt, workers, pl);

  double layers = opt.Layers > 0 ? opt.Layers : std::ceil(top / h - 0.000001);
  if (!(layers > 0)) {
    if (opt.Earlier) *opt.Earlier = Earlier();
    return std::vector<Layer>{};
  }
  if (layers > static_cast<double>(kMaxLayers)) {
    return core::Error(core::Sprintf("slicer: %s layers are more than the %lld one slice can hold",
                                     core::FormatG(layers).c_str(), (long long)kMaxLayers));
  }
  const int64_t n = static_cast<int64_t>(layers);
  const buckets bk = bucket(pl, h, n, workers);

  std::vector<Layer> out(static_cast<size_t>(n));
  if (progress) progress->Total.store(n);
  // With an earlier slicing, every layer is fingerprinted; an unchanged one
  // takes the earlier image, a changed one frees it as it is sliced anew.
  Earlier* earlier = opt.Earlier;
  Earlier::Key plateFp{0, 0};
  std::vector<Earlier::Key> meshFps, keys;
  std::vector<uint8_t> taken;
  bool match = false;
  if (earlier) {
    plateFp = plateKey(r, h, n);
    meshFps = meshKeys(pl, opt.Changing, workers);
    keys.resize(static_cast<size_t>(n));
    taken.assign(static_cast<size_t>(n), 0);
    match = earlier->Plate == plateFp && earlier->Keys.size() == static_cast<size_t>(n) &&
            earlier->Layers.size() == static_cast<size_t>(n);
  }
  // Each worker keeps its slicing buffers and triangle list from layer to
  // layer; every layer writes only its own slot.
  struct worker {
    scratch s;
    fingerprinter f;
    std::vector<uint32_t> ids;
  };
  core::Status sliced =
      core::ParallelForScratch<worker>(n, workers, stop, [&](int64_t i, worker& w) {
        const float z = SampleZ(i, h);
        bk.layer(pl, h, i, w.ids);
        if (earlier) {
          keys[i] = w.f.layer(pl, plateFp, meshFps, opt.Changing, i, w.ids.data(), w.ids.size());
          if (match && keys[i] != kNone && keys[i] == earlier->Keys[i]) {
            out[i] = std::move(earlier->Layers[i]);
            taken[i] = 1;
            if (progress) progress->Done.fetch_add(1);
            return;
          }
          if (match) earlier->Layers[i] = Layer();
        }
        out[i] = w.s.layer(pl, opt, static_cast<int>(i), z, w.ids.data(), w.ids.size());
        if (progress) progress->Done.fetch_add(1);
      });
  if (earlier) {
    earlier->Layers.clear();
    earlier->Layers.shrink_to_fit();
    earlier->Plate = plateFp;
    earlier->Keys = std::move(keys);
    earlier->TakenOver = std::move(taken);
    if (!sliced.ok() || stop.stop_requested()) *earlier = Earlier();
  }
  CORE_TRY(sliced);
  if (stop.stop_requested()) return core::Cancelled();
  return out;
}

core::Result<std::vector<Layer>> Slice(std::stop_token stop, std::span<const mesh::Mesh> meshes,
                                       Progress* progress, const Options& opt) {
  std::vector<const mesh::Mesh*> ptrs;
  ptrs.reserve(meshes.size());
  for (const mesh::Mesh& m : meshes) ptrs.push_back(&m);
  return Slice(stop, std::span<const mesh::Mesh* const>(ptrs), progress, opt);
}

}  // namespace slicer
