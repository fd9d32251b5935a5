// The repair's passes over every triangle, on all cores.
//
// Sections: boundary vertices; the vertex forest; parts; their triangles.
#include "mesh/repair_scan.h"

#include <algorithm>
#include <atomic>
#include <limits>
#include <memory>
#include <unordered_map>

#include "core/parallel.h"

namespace mesh {

namespace {

// ---- Boundary vertices ----

// A 64-bit mix of one vertex index (the finaliser of splitmix64).
uint64_t mix(uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

void addTo(uint64_t& sum, uint64_t v) {
  std::atomic_ref<uint64_t>(sum).fetch_add(v, std::memory_order_relaxed);
}

// ---- The vertex forest ----

// A union-find forest over the vertices that several threads link at once:
// up[v] is v for a root, else a smaller vertex of the same part. A link
// always hangs the larger of two roots under the smaller, so every part's
// root ends as its smallest vertex however the links interleave, just as on
// one thread.
class forest {
 public:
  forest(size_t n, int workers) : up_(new uint32_t[n]) {
    forChunks(n, workers, [&](size_t, size_t b, size_t e) {
      for (size_t v = b; v < e; ++v) up_[v] = uint32_t(v);
    });
  }

  // The root of v, halving the path on the way. Parents only ever move to
  // ancestors, so a grandparent read at any time is a valid parent.
  uint32_t root(uint32_t v) {
    for (;;) {
      const uint32_t p = load(v);
      if (p == v) return v;
      const uint32_t g = load(p);
      if (g != p) store(v, g);
      v = g;
    }
  }

  void unite(uint32_t a, uint32_t b) {
    for (;;) {
      a = root(a), b = root(b);
      if (a == b) return;
      if (a > b) std::swap(a, b);
      // b was a root when read; retry if another thread has linked it since.
      uint32_t expected = b;
      if (ref(b).compare_exchange_strong(expected, a, std::memory_order_relaxed)) return;
    }
  }

  // Points v straight at its root, once every link is made.
  void flatten(uint32_t v) { store(v, root(v)); }
  // The root of v after flatten (read once no thread writes any more).
  uint32_t flat(uint32_t v) const { return up_[v]; }

 private:
  std::atomic_ref<uint32_t> ref(uint32_t v) const { return std::atomic_ref<uint32_t>(up_[v]); }
  uint32_t load(uint32_t v) const { return ref(v).load(std::memory_order_relaxed); }
  void store(uint32_t v, uint32_t p) { ref(v).store(p, std::memory_order_relaxed); }

  std::unique_ptr<uint32_t[]> up_;
};

// ---- Parts ----

constexpr float kInf = std::numeric_limits<float>::infinity();

// The corners one chunk of triangles has of one part (named by its root).
struct piece {
  uint32_t root = 0;
  uint32_t first = 0;  // corner 0 of the chunk's first triangle of the part
  int32_t part = -1;   // the part's number once parts are numbered
  Box box{{kInf, kInf, kInf}, {-kInf, -kInf, -kInf}};  // empty until a corner is added
};

// std::min and std::max keep the value they hold on a tie (or a NaN), so a
// box grown corner by corner keeps the first of equal values (-0 or +0) and
// passes over NaN. Growing each chunk's box from empty (not from its first
// corner, which may be NaN) and joining the chunks' boxes in chunk order
// gives the very same box.
void join(Box& b, const Box& o) {
  b.Lo = {std::min(b.Lo.X, o.Lo.X), std::min(b.Lo.Y, o.Lo.Y), std::min(b.Lo.Z, o.Lo.Z)};
  b.Hi = {std::max(b.Hi.X, o.Hi.X), std::max(b.Hi.Y, o.Hi.Y), std::max(b.Hi.Z, o.Hi.Z)};
}

// One chunk [b, e) of the triangles: its pieces, and per triangle its
// piece (-1 when unusable) and volume term. The box of the current piece is
// grown in locals and stored when the piece changes.
void scanChunk(const triangles& ts, const forest& f, size_t b, size_t e,
               std::unordered_map<uint32_t, int32_t>& at, std::vector<piece>& ps, int32_t* of,
               float* term) {
  const size_t nv = ts.m.V.size();
  const Vec* V = ts.m.V.data();
  at.clear();
  int32_t cur = -1;  // the piece of the previous usable triangle
  Vec lo, hi;
  auto grow = [&](Vec v) {
    lo = {std::min(lo.X, v.X), std::min(lo.Y, v.Y), std::min(lo.Z, v.Z)};
    hi = {std::max(hi.X, v.X), std::max(hi.Y, v.Y), std::max(hi.Z, v.Z)};
  };
  for (size_t i = b; i < e; ++i) {
    const Triangle& t = ts[i];
    if (!usable(t, nv)) {
      of[i] = -1;
      continue;
    }
    const uint32_t r = f.flat(t[0]);
    if (cur < 0 || ps[size_t(cur)].root != r) {
      if (cur >= 0) ps[size_t(cur)].box = {lo, hi};
      auto [it, fresh] = at.try_emplace(r, int32_t(ps.size()));
      if (fresh) ps.push_back({r, t[0]});
      cur = it->second;
      lo = ps[size_t(cur)].box.Lo, hi = ps[size_t(cur)].box.Hi;
    }
    of[i] = cur;
    const Vec p = V[t[0]], q = V[t[1]], s = V[t[2]];
    term[i] = p.Dot(q.Cross(s));
    grow(p);
    grow(q);
    grow(s);
  }
  if (cur >= 0) ps[size_t(cur)].box = {lo, hi};
}

}  // namespace

std::vector<uint8_t> boundaryVertices(const Mesh& m, bool& any, int workers) {
  const size_t nv = m.V.size();
  const Triangle* tris = m.T.data();
  std::unique_ptr<uint64_t[]> sum(new uint64_t[nv]);
  forChunks(nv, workers,
            [&](size_t, size_t b, size_t e) { std::fill(sum.get() + b, sum.get() + e, 0); });
  // Sums modulo 2^64 do not depend on their order, so the corners of one
  // vertex are added from any thread. Per corner a of a triangle: its edge
  // a→b adds mix(b), the edge c→a into it takes mix(c) away.
  forChunks(m.T.size(), workers, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; ++i) {
      const Triangle& t = tris[i];
      if (!usable(t, nv)) continue;
      const uint64_t x = mix(t[0]), y = mix(t[1]), z = mix(t[2]);
      addTo(sum[t[0]], y - z);
      addTo(sum[t[1]], z - x);
      addTo(sum[t[2]], x - y);
    }
  });
  std::vector<uint8_t> flag(nv);
  std::vector<uint8_t> found(chunksOf(nv), 0);
  forChunks(nv, workers, [&](size_t c, size_t b, size_t e) {
    uint8_t f = 0;
    for (size_t v = b; v < e; ++v) {
      flag[v] = sum[v] != 0;
      f |= flag[v];
    }
    found[c] = f;
  });
  any = std::find(found.begin(), found.end(), 1) != found.end();
  return flag;
}

