// Drain and vent holes: candidate start points, bore directions, the walk
// out of the model, manual drills and the capsule's cross-section with a row.
#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <numbers>

#include "hollow/grid.h"
#include "hollow/work.h"

namespace hollow::detail {

namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Voxel index along one axis, cut towards zero; -1 outside [0, n).
int64_t axisIndex(float p, float o, float v, int n) {
  float q = (p - o) / v;
  if (!(q >= 0) || q >= float(n)) return -1;
  int64_t i = int64_t(q);
  return i < n ? i : -1;
}

int64_t voxelOf(const Result& r, Vec p) {
  int64_t x = axisIndex(p.X, r.origin.X, r.Voxel, r.nx);
  int64_t y = axisIndex(p.Y, r.origin.Y, r.Voxel, r.ny);
  int64_t z = axisIndex(p.Z, r.origin.Z, r.Voxel, r.nz);
  if (x < 0 || y < 0 || z < 0) return -1;
  return x + int64_t(r.nx) * (y + int64_t(r.ny) * z);
}

std::vector<Vec> makeDirections(BoreKind kind) {
  std::vector<Vec> out;
  for (int i = 0; i < 200; ++i) {
    double z = 1 - (i + 0.5) * 2 / 200;
    double a = i * std::numbers::pi * 0.7639320225002102;
    double r = std::sqrt(1 - z * z);
    Vec d{float(std::cos(a) * r), float(std::sin(a) * r), float(z)};
    const bool keep = kind == BoreKind::Drain        ? d.Z <= 0.25f
                      : kind == BoreKind::LevelDrain ? d.Z <= 0
                      : kind == BoreKind::Vent       ? d.Z >= -0.25f
                                                     : d.Z >= 0;
    if (keep) out.push_back(d);
  }
  std::stable_sort(out.begin(), out.end(),
                   [](Vec a, Vec b) { return std::fabs(a.Z) > std::fabs(b.Z); });
  return out;
}

}  // namespace

const std::vector<Vec>& directions(BoreKind kind) {
  static const std::array<std::vector<Vec>, 4> all = {
      makeDirections(BoreKind::Drain), makeDirections(BoreKind::LevelDrain),
      makeDirections(BoreKind::Vent), makeDirections(BoreKind::LevelVent)};
  return all[size_t(kind)];
}

bool solidAt(const Result& r, std::span<const uint8_t> inside, Vec p) {
  int64_t i = voxelOf(r, p);
  return i >= 0 && inside[size_t(i)] != 0;
}

int32_t labelAt(const Result& r, std::span<const int32_t> labels, Vec p) {
  int64_t i = voxelOf(r, p);
  return i >= 0 ? labels[size_t(i)] : 0;
}

std::vector<Vec> candidates(const Result& r, std::span<const int32_t> members,
                            std::pair<int32_t, int32_t> ends, bool drain, int depth) {
  const int32_t plane = int32_t(int64_t(r.nx) * r.ny);
  const int32_t anchor = drain ? ends.first : ends.second;
  const int32_t L = anchor / plane;
  // The members of the end band farthest towards -x, +x, -y and +y; a later
  // member wins only when strictly farther.
  struct Extreme {
    int32_t ext[4] = {-1, -1, -1, -1};  // min x, max x, min y, max y
    int32_t val[4] = {0, 0, 0, 0};
    void Take(int32_t m, int32_t x, int32_t y) {
      if (ext[0] < 0 || x < val[0]) ext[0] = m, val[0] = x;
      if (ext[1] < 0 || x > val[1]) ext[1] = m, val[1] = x;
      if (ext[2] < 0 || y < val[2]) ext[2] = m, val[2] = y;
      if (ext[3] < 0 || y > val[3]) ext[3] = m, val[3] = y;
    }
  };
  Extreme all;
  for (const Extreme& part : overMembers<Extreme>(members, [&](size_t b, size_t e, Extreme&o) {
         for (size_t k = b; k < e; ++k) {
           const Coords c = coords(members[k], r.nx, plane);
           if (drain ? c.z > L + depth : c.z < L - depth) continue;
           o.Take(members[k], c.x, c.y);
         }
       })) {
    for (int j = 0; j < 4; ++j) {
      if (part.ext[j] < 0) continue;
      const int32_t v = part.val[j];
      const bool farther = all.ext[j] < 0 || (j % 2 == 0 ? v < all.val[j] : v > all.val[j]);
      if (farther) all.ext[j] = part.ext[j], all.val[j] = v;
    }
  }
  std::vector<Vec> out{r.center(anchor)};
  for (int32_t e : all.ext)
    if (e >= 0 && e != anchor) out.push_back(r.center(e));
  return out;
}

