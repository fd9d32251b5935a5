// Finding the holes of a mesh: the boundary edges, the welding of their ends
// within kWeldMM, gluing the edges that welding pairs up, and tracing what is
// left into loops.
#include "mesh/repair_loops.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>
#include <unordered_map>

#include "mesh/repair_scan.h"

namespace mesh {

namespace {

// A directed edge a→b.
struct edge {
  uint32_t a = 0, b = 0;
};

uint64_t undirected(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return (uint64_t{a} << 32) | b;
}

uint64_t directed(uint32_t a, uint32_t b) { return (uint64_t{a} << 32) | b; }

// ---- Boundary edges ----

// The edges only one triangle uses, directed as that triangle runs, in
// triangle order. Every use of an edge touching a flagged vertex is counted
// exactly, and a boundary edge always touches one.
std::vector<edge> boundaryEdges(const Mesh& m, const std::vector<uint8_t>& flag, int workers) {
  const size_t nv = m.V.size();
  // The triangles touching a flagged vertex, found chunk by chunk and
  // joined in chunk order.
  std::vector<std::vector<uint32_t>> nearIn(chunksOf(m.T.size()));
  forChunks(m.T.size(), workers, [&](size_t c, size_t b, size_t e) {
    for (size_t i = b; i < e; ++i) {
      const Triangle& t = m.T[i];
      if (usable(t, nv) && (flag[t[0]] || flag[t[1]] || flag[t[2]])) {
        nearIn[c].push_back(uint32_t(i));
      }
    }
  });
  std::vector<uint32_t> near;
  for (const std::vector<uint32_t>& n : nearIn) near.insert(near.end(), n.begin(), n.end());
  std::unordered_map<uint64_t, uint32_t> uses;
  uses.reserve(near.size() * 3);
  for (uint32_t i : near) {
    const Triangle& t = m.T[i];
    for (int k = 0; k < 3; ++k) ++uses[undirected(t[k], t[(k + 1) % 3])];
  }
  std::vector<edge> out;
  for (uint32_t i : near) {
    const Triangle& t = m.T[i];
    for (int k = 0; k < 3; ++k) {
      uint32_t a = t[k], b = t[(k + 1) % 3];
      if ((flag[a] || flag[b]) && uses[undirected(a, b)] == 1) out.push_back({a, b});
    }
  }
  return out;
}

// ---- Welding ----

// The ends of the boundary edges, each with the vertex that stands for it:
// the smallest end within kWeldMM of it, through any chain of such ends.
class standIns {
 public:
  standIns(const Mesh& m, const std::vector<edge>& es) {
    for (const edge& e : es) ends_.push_back(e.a), ends_.push_back(e.b);
    std::sort(ends_.begin(), ends_.end());
    ends_.erase(std::unique(ends_.begin(), ends_.end()), ends_.end());
    up_.resize(ends_.size());
    std::iota(up_.begin(), up_.end(), size_t{0});
    weld(m);
  }

  uint32_t of(uint32_t v) const {
    auto it = std::lower_bound(ends_.begin(), ends_.end(), v);
    return ends_[up_[size_t(it - ends_.begin())]];
  }
  // Ends that stand for another, smaller one.
  int welded() const {
    int n = 0;
    for (size_t i = 0; i < up_.size(); ++i) n += up_[i] != i;
    return n;
  }

 private:
  using cell = std::array<int64_t, 3>;

  size_t root(size_t i) {
    while (up_[i] != i) i = up_[i] = up_[up_[i]];
    return i;
  }

  // Ends are bucketed in cubes kWeldMM wide, so ends within kWeldMM lie in
  // the same or a neighbouring cube. Ends whose cube cannot be named (not a
  // number, or too far out) are never welded.
  void weld(const Mesh& m) {
    constexpr double kMostCells = 1e15;
    std::vector<std::pair<cell, size_t>> cubes;
    cubes.reserve(ends_.size());
    for (size_t i = 0; i < ends_.size(); ++i) {
      const Vec p = m.V[ends_[i]];
      const double c[3] = {std::floor(p.X / kWeldMM), std::floor(p.Y / kWeldMM),
                           std::floor(p.Z / kWeldMM)};
      if (!(std::fabs(c[0]) < kMostCells && std::fabs(c[1]) < kMostCells &&
            std::fabs(c[2]) < kMostCells))
        continue;
      cubes.push_back({{int64_t(c[0]), int64_t(c[1]), int64_t(c[2])}, i});
    }
    std::sort(cubes.begin(), cubes.end());
    const double most = double(kWeldMM) * kWeldMM;
    for (const auto& [c, i] : cubes) {
      const Vec p = m.V[ends_[i]];
      for (int64_t dx = -1; dx <= 1; ++dx)
        for (int64_t dy = -1; dy <= 1; ++dy)
          for (int64_t dz = -1; dz <= 1; ++dz) {
            const cell n{c[0] + dx, c[1] + dy, c[2] + dz};
            auto it = std::lower_bound(cubes.begin(), cubes.end(), std::pair<cell, size_t>{n, 0});
            for (; it != cubes.end() && it->first == n; ++it) {
              const Vec q = m.V[ends_[it->second]];
              const double x = double(p.X) - q.X, y = double(p.Y) - q.Y, z = double(p.Z) - q.Z;
              if (x * x + y * y + z * z <= most) unite(i, it->second);
            }
          }
    }
    for (size_t i = 0; i < up_.size(); ++i) up_[i] = root(i);
  }