std::vector<part> partsOf(const triangles& ts, std::vector<int32_t>& of, int workers) {
  const Mesh& m = ts.m;
  const size_t nv = m.V.size(), nt = ts.size();
  forest f(nv, workers);
  forChunks(nt, workers, [&](size_t, size_t b, size_t e) {
    for (size_t i = b; i < e; ++i) {
      const Triangle& t = ts[i];
      if (!usable(t, nv)) continue;
      f.unite(t[0], t[1]);
      f.unite(t[0], t[2]);
    }
  });
  forChunks(nv, workers, [&](size_t, size_t b, size_t e) {
    for (size_t v = b; v < e; ++v) f.flatten(uint32_t(v));
  });

  // Per chunk: its parts in order of first triangle, each with the box of
  // the chunk's corners of it. Per triangle: its piece in the chunk (in `of`
  // until the parts are numbered) and its volume term.
  const size_t chunks = chunksOf(nt);
  std::vector<std::vector<piece>> pieces(chunks);
  std::unique_ptr<float[]> term(new float[nt]);
  of.resize(nt);
  (void)core::ParallelForScratch<std::unordered_map<uint32_t, int32_t>>(
      int64_t(chunks), workers, {}, [&](int64_t c, std::unordered_map<uint32_t, int32_t>& at) {
        const size_t b = size_t(c) * kChunk;
        scanChunk(ts, f, b, std::min(nt, b + kChunk), at, pieces[size_t(c)], of.data(), term.get());
      });

  // Parts are numbered in order of first triangle: chunk by chunk, and in
  // a chunk by its pieces' order. Only the roots of pieces are looked up.
  std::unique_ptr<int32_t[]> id(new int32_t[nv]);
  for (const std::vector<piece>& ps : pieces) {
    for (const piece& p : ps) id[p.root] = -1;
  }
  std::vector<part> parts;
  for (std::vector<piece>& ps : pieces) {
    for (piece& p : ps) {
      int32_t& n = id[p.root];
      if (n < 0) {
        n = int32_t(parts.size());
        parts.push_back({});
        parts.back().vertex = p.first;
        parts.back().box = {m.V[p.first], m.V[p.first]};
      }
      p.part = n;
      join(parts[size_t(n)].box, p.box);
    }
  }
  forChunks(nt, workers, [&](size_t c, size_t b, size_t e) {
    const std::vector<piece>& ps = pieces[c];
    for (size_t i = b; i < e; ++i) {
      if (of[i] >= 0) of[i] = ps[size_t(of[i])].part;
    }
  });

  // The volumes are summed in triangle order, as one thread would: the last
  // bits of a sum depend on its order. The running sum of the current part
  // stays in a register while its triangles follow one another.
  std::vector<double> volume(parts.size(), 0);
  int32_t cur = -1;
  double sum = 0;
  for (size_t i = 0; i < nt; ++i) {
    const int32_t n = of[i];
    if (n < 0) continue;
    if (n != cur) {
      if (cur >= 0) volume[size_t(cur)] = sum;
      cur = n;
      sum = volume[size_t(n)];
    }
    sum += double(term[i]);
  }
  if (cur >= 0) volume[size_t(cur)] = sum;
  for (size_t n = 0; n < parts.size(); ++n) parts[n].volume = volume[n] / 6;
  return parts;
}

