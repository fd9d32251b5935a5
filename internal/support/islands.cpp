// Island starts: the model is sliced on a 0.1 mm raster and every layer is
// searched for 4-connected lit regions that touch nothing lit (corners
// included) in the layer before; each such region yields one point near its
// middle, lifted onto the model surface.
//
// Regions are found on the lit runs of each row (4-connected runs joined by a
// union-find, a run supported when the previous layer has a lit run in the
// three rows around it reaching one column past either end); only the
// regions found unsupported are filled pixel by pixel, in the scan and fill
// order of a pixel labelling, to choose the pixel nearest their centroid.
//
// Layers are searched in parallel: the work is cut into stretches of
// consecutive layers, each worker reads the layer before its stretch and then
// walks it in order, so every layer is measured against exactly the layer
// before it. The per-layer lists are joined in layer order and cut at the
// first layer that does not decode, as a single pass would stop there.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stop_token>

#include "core/parallel.h"
#include "format/pw0/pw0.h"
#include "slicer/slicer.h"
#include "support/internal.h"

namespace support {

namespace {

constexpr float kPx = 0.1f;          // raster pixel and layer height, mm
constexpr double kMaxPixels = 25e6;  // largest raster searched
constexpr int kRun = 8;              // layers per work item

struct raster {
  int W = 0, H = 0;
  float ox = 0, oy = 0;
};

// The pixel of an unsupported region nearest its centroid (the earliest
// filled on equal distances), lifted onto the surface, appended to out.
void emit(const raster& r, const grid& g, float zi, const std::vector<int64_t>& taken, double sx,
          double sy, std::vector<Vec>& out) {
  const double cx = sx / double(taken.size()), cy = sy / double(taken.size());
  int64_t best = taken[0];
  double bd = -1;
  for (int64_t q : taken) {
    double dx = double(q % r.W) - cx, dy = double(q / r.W) - cy;
    double d = dx * dx + dy * dy;
    if (bd < 0 || d < bd) bd = d, best = q;
  }
  float x = r.ox + (float(best % r.W) + 0.5f) * kPx;
  float y = r.oy + (float(best / r.W) + 0.5f) * kPx;
  float h = g.zAbove(x, y, zi - 0.2f);
  float z = (std::isfinite(h) && h <= zi + 0.2f) ? h : zi;
  out.push_back({x, y, z});
}

// Depth-first fill from pixel p0 over the lit pixels of `lit`, pushing the
// neighbours left, right, the row before and the row after; the pixels in
// taking order go to taken.
template <class Lit, class Mark>
void fill(const raster& r, int64_t p0, Lit&& lit, Mark&& mark, std::vector<int64_t>& stack,
          std::vector<int64_t>& taken, double& sx, double& sy) {
  stack.clear();
  taken.clear();
  sx = sy = 0;
  mark(p0);
  stack.push_back(p0);
  while (!stack.empty()) {
    int64_t q = stack.back();
    stack.pop_back();
    taken.push_back(q);
    int x = int(q % r.W), y = int(q / r.W);
    auto push = [&](int64_t k) {
      if (lit(k)) {
        mark(k);
        stack.push_back(k);
      }
    };
    if (x > 0) push(q - 1);
    if (x + 1 < r.W) push(q + 1);
    if (y > 0) push(q - r.W);
    if (y + 1 < r.H) push(q + r.W);
    sx += x, sy += y;
  }
}

}  // namespace

void layerRuns::read(int H) {
  rowStart.assign(size_t(H) + 1, 0);
  for (const span& s : runs) ++rowStart[size_t(s.y) + 1];
  for (int y = 0; y < H; ++y) rowStart[size_t(y) + 1] += rowStart[size_t(y)];
}

void startsFromRuns(int W, int H, float ox, float oy, const grid& g, float zi,
                    const layerRuns& prev, const layerRuns& cur, std::vector<Vec>& out) {
  const raster r{W, H, ox, oy};
  const std::vector<span>& rs = cur.runs;
  const size_t n = rs.size();
  if (n == 0) return;
  std::vector<int32_t> parent(n);
  for (size_t i = 0; i < n; ++i) parent[i] = int32_t(i);
  auto root = [&](int32_t i) {
    while (parent[size_t(i)] != i) {
      parent[size_t(i)] = parent[size_t(parent[size_t(i)])];
      i = parent[size_t(i)];
    }
    return i;
  };
  // Join runs of neighbouring rows that share a column.
  for (int y = 1; y < H; ++y) {
    int32_t a = cur.rowStart[size_t(y) - 1], ae = cur.rowStart[size_t(y)];
    int32_t b = ae, be = cur.rowStart[size_t(y) + 1];
    while (a < ae && b < be) {
      if (rs[size_t(a)].x0 < rs[size_t(b)].x1 && rs[size_t(b)].x0 < rs[size_t(a)].x1) {
        int32_t ra = root(a), rb = root(b);
        if (ra != rb) parent[size_t(std::max(ra, rb))] = std::min(ra, rb);
      }
      if (rs[size_t(a)].x1 < rs[size_t(b)].x1)
        ++a;
      else
        ++b;
    }
  }
  // A run is supported when a previous run in the rows y-1..y+1 reaches
  // [x0 - 1, x1 + 1).
  std::vector<uint8_t> held(n, 0);
  if (!prev.runs.empty()) {
    for (size_t i = 0; i < n; ++i) {
      const span& s = rs[i];
      for (int yy = std::max(s.y - 1, 0); yy <= std::min(s.y + 1, H - 1) && !held[i]; ++yy) {
        auto b = prev.runs.begin() + prev.rowStart[size_t(yy)];
        auto e = prev.runs.begin() + prev.rowStart[size_t(yy) + 1];
        // The first run of the row ending after x0 - 1.
        auto it =
            std::upper_bound(b, e, s.x0 - 1, [](int32_t x, const span& p) { return x < p.x1; });
        if (it != e && it->x0 < s.x1 + 1) held[i] = 1;
      }
    }
  }
  std::vector<uint8_t> compHeld(n, 0);
  for (size_t i = 0; i < n; ++i)
    if (held[i]) compHeld[size_t(root(int32_t(i)))] = 1;
  // Unsupported regions in scan order: the root is the region's first run.
  std::vector<int32_t> slot(n, -1);
  std::vector<std::vector<size_t>> regions;
  for (size_t i = 0; i < n; ++i)
    if (root(int32_t(i)) == int32_t(i) && !compHeld[i]) {
      slot[i] = int32_t(regions.size());
      regions.emplace_back();
    }
  if (regions.empty()) return;
  for (size_t j = 0; j < n; ++j) {
    int32_t k = slot[size_t(root(int32_t(j)))];
    if (k >= 0) regions[size_t(k)].push_back(j);
  }
  std::vector<int64_t> stack, taken;
  std::vector<uint8_t> bits;
  for (const std::vector<size_t>& members : regions) {
    // The region's pixels on a bitmap over its box.
    const size_t i = members[0];
    int minY = rs[i].y, maxY = minY, minX = rs[i].x0, maxX = rs[i].x1;
    for (size_t j : members) {
      maxY = std::max(maxY, rs[j].y);
      minX = std::min(minX, rs[j].x0), maxX = std::max(maxX, rs[j].x1);
    }
    const int64_t bw = maxX - minX;
    bits.assign(size_t(bw) * size_t(maxY - minY + 1), 0);
    for (size_t j : members)
      std::fill_n(bits.begin() + (rs[j].y - minY) * bw + (rs[j].x0 - minX), rs[j].x1 - rs[j].x0, 1);
    auto local = [&](int64_t q) { return (q / W - minY) * bw + (q % W - minX); };
    auto lit = [&](int64_t q) {
      int x = int(q % W), y = int(q / W);
      return x >= minX && x < maxX && y >= minY && y <= maxY && bits[size_t(local(q))] == 1;
    };
    auto mark = [&](int64_t q) { bits[size_t(local(q))] = 2; };
    double sx, sy;
    fill(r, int64_t(rs[i].y) * W + rs[i].x0, lit, mark, stack, taken, sx, sy);
    emit(r, g, zi, taken, sx, sy, out);
  }
}

void startsFromPixels(int W, int H, float ox, float oy, const grid& g, float zi,
                      const std::vector<uint8_t>& prev, const std::vector<uint8_t>& cur,
                      std::vector<Vec>& out) {
  const raster r{W, H, ox, oy};
  const size_t n = size_t(W) * size_t(H);
  std::vector<uint8_t> lab(n, 0);
  std::vector<int64_t> stack, taken;
  for (size_t p = 0; p < n; ++p) {
    if (cur[p] == 0 || lab[p]) continue;
    double sx, sy;
    fill(
        r, int64_t(p), [&](int64_t k) { return cur[size_t(k)] != 0 && !lab[size_t(k)]; },
        [&](int64_t k) { lab[size_t(k)] = 1; }, stack, taken, sx, sy);
    bool supported = false;
    for (int64_t q : taken) {
      int x = int(q % W), y = int(q / W);
      for (int yy = std::max(y - 1, 0); yy <= std::min(y + 1, H - 1) && !supported; ++yy)
        for (int xx = std::max(x - 1, 0); xx <= std::min(x + 1, W - 1); ++xx)
          if (prev[size_t(yy) * W + xx] != 0) supported = true;
      if (supported) break;
    }
    if (!supported) emit(r, g, zi, taken, sx, sy, out);
  }
}

std::vector<Vec> islandStarts(const grid& g, const mesh::Mesh& m, bool onPlate, float bottom,
                              int workers) {
  if (m.V.empty() || m.T.empty()) return {};
  mesh::Box b = m.Bounds();
  raster r;
  r.ox = b.Lo.X - 1, r.oy = b.Lo.Y - 1;
  double w = std::trunc((b.Hi.X - b.Lo.X + 2) / kPx) + 1;
  double h = std::trunc((b.Hi.Y - b.Lo.Y + 2) / kPx) + 1;
  if (!(w * h <= kMaxPixels)) return {};
  r.W = int(w), r.H = int(h);

  mesh::Mesh moved = m;
  for (Vec& v : moved.V.mut()) v.X -= r.ox, v.Y -= r.oy;
  slicer::Options so;
  so.Raster = {r.W, r.H, kPx, kPx, false};
  so.LayerHeight = kPx;
  so.Workers = workers;
  auto sliced =
      slicer::Slice(std::stop_token{}, std::span<const mesh::Mesh>(&moved, 1), nullptr, so);
  if (!sliced.ok()) return {};
  const std::vector<slicer::Layer>& layers = *sliced;
  const int64_t L = int64_t(layers.size());

  std::vector<std::vector<Vec>> found(static_cast<size_t>(L));
  std::vector<char> bad(static_cast<size_t>(L), 0);
  const int64_t items = (L + kRun - 1) / kRun;
  auto read = [&](int64_t i, layerRuns& lr) {
    lr.runs.clear();
    core::Status st =
        pw0::Runs(layers[size_t(i)].Image, r.W, r.H, [&](int64_t y, int64_t x0, int64_t x1) {
          lr.runs.push_back({int32_t(y), int32_t(x0), int32_t(x1)});
        });
    lr.read(r.H);
    return st.ok();
  };

  // Stretches of kRun layers, each restarting from the layer before it;
  // a worker keeps its two run layers from stretch to stretch.
  struct runPair {
    layerRuns prev, cur;
  };
  (void)core::ParallelForScratch<runPair>(items, workers, {}, [&](int64_t item, runPair& w) {
    layerRuns& prev = w.prev;
    layerRuns& cur = w.cur;
    int64_t a = item * kRun, e = std::min(L, a + kRun);
    prev.runs.clear();
    prev.read(r.H);
    // A bad previous layer ends the search before this stretch anyway.
    if (a > 0 && layers[size_t(a - 1)].Lit > 0 && !read(a - 1, prev)) return;
    for (int64_t i = a; i < e; ++i) {
      if (layers[size_t(i)].Lit <= 0) {
        prev.runs.clear();
        prev.read(r.H);
        continue;
      }
      if (!read(i, cur)) {
        bad[size_t(i)] = 1;
        return;
      }
      float zi = float(i) * kPx;
      if (!(onPlate && bottom + kPx > zi))
        startsFromRuns(r.W, r.H, r.ox, r.oy, g, zi, prev, cur, found[size_t(i)]);
      std::swap(prev, cur);
    }
  });

  std::vector<Vec> out;
  for (int64_t i = 0; i < L; ++i) {
    if (bad[size_t(i)]) break;
    out.insert(out.end(), found[size_t(i)].begin(), found[size_t(i)].end());
  }
  return out;
}

}  // namespace support
