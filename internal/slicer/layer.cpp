// Slicing one layer: cut the triangles crossing the plane into segments, link
// them into contours and close the open ones, find where contours pass pixel
// row centres, and encode each row's inside spans (non-zero winding) straight
// into the run-length builder.
#include <algorithm>
#include <cmath>

#include "slicer/layer.h"

namespace slicer {

namespace {

constexpr uint32_t kEmpty = 0xFFFFFFFFu;

uint64_t edgeKey(uint32_t a, uint32_t b) {
  if (a > b) std::swap(a, b);
  return uint64_t(a) << 32 | b;
}

size_t slotOf(uint64_t key, size_t mask) {
  uint64_t h = key * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h ^ (h >> 32)) & mask;
}

// The cut point of an edge, always computed from the corner with the smaller
// vertex index towards the larger, so both triangles sharing the edge get the
// bit-identical point.
pt cutPoint(const std::vector<mesh::Vec>& v, uint32_t a, uint32_t b, float z) {
  if (a > b) std::swap(a, b);
  const mesh::Vec& s = v[a];
  const mesh::Vec& l = v[b];
  float t = (z - s.Z) / (l.Z - s.Z);
  return {s.X + t * (l.X - s.X), s.Y + t * (l.Y - s.Y)};
}

// The first pixel column whose centre is at or beyond x, clamped to [0, w].
// Clamping in floating point first keeps non-finite or huge values from ever
// reaching an integer conversion.
int32_t pixel(float x, double px, int32_t w) {
  double c = std::ceil(static_cast<double>(x) / px - 0.5);
  if (!(c > 0)) return 0;
  if (c >= w) return w;
  return static_cast<int32_t>(c);
}

}  // namespace

void scratch::cutSegments(const plate& pl, float z) {
  segs_.clear();
  const auto& v = pl.verts;
  for (uint32_t id : pass_) {
    const tri& t = pl.tris[id];
    // A corner on the plane counts as above it: the rule by which the
    // triangle was listed for this layer (SampleZ).
    bool above[3] = {v[t.v[0]].Z >= z, v[t.v[1]].Z >= z, v[t.v[2]].Z >= z};
    if (above[0] == above[1] && above[1] == above[2]) continue;
    int down = -1, up = -1;
    for (int e = 0; e < 3; ++e) {
      int n = (e + 1) % 3;
      if (above[e] && !above[n]) down = e;
      if (!above[e] && above[n]) up = e;
    }
    seg s;
    uint32_t d0 = t.v[down], d1 = t.v[(down + 1) % 3];
    uint32_t u0 = t.v[up], u1 = t.v[(up + 1) % 3];
    s.from = edgeKey(d0, d1);
    s.to = edgeKey(u0, u1);
    s.p = cutPoint(v, d0, d1, z);
    s.q = cutPoint(v, u0, u1, z);
    segs_.push_back(s);
  }
}

