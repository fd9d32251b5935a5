// Read-only queries of a hollowing result: the slicing clip, cavity tests,
// floors and ceilings for supports, and the core cross-section.
#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

#include "core/parallel.h"
#include "hollow/hollow.h"

namespace hollow {

namespace {

// Answers questions about a finished hollowing result from its sorted voxel runs, its lattice
// numbers and its holes, without changing it. Runs are stored per grid row at index y + ny * z and
// know nothing of the lattice, so the queries combine them with the band tests to leave the bars
// solid. Clip turns the same data into pixel ranges removed from slicer spans, while CoreSlice
// gives a voxel mask of one layer. CeilingPoints collects candidates in parallel and then thins
// them in a fixed order.
constexpr float kInf = std::numeric_limits<float>::infinity();

// Truncates q towards zero when the result lies in [0, n); -1 otherwise.
int truncIndex(float q, int n) {
  // Values between -1 and 0 truncate to index 0, so a position up to one voxel below the origin
  // still reads the first voxel; floorIndex rejects it. NaN fails the negated tests and gives -1.
  if (!(q > -1.0f) || !(q < float(n))) return -1;
  int i = int(q);
  return i < n ? i : -1;
}

// floor(q) when it lies in [0, n); -1 otherwise.
int floorIndex(float q, int n) {
  if (!(q >= 0.0f) || !(q < float(n))) return -1;
  int i = int(q);
  return i < n ? i : -1;
}

// Removes [a, b) from spans in place, using tmp; leaves spans untouched when
// nothing overlaps.
void cut(std::vector<slicer::Span>& spans, int32_t a, int32_t b, std::vector<slicer::Span>& tmp) {
  if (b <= a) return;
  bool any = std::any_of(spans.begin(), spans.end(),
                         [&](const slicer::Span& s) { return s.X1 > a && s.X0 < b; });
  if (!any) return;
  tmp = subtract(spans, a, b);
  spans.swap(tmp);
}

// Whether voxel column x lies in one of a row's runs (sorted, disjoint).
bool inRuns(const std::vector<run>& rs, int x) {
  // Only the last run starting at or before x can hold it. With runs [2,5) and [8,10), x = 5 finds
  // [2,5) and fails because the end is exclusive.
  auto it = std::upper_bound(rs.begin(), rs.end(), x, [](int v, const run& r) { return v < r.x0; });
  return it != rs.begin() && x < std::prev(it)->x1;
}

// int64 floor of q, clamped (NaN gives 0).
int64_t bucket(float q) {
  double f = std::floor(double(q));
  if (!(f == f)) return 0;
  return int64_t(std::clamp(f, -9e18, 9e18));
}

// Mixing in the running hash makes the order of the coordinates matter. Collisions only cost time,
// as the map still compares whole keys.
struct KeyHash {
  size_t operator()(const std::array<int64_t, 3>& k) const {
    uint64_t h = uint64_t(k[0]) * 0x9E3779B97F4A7C15ull;
    h ^= uint64_t(k[1]) * 0xC2B2AE3D27D4EB4Full + (h << 6) + (h >> 2);
    h ^= uint64_t(k[2]) * 0x165667B19E3779F9ull + (h << 6) + (h >> 2);
    return size_t(h);
  }
};

}  // namespace

int32_t pix(double x, double size) {
  double c = std::ceil(x / size - 0.5);
  if (!(c == c)) return 0;
  return int32_t(std::clamp(c, double(INT32_MIN), double(INT32_MAX)));
}

std::vector<slicer::Span> subtract(const std::vector<slicer::Span>& spans, int32_t a, int32_t b) {
  if (b <= a) return spans;
  std::vector<slicer::Span> out;
  out.reserve(spans.size() + 1);
  for (const auto& s : spans) {
    if (s.X1 <= a || s.X0 >= b) {
      out.push_back(s);
      continue;
    }
    // Both pieces can survive: [0,10) minus [3,6) leaves [0,3) and [6,10).
    if (s.X0 < a) out.push_back({s.X0, a});
    if (b < s.X1) out.push_back({b, s.X1});
  }
  return out;
}

slicer::Clip Result::Clip(const slicer::Raster& raster) const {
  if (Cavities.empty() && Holes.empty()) return {};
  std::shared_ptr<const Result> self = weak_from_this().lock();
  // The returned function may outlive this object, so it holds a shared owner, or a copy when no
  // shared_ptr owns the result.
  if (!self) self = std::make_shared<const Result>(*this);
  const double px = raster.PxX, py = raster.PxY;
  return [self, px, py](int, int row, double z, std::vector<slicer::Span>& spans) {
    const Result& r = *self;
    const float v = r.Voxel;
    const Vec o = r.origin;
    const float y = float((row + 0.5) * py);
    const float zf = float(z);
    // One scratch list per thread, so threads calling the same clip do not share it.
    thread_local std::vector<slicer::Span> tmp;
    const int layer = truncIndex((zf - o.Z) / v, r.nz);
    const int vrow = truncIndex((y - o.Y) / v, r.ny);
    if (layer >= 0 && vrow >= 0) {
      const bool by = r.band(1, y), bz = r.band(2, zf);
      for (const run& rn : r.runs[size_t(vrow + int64_t(r.ny) * layer)]) {
        const float left = float(rn.x0) * v + o.X, right = float(rn.x1) * v + o.X;
        // With neither y nor z in band no bar can cross the row, so the whole run is cut; with
        // both in band the run is all bar and nothing is cut.
        if (r.lat == 0 || (!by && !bz)) {
          cut(spans, pix(left, px), pix(right, px), tmp);
        } else if (by != bz) {
          // Only the gaps between the x bands are cavity.
          float s = std::floor((left - o.X) / r.lat) * r.lat + o.X + r.strut;
          // The first gap of the pitch holding left. With origin 0, pitch 10, bar 1 and a run from
          // 12 to 27, s starts at 11 and the cuts are [12,20) and [21,27), keeping the bar between
          // 20 and 21.
          while (s < right) {
            const float e = std::min(s + r.lat - r.strut, right);
            cut(spans, pix(std::max(s, left), px), pix(e, px), tmp);
            const float next = s + r.lat;
            if (!(next > s)) break;  // a pitch below the float step of s
            s = next;
          }
        }
      }
    }
    // Holes are cut outside the grid test and after the lattice, so they also pass through walls
    // and bars.
    for (const Hole& h : r.Holes)
      for (const auto& iv : h.intervals(y, zf)) cut(spans, pix(iv[0], px), pix(iv[1], px), tmp);
  };
}

bool Result::InCavity(Vec p) const {
  if (Cavities.empty()) return false;
  const int x = floorIndex((p.X - origin.X) / Voxel, nx);
  const int y = floorIndex((p.Y - origin.Y) / Voxel, ny);
  const int z = floorIndex((p.Z - origin.Z) / Voxel, nz);
  if (x < 0 || y < 0 || z < 0) return false;
  if (!inRuns(runs[size_t(y + int64_t(ny) * z)], x)) return false;
  return !inStrut(p);
}

float Result::FloorBelow(Vec p) const {
  if (!InCavity(p)) return -kInf;
  const int x = floorIndex((p.X - origin.X) / Voxel, nx);
  const int y = floorIndex((p.Y - origin.Y) / Voxel, ny);
  const int k = floorIndex((p.Z - origin.Z) / Voxel, nz);
  // Walks down the voxel column to the top face of the first voxel that is not cavity, or to a bar
  // found at a layer's centre. The bar's top is then approached in quarter-voxel steps, no further
  // than p.Z.
  for (int i = k; i >= 0; --i) {
    if (!inRuns(runs[size_t(y + int64_t(ny) * i)], x)) return origin.Z + Voxel * float(i + 1);
    float c = (float(i) + 0.5f) * Voxel + origin.Z;
    if (inStrut({p.X, p.Y, c})) {
      while (inStrut({p.X, p.Y, c + Voxel / 4}) && c < p.Z) c += Voxel / 4;
      return c;
    }
  }
  return -kInf;
}

std::vector<Vec> Result::CeilingPoints(float d) const {
  std::vector<Vec> out;
  if (Cavities.empty() || !(d > 0)) return out;
  // About 1 mm of free depth in voxels, at least two: a voxel of 0.25 gives 4.
  const int N = std::max(2, int(std::floor(1 / Voxel + 0.5f)));
  auto cavity = [&](int x, int y, int z) {
    return x >= 0 && y >= 0 && z >= 0 && x < nx && y < ny && z < nz &&
           inRuns(runs[size_t(y + int64_t(ny) * z)], x);
  };
  auto ceiling = [&](int x, int y, int z) { return cavity(x, y, z) && !cavity(x, y, z + 1); };
  // Each layer's candidates are found on a core of their own and joined in
  // layer order, as one pass from the bottom would list them.
  std::vector<std::vector<Vec>> perLayer(size_t(std::max(nz, 0)));
  (void)core::ParallelFor(nz - 1, 0, {}, [&](int64_t layer) {
    const int i = int(layer);
    if (i < N) return;  // fewer than N layers above the grid's bottom
    std::vector<Vec>& cands = perLayer[size_t(i)];
    for (int y = 0; y < ny; ++y)
      for (const run& rn : runs[size_t(y + int64_t(ny) * i)])
        for (int x = rn.x0; x < rn.x1; ++x) {
          if (cavity(x, y, i + 1)) continue;
          int around = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
              if ((dx != 0 || dy != 0) && ceiling(x + dx, y + dy, i)) ++around;
          // A voxel on a straight ceiling edge has five ceiling neighbours and stays; the corner
          // of a square patch has three and is dropped.
          if (around < 5) continue;
          bool deep = true;
          for (int j = 1; j <= N && deep; ++j) deep = cavity(x, y, i - j);
          if (!deep) continue;
          Vec p{(float(x) + 0.5f) * Voxel + origin.X, (float(y) + 0.5f) * Voxel + origin.Y,
                float(i + 1) * Voxel + origin.Z};
          if (lat != 0 && strutNear(d, p)) continue;
          cands.push_back(p);
        }
  });
  std::vector<Vec> cands;
  for (const auto& layer : perLayer) cands.insert(cands.end(), layer.begin(), layer.end());
  // The thinning below favours earlier points, so this order decides which survive: lowest first,
  // ties in scan order.
  std::stable_sort(cands.begin(), cands.end(), [](Vec a, Vec b) { return a.Z < b.Z; });
  std::unordered_map<std::array<int64_t, 3>, std::vector<Vec>, KeyHash> buckets;
  for (Vec p : cands) {
    // Buckets are d wide, so a kept point closer than d must be in this bucket or one of the 26
    // around it. Only kept points are stored, and a distance of exactly d is allowed.
    const std::array<int64_t, 3> k{bucket(p.X / d), bucket(p.Y / d), bucket(p.Z / d)};
    bool clear = true;
    for (int64_t a = -1; a <= 1 && clear; ++a)
      for (int64_t b = -1; b <= 1 && clear; ++b)
        for (int64_t c = -1; c <= 1 && clear; ++c) {
          auto it = buckets.find({k[0] + a, k[1] + b, k[2] + c});
          if (it == buckets.end()) continue;
          for (Vec q : it->second)
            if ((p - q).Len() < d) {
              clear = false;
              break;
            }
        }
    if (!clear) continue;
    buckets[k].push_back(p);
    out.push_back(p);
  }
  return out;
}

CoreLayer Result::CoreSlice(float z) const {
  CoreLayer c;
  if (Cavities.empty()) return c;
  const int layer = truncIndex((z - origin.Z) / Voxel, nz);
  if (layer < 0) return c;
  c.Mask.assign(size_t(nx) * ny, 0);
  c.NX = nx;
  c.NY = ny;
  c.Origin = {origin.X, origin.Y};
  c.Voxel = Voxel;
  const bool bz = band(2, z);
  for (int y = 0; y < ny; ++y) {
    const bool by = band(1, (float(y) + 0.5f) * Voxel + origin.Y);
    // Two bands already make a bar, so the whole row stays 0; with one, the x band decides per
    // voxel. y and x are tested at voxel centres, z at the exact height asked for.
    if (by && bz) continue;
    for (const run& rn : runs[size_t(y + int64_t(ny) * layer)])
      for (int x = std::max(0, rn.x0); x < std::min(nx, rn.x1); ++x) {
        if ((by || bz) && band(0, (float(x) + 0.5f) * Voxel + origin.X)) continue;
        c.Mask[size_t(y) * nx + x] = 255;
      }
  }
  return c;
}

}  // namespace hollow