std::optional<Hole> drill1(const Result& r, std::span<const uint8_t> inside, BoreKind kind,
                           const PaintGrid* paint, float R, Vec p, const Options& opt) {
  const float v = r.Voxel;
  const float reach = 6 * opt.WallMM + 10 * v;
  const float step = v / 2;
  const bool drain = kind == BoreKind::Drain || kind == BoreKind::LevelDrain;
  float best = kInf;
  std::optional<Hole> hole;
  for (Vec d : directions(kind)) {
    bool in = false;
    for (int k = 1;; ++k) {
      float e = float(k) * step;
      if (!(e < reach)) break;
      Vec q = p + d * e;
      if (solidAt(r, inside, q)) {
        in = true;
        continue;
      }
      if (!in) continue;
      if (q.Z < opt.GroundMM + R + 0.3f) break;
      if (e < best && (paint == nullptr || !paint->near(R + 1, q - d * step))) {
        Hole h;
        h.A = p;
        h.B = q + d;
        h.R = R;
        h.Drain = drain;
        h.Bore = e;
        hole = h;
        best = e;
      }
      break;
    }
  }
  return hole;
}

std::optional<Hole> drill(const Result& r, std::span<const uint8_t> inside, BoreKind kind,
                          const PaintGrid* paint, float R, Vec p, const Options& opt) {
  if (paint == nullptr) return drill1(r, inside, kind, nullptr, R, p, opt);
  if (auto h = drill1(r, inside, kind, paint, R, p, opt)) {
    h->Painted = false;
    return h;
  }
  auto h = drill1(r, inside, kind, nullptr, R, p, opt);
  if (h) h->Painted = true;
  return h;
}

std::optional<Hole> drillBest(const Result& r, std::span<const uint8_t> inside,
                              std::span<const Vec> points, BoreKind kind, const PaintGrid* paint,
                              float R, const Options& opt) {
  std::optional<Hole> best;
  for (Vec p : points) {
    auto h = drill(r, inside, kind, paint, R, p, opt);
    if (!h) continue;
    if (!best || (best->Painted && !h->Painted) ||
        (best->Painted == h->Painted && h->Bore < best->Bore - r.Voxel / 2))
      best = h;
  }
  return best;
}

void autoHoles(Result& r, std::span<const uint8_t> inside, std::span<const int32_t> members,
               std::pair<int32_t, int32_t> ends, int i, double V, const mesh::Mesh& m,
               const Options& opt, PaintState& paint) {
  if (!(opt.HoleMM > 0) || opt.NoAuto) return;
  float diameter = opt.HoleMM;
  if (opt.HoleAuto) diameter = V < 10 ? 2 : V < 60 ? 2.5f : V < 250 ? 3 : 3.5f;
  const float R = diameter / 2;
  if (!opt.Mask.empty() && !paint.tried) {
    paint.tried = true;
    paint.grid = newPaintGrid(m, opt.Mask);
  }
  const PaintGrid* pg = paint.grid ? &*paint.grid : nullptr;
  const int depth = std::max(1, int(std::floor(1.5f / r.Voxel)));
  for (bool drain : {true, false}) {
    bool skipped = std::any_of(opt.Skip.begin(), opt.Skip.end(),
                               [&](const Auto& a) { return a.Cav == i && a.Drain == drain; });
    if (skipped) continue;
    // A drain that starts above the floor, or rises on its way out, leaves
    // the resin below its opening in a pocket sealed towards the plate (a
    // suction cup); a vent that starts below the roof, or falls, cuts a
    // wedge of the roof loose over the cavity (an island). Each is bored
    // from the end layer itself, never back towards the cavity; only where
    // no such bore exists (or only through paint) it may start in the band
    // of layers beside the end, as before.
    std::optional<Hole> h =
        drillBest(r, inside, candidates(r, members, ends, drain, 0),
                  drain ? BoreKind::LevelDrain : BoreKind::LevelVent, pg, R, opt);
    if (!h || h->Painted) {
      auto band = drillBest(r, inside, candidates(r, members, ends, drain, depth),
                            drain ? BoreKind::Drain : BoreKind::Vent, pg, R, opt);
      if (band && (!h || !band->Painted)) h = band;
    }
    if (h) {
      h->Cav = i;
      r.Holes.push_back(*h);
    }
  }
}

