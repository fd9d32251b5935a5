// The inner lattice (closed-form bars anchored at the grid origin) and the
// pillars carved from cavities under solid parts that start over them.
#include <algorithm>
#include <cmath>
#include <limits>

#include "hollow/work.h"

namespace hollow {

// Tests points against the bars of the inner lattice, corrects the volume figures for those bars,
// and turns cavity voxels back into solid pillars. A coordinate is in band when it lies less than
// strut past a multiple of lat from the grid origin, and a bar is wherever at least two axes are
// in band. The bars are pure arithmetic on lat and strut, which applyLattice sets, while pillars
// and column edit the voxel labels themselves.
bool Result::band(int axis, float c) const {
  if (lat == 0) return false;
  const float o = axis == 0 ? origin.X : axis == 1 ? origin.Y : origin.Z;
  double m = std::fmod(double(c) - double(o), double(lat));
  if (m < 0) m += lat;
  return m < strut;
}

bool Result::inStrut(Vec p) const {
  return int(band(0, p.X)) + int(band(1, p.Y)) + int(band(2, p.Z)) >= 2;
}

// Measures in plan only, to the axis of the nearest vertical bar, strut / 2 inside its band. With
// lat 10, an offset of 8 becomes min(8, 2) = 2. Callers must rule out lat == 0, for which fmod
// gives NaN.
bool Result::strutNear(float r, Vec p) const {
  auto off = [&](float c, float o) {
    float m = std::fmod(c - o - strut / 2, lat);
    if (m < 0) m += lat;
    return std::min(m, lat - m);
  };
  float dx = off(p.X, origin.X), dy = off(p.Y, origin.Y);
  return r > std::sqrt(dx * dx + dy * dy);
}

}  // namespace hollow

namespace hollow::detail {

void applyLattice(Result& r, const Options& opt) {
  if (!(opt.LatticeMM > 0)) return;
  r.lat = opt.LatticeMM;
  r.strut = opt.StrutMM > 0 ? opt.StrutMM : 1.2f;
  r.strut = std::min(r.strut, 0.5f * r.lat);
  const double q = double(r.strut) / double(r.lat);
  // The share of space where at least two bands hold: 3q²(1 - q) for exactly two plus q³ for all
  // three. Pitch 10 with 1.2 bars gives q = 0.12 and K of about 0.04, or 4 mL of bars in a 100 mL
  // cavity.
  const double K = 3 * q * q - 2 * q * q * q;
  for (Cavity& c : r.Cavities) c.LatticeML = c.VolumeML * K;
  r.SavedML *= 1 - K;
}

void column(Result& r, std::span<int32_t> labels, int x, int y, int top, int rad) {
  const int64_t nx = r.nx, plane = nx * r.ny;
  const double unit = double(r.Voxel) * r.Voxel * r.Voxel / 1000;
  for (int z = top; z >= 0; --z) {
    // The pillar ends where its centre voxel stops being cavity, even if the rest of the disc
    // could go on.
    if (labels[size_t(x + nx * y + plane * z)] < 1) return;
    for (int yy = std::max(0, y - rad); yy <= std::min(r.ny - 1, y + rad); ++yy)
      for (int xx = std::max(0, x - rad); xx <= std::min(r.nx - 1, x + rad); ++xx) {
        if ((xx - x) * (xx - x) + (yy - y) * (yy - y) > rad * rad) continue;
        int32_t& l = labels[size_t(xx + nx * yy + plane * z)];
        // Voxels already cleared are skipped, so overlapping pillars do not subtract the same
        // volume twice.
        if (l <= 0) continue;
        if (auto it = r.cavOf.find(l); it != r.cavOf.end())
          r.Cavities[size_t(it->second)].VolumeML -= unit;
        r.SavedML -= unit;
        l = 0;
      }
  }
}

void pillars(Result& r, std::span<const uint8_t> inside, std::span<int32_t> labels) {
  const int nx = r.nx, ny = r.ny;
  const int64_t n = int64_t(nx) * ny;
  const int rad = std::max(1, int(std::floor(0.8f / r.Voxel + 0.5f)));
  std::vector<uint8_t> visited(static_cast<size_t>(n));
  std::vector<int32_t> stack, region;
  for (int i = 1; i < r.nz; ++i) {
    std::fill(visited.begin(), visited.end(), 0);
    const int64_t layer = n * i;
    auto solid = [&](int64_t c) {
      return inside[size_t(layer + c)] && labels[size_t(layer + c)] <= 0;
    };
    for (int64_t c = 0; c < n; ++c) {
      if (visited[size_t(c)] || !solid(c) || labels[size_t(layer - n + c)] <= 0) continue;
      stack.assign(1, int32_t(c));
      visited[size_t(c)] = 1;
      region.clear();
      while (!stack.empty()) {
        int32_t p = stack.back();
        stack.pop_back();
        region.push_back(p);
        const int px = p % nx, py = p / nx;
        for (int dy = -1; dy <= 1; ++dy)
          for (int dx = -1; dx <= 1; ++dx) {
            if (dx == 0 && dy == 0) continue;
            int qx = px + dx, qy = py + dy;
            if (qx < 0 || qy < 0 || qx >= nx || qy >= ny) continue;
            int32_t q = qx + nx * qy;
            if (visited[size_t(q)] || !solid(q)) continue;
            visited[size_t(q)] = 1;
            stack.push_back(q);
          }
      }
      // A pillar only where every cell of the region lies over cavity.
      bool overCavity = std::all_of(region.begin(), region.end(),
                                    [&](int32_t p) { return labels[size_t(layer - n + p)] > 0; });
      if (!overCavity) continue;
      double sx = 0, sy = 0;
      for (int32_t p : region) sx += p % nx, sy += p / nx;
      const double cx = sx / double(region.size()), cy = sy / double(region.size());
      // The centroid of a ring or an L can lie outside the region, so the region's own cell
      // nearest to it is used.
      int32_t best = region[0];
      double bestD = std::numeric_limits<double>::infinity();
      for (int32_t p : region) {
        double dx = p % nx - cx, dy = p / nx - cy;
        double d = std::sqrt(dx * dx + dy * dy);
        if (d < bestD) bestD = d, best = p;
      }
      // Clears labels below layer i only, so this layer's flood fill stays valid. A later region
      // over the cleared disc fails overCavity and gets no pillar.
      column(r, labels, best % nx, best / nx, i - 1, rad);
      ++r.Pillars;
    }
  }
}

}  // namespace hollow::detail