  // The smaller root wins: ends are sorted, so a group stands for its
  // smallest vertex.
  void unite(size_t a, size_t b) {
    a = root(a), b = root(b);
    if (a == b) return;
    if (a > b) std::swap(a, b);
    up_[b] = a;
  }

  std::vector<uint32_t> ends_;
  std::vector<size_t> up_;
};

// The boundary edges between stand-ins, in order, without those that
// collapse into one vertex and without the pairs a→b, b→a that welding
// makes: the two sides of a seam close each other.
std::vector<edge> glue(const std::vector<edge>& es, const standIns& s) {
  std::vector<edge> mapped;
  mapped.reserve(es.size());
  for (const edge& e : es) {
    const edge w{s.of(e.a), s.of(e.b)};
    if (w.a != w.b) mapped.push_back(w);
  }
  std::vector<uint8_t> gone(mapped.size(), 0);
  std::unordered_map<uint64_t, std::vector<size_t>> waiting;
  for (size_t i = 0; i < mapped.size(); ++i) {
    auto it = waiting.find(directed(mapped[i].b, mapped[i].a));
    if (it != waiting.end() && !it->second.empty()) {
      gone[it->second.back()] = gone[i] = 1;
      it->second.pop_back();
    } else {
      waiting[directed(mapped[i].a, mapped[i].b)].push_back(i);
    }
  }
  std::vector<edge> out;
  for (size_t i = 0; i < mapped.size(); ++i) {
    if (!gone[i]) out.push_back(mapped[i]);
  }
  return out;
}

// ---- Loops ----

// Chains the boundary edges into closed loops of vertices (v0 → v1 → … → v0
// as the mesh runs along them). Where several boundary edges leave one
// vertex, the first unused one in triangle order is followed. Edges of a
// chain that never returns to its start are counted in `open`.
std::vector<std::vector<uint32_t>> traceLoops(const std::vector<edge>& es, int& open) {
  // Outgoing edges per start vertex, as index ranges of a sorted list.
  std::vector<uint32_t> order(es.size());
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(),
                   [&](uint32_t x, uint32_t y) { return es[x].a < es[y].a; });
  auto firstFrom = [&](uint32_t v) {
    return std::lower_bound(order.begin(), order.end(), v,
                            [&](uint32_t e, uint32_t vv) { return es[e].a < vv; });
  };
  std::vector<uint8_t> used(es.size(), 0);
  auto nextFrom = [&](uint32_t v) -> int64_t {
    for (auto it = firstFrom(v); it != order.end() && es[*it].a == v; ++it) {
      if (!used[*it]) return *it;
    }
    return -1;
  };

  std::vector<std::vector<uint32_t>> loops;
  for (size_t s = 0; s < es.size(); ++s) {
    if (used[s]) continue;
    used[s] = 1;
    std::vector<uint32_t> loop{es[s].a};
    uint32_t v = es[s].b;
    bool closed = true;
    while (v != es[s].a) {
      int64_t e = nextFrom(v);
      if (e < 0) {
        closed = false;
        break;
      }
      used[size_t(e)] = 1;
      loop.push_back(v);
      v = es[size_t(e)].b;
    }
    if (closed && loop.size() >= 3) {
      loops.push_back(std::move(loop));
    } else {
      open += int(loop.size());
    }
  }
  return loops;
}

}  // namespace

holes findHoles(const Mesh& m, const std::vector<uint8_t>& flag, int workers) {
  holes h;
  const std::vector<edge> es = boundaryEdges(m, flag, workers);
  const standIns s(m, es);
  h.welded = s.welded();
  h.loops = traceLoops(glue(es, s), h.open);
  return h;
}

}  // namespace mesh