Hole place(const Result& r, std::span<const int32_t> labels, int i, const Drill& d,
           const Options& opt) {
  const float v = r.Voxel;
  Vec n = d.N;
  if (float l = n.Len(); l > 0) n = n * (1 / l);
  Hole h;
  h.B = d.P + n;
  // A drill of no positive diameter (nor a positive default) cuts nothing; a
  // negative or NaN radius would otherwise cut as if it were positive.
  float R = d.D > 0 ? d.D / 2 : opt.HoleMM / 2;
  h.R = R > 0 ? R : 0;
  h.Drill = i + 1;
  const float reach = 6 * opt.WallMM + 10 * v;
  for (int k = 1;; ++k) {
    float w = float(k) * (v / 2);
    if (!(w < reach)) break;
    int32_t label = labelAt(r, labels, d.P - n * w);
    if (label > 0) {
      auto it = r.cavOf.find(label);
      if (it == r.cavOf.end()) continue;
      h.A = d.P - n * (w + v);
      h.Cav = it->second;
      h.Blind = false;
      return h;
    }
  }
  h.A = d.P - n * (v + opt.WallMM);
  h.Blind = true;
  h.Cav = -1;
  return h;
}

}  // namespace hollow::detail

namespace hollow {

namespace {
constexpr float kInf = std::numeric_limits<float>::infinity();
}  // namespace

std::vector<std::array<float, 2>> Hole::intervals(float y, float z) const {
  std::vector<std::array<float, 2>> out;
  // A hole of no positive radius cuts nothing, not even a row that passes
  // exactly through its axis.
  if (!(R > 0)) return out;
  for (Vec e : {A, B}) {
    float s = R * R - (y - e.Y) * (y - e.Y) - (z - e.Z) * (z - e.Z);
    if (s > 0) {
      float q = std::sqrt(s);
      out.push_back({e.X - q, e.X + q});
    }
  }
  Vec a = B - A;
  float L = a.Len();
  if (L == 0) return out;
  Vec u = a * (1 / L);
  float t = 1 - u.X * u.X;
  float k = u.Y * (y - A.Y) + u.Z * (z - A.Z);
  float c = (y - A.Y) * (y - A.Y) + (z - A.Z) * (z - A.Z) - k * k - R * R;
  float lo, hi;
  if (t < 0.000001f) {
    if (c > 0) return out;
    lo = -kInf;
    hi = kInf;
  } else {
    float b = 2 * k * u.X;
    float disc = b * b - 4 * t * c;
    if (!(disc > 0)) return out;
    float sq = std::sqrt(disc);
    lo = (b - sq) / (2 * t);
    hi = (b + sq) / (2 * t);
  }
  if (std::fabs(u.X) > 0.000001f) {
    float s0 = -k / u.X, s1 = (L - k) / u.X;
    if (s0 > s1) std::swap(s0, s1);
    lo = std::max(lo, s0);
    hi = std::min(hi, s1);
  } else if (!(k >= 0 && k <= L)) {
    return out;
  }
  if (lo < hi) out.push_back({A.X + lo, A.X + hi});
  return out;
}

std::vector<int> Result::Sealed() const {
  std::vector<bool> open(Cavities.size(), false);
  for (const Hole& h : Holes)
    if (h.Cav >= 0 && size_t(h.Cav) < open.size() && h.R > 0) open[size_t(h.Cav)] = true;
  std::vector<int> out;
  for (size_t i = 0; i < open.size(); ++i)
    if (!open[i]) out.push_back(int(i));
  return out;
}

}  // namespace hollow