void scratch::closeContours() {
  closing_.clear();
  chains_.clear();
  const size_t n = segs_.size();
  if (n == 0) return;
  size_t size = 64;
  while (size < 2 * n) size *= 2;
  const size_t mask = size - 1;
  slots_.assign(size, kEmpty);
  for (uint32_t i = 0; i < n; ++i) {
    size_t p = slotOf(segs_[i].from, mask);
    while (slots_[p] != kEmpty && segs_[slots_[p]].from != segs_[i].from) p = (p + 1) & mask;
    slots_[p] = i;  // a later segment with the same key replaces an earlier one
  }
  for (uint32_t i = 0; i < n; ++i) {
    const uint64_t key = segs_[i].to;
    size_t p = slotOf(key, mask);
    while (slots_[p] != kEmpty && segs_[slots_[p]].from != key) p = (p + 1) & mask;
    uint32_t j = slots_[p];
    if (j == kEmpty || segs_[j].hasPrev) continue;
    segs_[i].next = static_cast<int32_t>(j);
    segs_[j].hasPrev = true;
  }
  for (uint32_t i = 0; i < n; ++i) {
    if (segs_[i].hasPrev) continue;
    int32_t k = static_cast<int32_t>(i), last = k;
    while (k >= 0 && !segs_[k].done) {
      segs_[k].done = true;
      last = k;
      k = segs_[k].next;
    }
    chains_.push_back({segs_[i].p, segs_[last].q});
  }
  taken_.assign(chains_.size(), false);
  for (size_t k = 0; k < chains_.size(); ++k) {
    const pt e = chains_[k].end;
    size_t best = chains_.size();
    float bestD = 0;
    for (size_t c = 0; c < chains_.size(); ++c) {
      if (taken_[c]) continue;
      float dx = chains_[c].start.x - e.x, dy = chains_[c].start.y - e.y;
      float d = dx * dx + dy * dy;
      if (best == chains_.size() || d < bestD) {
        best = c;
        bestD = d;
      }
    }
    if (best == chains_.size()) best = k;
    taken_[best] = true;
    seg s;
    s.p = e;
    s.q = chains_[best].start;
    closing_.push_back(s);
  }
}

// The rows whose centre line the edge a-b crosses, and its winding sign;
// false when it crosses none.
bool scratch::edgeRows(pt a, pt b, int32_t& r0, int32_t& r1, int8_t& w) const {
  if (a.y == b.y) return false;
  if (!std::isfinite(a.x) || !std::isfinite(a.y) || !std::isfinite(b.x) || !std::isfinite(b.y)) {
    return false;
  }
  const Raster& r = *raster_;
  const float inv = static_cast<float>(1 / r.PxY);
  w = a.y > b.y ? -1 : 1;
  const float ymin = std::min(a.y, b.y), ymax = std::max(a.y, b.y);
  const double d0 = std::max(0.0, std::ceil(static_cast<double>(ymin * inv) - 0.5));
  const double d1 =
      std::min(static_cast<double>(r.H) - 1, std::ceil(static_cast<double>(ymax * inv) - 0.5) - 1);
  if (!(d0 <= d1)) return false;
  r0 = static_cast<int32_t>(d0);
  r1 = static_cast<int32_t>(d1);
  return true;
}

// Crossings go straight into their row's slot (counted first, then filled),
// so a layer needs one crossing list, not a second one to sort it by row.
// Within a row they come in edge order.
void scratch::rowCrossings(int32_t H) {
  rowStart_.assign(static_cast<size_t>(std::max(H, 0)) + 1, 0);
  for (edge& e : edges_) {
    if (!edgeRows(e.a, e.b, e.r0, e.r1, e.w)) e.r1 = e.r0 - 1;
    for (int32_t row = e.r0; row <= e.r1; ++row) ++rowStart_[row + 1];
  }
  for (int32_t r = 0; r < H; ++r) rowStart_[r + 1] += rowStart_[r];
  byRow_.resize(static_cast<size_t>(rowStart_[std::max(H, 0)]));
  std::vector<int32_t>& fill = rowStartFill_;
  fill.assign(rowStart_.begin(), rowStart_.end());
  const float inv = static_cast<float>(1 / raster_->PxY);
  bool dropped = false;
  for (const edge& e : edges_) {
    const pt a = e.a, b = e.b;
    const float dx = b.x - a.x, dy = b.y - a.y;
    for (int32_t row = e.r0; row <= e.r1; ++row) {
      float yc = (static_cast<float>(row) + 0.5f) / inv;
      float x = (yc - a.y) * dx / dy + a.x;
      dropped |= std::isnan(x);
      byRow_[fill[row]++] = {row, x, e.w, e.keep};
    }
  }
  if (!dropped) return;
  // A crossing whose position is not a number is left out.
  size_t out = 0;
  int32_t from = 0;
  for (int32_t r = 0; r < H; ++r) {
    const int32_t to = rowStart_[r + 1];
    rowStart_[r] = static_cast<int32_t>(out);
    for (int32_t i = from; i < to; ++i)
      if (!std::isnan(byRow_[i].x)) byRow_[out++] = byRow_[i];
    from = to;
  }
  rowStart_[std::max(H, 0)] = static_cast<int32_t>(out);
  byRow_.resize(out);
}