// ---- Their triangles ----

void listTriangles(std::vector<part>& parts, const std::vector<int32_t>& of, int workers) {
  // Per chunk, its parts in order of first triangle and how many triangles
  // each has there; then where in each part's list the chunk's run begins.
  struct run {
    int32_t part = 0;
    uint32_t n = 0;  // triangles, then the place of the first in the list
  };
  using index = std::unordered_map<int32_t, uint32_t>;  // part -> its run in the chunk
  const size_t chunks = chunksOf(of.size());
  std::vector<std::vector<run>> runs(chunks);
  auto eachTriangle = [&](size_t c, index& at, auto&& fn) {
    const size_t b = c * kChunk, e = std::min(of.size(), b + kChunk);
    int32_t cur = -1;
    uint32_t k = 0;
    for (size_t i = b; i < e; ++i) {
      const int32_t n = of[i];
      if (n < 0) continue;
      if (n != cur) {
        auto [it, fresh] = at.try_emplace(n, uint32_t(runs[c].size()));
        if (fresh) runs[c].push_back({n, 0});
        cur = n, k = it->second;
      }
      fn(i, runs[c][k]);
    }
  };
  (void)core::ParallelForScratch<index>(int64_t(chunks), workers, {}, [&](int64_t c, index& at) {
    at.clear();
    eachTriangle(size_t(c), at, [](size_t, run& r) { ++r.n; });
  });
  std::vector<uint32_t> size(parts.size(), 0);
  for (std::vector<run>& rs : runs) {
    for (run& r : rs) {
      const uint32_t first = size[size_t(r.part)];
      size[size_t(r.part)] += r.n;
      r.n = first;
    }
  }
  for (size_t n = 0; n < parts.size(); ++n) parts[n].tris.resize(size[n]);
  (void)core::ParallelForScratch<index>(int64_t(chunks), workers, {}, [&](int64_t c, index& at) {
    at.clear();
    for (uint32_t k = 0; k < runs[size_t(c)].size(); ++k) at[runs[size_t(c)][k].part] = k;
    eachTriangle(size_t(c), at,
                 [&](size_t i, run& r) { parts[size_t(r.part)].tris[r.n++] = uint32_t(i); });
  });
}

}  // namespace mesh