void scratch::spansOf(const crossing* c, size_t n, bool keep, std::vector<Span>& out) const {
  out.clear();
  const double px = raster_->PxX;
  const int32_t width = raster_->W;
  int sum = 0;
  float entry = 0;
  for (size_t i = 0; i < n; ++i) {
    if (c[i].keep != keep) continue;
    int prev = sum;
    sum += c[i].w;
    if (prev == 0 && sum != 0) {
      entry = c[i].x;
    } else if (prev != 0 && sum == 0) {
      int32_t x0 = pixel(entry, px, width), x1 = pixel(c[i].x, px, width);
      if (x1 <= x0) continue;
      if (!out.empty() && x0 <= out.back().X1) {
        out.back().X1 = std::max(out.back().X1, x1);
      } else {
        out.push_back({x0, x1});
      }
    }
  }
}

namespace {

void unionSpans(std::vector<Span>& a, const std::vector<Span>& b) {
  a.insert(a.end(), b.begin(), b.end());
  std::sort(a.begin(), a.end(), [](const Span& l, const Span& r) {
    return l.X0 < r.X0 || (l.X0 == r.X0 && l.X1 < r.X1);
  });
  size_t out = 0;
  for (size_t i = 0; i < a.size(); ++i) {
    if (out > 0 && a[i].X0 <= a[out - 1].X1) {
      a[out - 1].X1 = std::max(a[out - 1].X1, a[i].X1);
    } else {
      a[out++] = a[i];
    }
  }
  a.resize(out);
}

}  // namespace

Layer scratch::layer(const plate& pl, const Options& opt, int index, float z, const uint32_t* ids,
                     size_t count) {
  raster_ = &opt.Raster;
  const int32_t W = opt.Raster.W, H = opt.Raster.H;
  edges_.clear();
  for (int pass = 0; pass < 2; ++pass) {
    const bool keep = pass == 1;
    pass_.clear();
    for (size_t i = 0; i < count; ++i) {
      if (pl.tris[ids[i]].keep == keep) pass_.push_back(ids[i]);
    }
    if (pass_.empty()) continue;
    keep_ = keep;
    cutSegments(pl, z);
    closeContours();
    for (const seg& s : closing_) edges_.push_back({s.p, s.q, keep});
    for (const seg& s : segs_) edges_.push_back({s.p, s.q, keep});
  }
  // Crossings grouped by row; each row is sorted by x when it is written.
  rowCrossings(H);

  Layer out;
  for (int32_t i = 0; i < H; ++i) {
    const int32_t r = opt.Raster.FlipY ? H - 1 - i : i;
    const int32_t b = rowStart_[r], e = rowStart_[r + 1];
    if (b == e) {
      builder_.Add(0, W);
      continue;
    }
    crossing* c = byRow_.data() + b;
    std::sort(c, c + (e - b), [](const crossing& l, const crossing& m) { return l.x < m.x; });
    spansOf(c, e - b, false, spans_);
    if (opt.Clip && !spans_.empty()) opt.Clip(index, r, static_cast<double>(z), spans_);
    spansOf(c, e - b, true, unclipped_);
    if (!unclipped_.empty()) unionSpans(spans_, unclipped_);
    int64_t cursor = 0;
    for (const Span& s : spans_) {
      int64_t x0 = std::max<int64_t>(s.X0, cursor), x1 = std::min<int64_t>(s.X1, W);
      if (x0 >= x1) continue;
      builder_.Add(0, x0 - cursor);
      builder_.Add(255, x1 - x0);
      out.Lit += x1 - x0;
      cursor = x1;
    }
    builder_.Add(0, W - cursor);
  }
  out.Image = builder_.Bytes();
  return out;
}

}  // namespace slicer
