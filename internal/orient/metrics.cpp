#include "orient/metrics.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "mesh/repair.h"

namespace orient::detail {

namespace {

// A face whose highest corner (or a minimum) lies within this height of the
// lowest point rests on the plate and needs no support unless lifted.
constexpr double kRestMM = 0.05;

// Open-addressing set of undirected edges keyed by (smaller, larger) index.
class EdgeSet {
 public:
  explicit EdgeSet(size_t expected) {
    size_t cap = 16;
    while (cap < expected * 2) cap <<= 1;
    slots_.assign(cap, kEmpty);
    mask_ = cap - 1;
  }
  // True when the edge was not present before.
  bool Insert(uint32_t a, uint32_t b) {
    uint64_t key = (uint64_t{a} << 32) | b;
    size_t i = hash(key) & mask_;
    while (slots_[i] != kEmpty) {
      if (slots_[i] == key) return false;
      i = (i + 1) & mask_;
    }
    slots_[i] = key;
    return true;
  }

 private:
  static constexpr uint64_t kEmpty = ~uint64_t{0};
  static size_t hash(uint64_t k) {
    k ^= k >> 33;
    k *= 0xff51afd7ed558ccdULL;
    k ^= k >> 33;
    return static_cast<size_t>(k);
  }
  std::vector<uint64_t> slots_;
  size_t mask_ = 0;
};

// Bin of a height above the lowest point, limited to [0, kProfileBins]; a
// non-finite height falls into bin 0 rather than reaching an integer
// conversion.
int binOf(float dz, float scale) {
  float t = dz * scale;
  if (!(t > 0)) return 0;
  if (t >= static_cast<float>(kProfileBins)) return kProfileBins;
  return static_cast<int>(t);
}

// Sampled vertices mapped by r; fewer than 8000 whatever the mesh size.
void samplePoints(const Mesh& m, const Rot& r, std::vector<Vec>& out) {
  out.clear();
  size_t s = std::max<size_t>(1, m.V.size() / 4000);
  for (size_t i = 0; i < m.V.size(); i += s) out.push_back(r.Apply(m.V[i]));
}

void setFits(const Options& opt, Metrics& m) {
  if (opt.PlateW == 0) {
    m.Fits = true;
    return;
  }
  m.Fits = m.FootW <= opt.PlateW && m.FootH <= opt.PlateH && m.HeightMM <= opt.MaxZ;
}

}  // namespace

Prepared prepare(const Mesh& model, const Options& opt) {
  Prepared p;
  p.solid = std::make_shared<const Mesh>(mesh::Solid(model));
  p.m = p.solid.get();
  const Mesh& m = *p.m;
  p.opt = opt;
  const auto& tris = m.T.vec();
  p.n.resize(tris.size());
  p.area.resize(tris.size());
  p.ea.reserve(tris.size() * 3 / 2 + 3);
  p.eb.reserve(tris.size() * 3 / 2 + 3);
  EdgeSet seen(tris.size() * 3 / 2 + 3);
  for (size_t t = 0; t < tris.size(); ++t) {
    const auto& tri = tris[t];
    Vec p0 = m.V[tri[0]], p1 = m.V[tri[1]], p2 = m.V[tri[2]];
    Vec c = mesh::TriCross(p0, p1, p2);
    float len = c.Len();
    p.area[t] = 0.5f * len;
    p.n[t] = len > 0 ? Vec{c.X / len, c.Y / len, c.Z / len} : Vec{0, 0, 0};
    for (int k = 0; k < 3; ++k) {
      uint32_t a = tri[k], b = tri[(k + 1) % 3];
      if (a > b) std::swap(a, b);
      if (seen.Insert(a, b)) {
        p.ea.push_back(a);
        p.eb.push_back(b);
      }
    }
  }
  // A vertex that belongs to no triangle (left over by simplification, for
  // one) is not a point of the surface that needs a support tip.
  std::vector<uint8_t> used(m.V.size());
  for (size_t e = 0; e < p.ea.size(); ++e) used[p.ea[e]] = used[p.eb[e]] = 1;
  for (size_t v = 0; v < used.size(); ++v) {
    if (!used[v]) p.lone.push_back(static_cast<uint32_t>(v));
  }
  return p;
}

void scoreBatch(const Prepared& p, std::span<const Vec> downs, std::span<Metrics> out,
                ScoreBuffer& buf) {
  const Mesh& m = *p.m;
  const int k = static_cast<int>(std::min<size_t>(downs.size(), kBatch));
  const size_t nv = m.V.size();

  // 1-2. Heights of every vertex along each up vector, with their range.
  Vec up[kBatch];
  float lo[kBatch], hi[kBatch];
  for (int i = 0; i < k; ++i) {
    up[i] = downs[i].Scale(-1);
    lo[i] = std::numeric_limits<float>::infinity();
    hi[i] = -std::numeric_limits<float>::infinity();
  }
  if (buf.heights.size() < nv * kBatch) buf.heights.resize(nv * kBatch);
  float* h = buf.heights.data();
  const Vec* verts = m.V.data();
  for (size_t v = 0; v < nv; ++v) {
    Vec pv = verts[v];
    for (int i = 0; i < k; ++i) {
      float z = pv.Dot(up[i]);
      h[v * kBatch + i] = z;
      if (z < lo[i]) lo[i] = z;
      if (z > hi[i]) hi[i] = z;
    }
  }
  // A model without vertices has no height at all.
  if (nv == 0) {
    for (int i = 0; i < k; ++i) lo[i] = hi[i] = 0;
  }

  // 3. Per-direction set-up.
  // A lift of 0 or less (or not a number) rests the model on the plate; it
  // never makes the print lower than the model.
  const float lift = p.opt.LiftMM > 0 ? static_cast<float>(p.opt.LiftMM) : 0.0f;
  const double cosO = std::cos(p.opt.OverhangDeg * std::numbers::pi / 180);
  float span[kBatch], scale[kBatch];
  for (int i = 0; i < k; ++i) {
    out[i] = Metrics{};
    out[i].HeightMM = static_cast<double>(hi[i] - lo[i]) + static_cast<double>(lift);
    span[i] = std::max(hi[i] - lo[i], 0.000001f);
    scale[i] = static_cast<float>(kProfileBins) / span[i];
    buf.hist[i].fill(0);
  }

  // 4. Faces: overhangs with their shadow, stairs, and the area profile.
  const auto& tris = m.T.vec();
  double overhang[kBatch] = {}, shadow[kBatch] = {}, stair[kBatch] = {};
  for (size_t t = 0; t < tris.size(); ++t) {
    const float a = p.area[t];
    if (a == 0) continue;
    const Vec n = p.n[t];
    const float* h0 = h + size_t{tris[t][0]} * kBatch;
    const float* h1 = h + size_t{tris[t][1]} * kBatch;
    const float* h2 = h + size_t{tris[t][2]} * kBatch;
    for (int i = 0; i < k; ++i) {
      float b = n.Dot(up[i]);
      float kp = -b * a;
      float zmin = std::min({h0[i], h1[i], h2[i]});
      float zmax = std::max({h0[i], h1[i], h2[i]});
      if (b < -cosO && (lift > 0 || zmax - lo[i] > kRestMM)) {
        overhang[i] += a;
        shadow[i] += ((h0[i] + h1[i] + h2[i]) / 3 - lo[i] + lift) * kp;
      }
      if (b > 0.906 && b < 0.9994) stair[i] += a;
      int k0 = binOf(zmin - lo[i], scale[i]);
      int k1 = binOf(zmax - lo[i], scale[i]);
      auto& bins = buf.hist[i];
      if (k0 == k1) {
        bins[k0] += kp;
      } else {
        double share = static_cast<double>(kp) / (k1 - k0 + 1);
        for (int j = k0; j <= k1; ++j) bins[j] += share;
      }
    }
  }

  // 5. Cross-sections are the running sums of the signed projected areas;
  // the last bin holds only faces touching the very top.
  for (int i = 0; i < k; ++i) {
    Metrics& mi = out[i];
    mi.OverhangMM2 = overhang[i];
    mi.ShadowMM3 = shadow[i];
    mi.StairMM2 = stair[i];
    double sum = 0;
    for (int j = 0; j < kProfileBins; ++j) {
      sum += buf.hist[i][j];
      float v = static_cast<float>(std::max(sum, 0.0));
      mi.AreaProfile[j] = v;
      if (v > mi.MaxAreaMM2) {
        mi.MaxAreaMM2 = v;
        mi.MaxAreaZ = (j + 0.5) / kProfileBins * span[i];
      }
    }
    mi.SupportML = mi.ShadowMM3 * p.opt.SupportFill / 1000;
  }

  // 6. Minima: a vertex stays a minimum only while no neighbour is lower or
  // level with it.
  if (buf.flags.size() < nv) buf.flags.resize(nv);
  const uint8_t all = static_cast<uint8_t>((1u << k) - 1);
  std::fill_n(buf.flags.begin(), nv, all);
  uint8_t* f = buf.flags.data();
  for (uint32_t v : p.lone) f[v] = 0;
  for (size_t e = 0; e < p.ea.size(); ++e) {
    const uint32_t va = p.ea[e], vb = p.eb[e];
    const float* ha = h + size_t{va} * kBatch;
    const float* hb = h + size_t{vb} * kBatch;
    uint8_t clearA = 0, clearB = 0;
    for (int i = 0; i < k; ++i) {
      const uint8_t bit = static_cast<uint8_t>(1u << i);
      if (ha[i] < hb[i]) {
        clearB |= bit;
      } else if (ha[i] > hb[i]) {
        clearA |= bit;
      } else {
        clearA |= bit;
        clearB |= bit;
      }
    }
    f[va] &= static_cast<uint8_t>(~clearA);
    f[vb] &= static_cast<uint8_t>(~clearB);
  }

  // 7. Count the surviving minima that need a support.
  int minima[kBatch] = {};
  for (size_t v = 0; v < nv; ++v) {
    if (f[v] == 0) continue;
    for (int i = 0; i < k; ++i) {
      if ((f[v] >> i & 1) && (lift > 0 || h[v * kBatch + i] - lo[i] > kRestMM)) ++minima[i];
    }
  }
  for (int i = 0; i < k; ++i) out[i].Minima = minima[i];
}

void protect(const Prepared& p, Vec d, Metrics& m) {
  const float c = static_cast<float>(std::cos(p.opt.OverhangDeg * std::numbers::pi / 180));
  double weighted = 0, never = 0, painted = 0;
  for (const auto& pr : p.opt.Protect) {
    if (!(pr.N.Dot(d) > c)) continue;
    painted += pr.Area;
    weighted += static_cast<double>(pr.Area) * pr.W;
    if (pr.W >= 10) never += pr.Area;
  }
  m.ProtectMM2 = weighted;
  m.NeverMM2 = never;
  m.PaintedMM2 = painted;
}

void footprint(const Prepared& p, Metrics& m, ScoreBuffer& buf, Vec d) {
  samplePoints(*p.m, mesh::DownTo(d), buf.points);
  const bool wide = p.opt.PlateW >= p.opt.PlateH;
  bool found = false;
  double bestArea = 0;
  for (int i = 0; i < 18; ++i) {
    const double a = i * std::numbers::pi / 18;
    const float ca = static_cast<float>(std::cos(a));
    const float sa = static_cast<float>(std::sin(a));
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (const Vec& q : buf.points) {
      float x = q.X * ca - q.Y * sa;
      float y = q.X * sa + q.Y * ca;
      if (first) {
        x0 = x1 = x;
        y0 = y1 = y;
        first = false;
        continue;
      }
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    double ex = x1 - x0, ey = y1 - y0;
    double yaw = a, w = ex, dep = ey;
    if (ey > ex && wide) {
      yaw = a + std::numbers::pi / 2;
      w = ey;
      dep = ex;
    }
    double area = w * dep;
    if (!found || area < bestArea) {
      found = true;
      bestArea = area;
      m.FootW = w;
      m.FootH = dep;
      m.Yaw = yaw;
    }
  }
  setFits(p.opt, m);
}

void footprintAt(const Prepared& p, Metrics& m, double yaw, Vec d) {
  Rot r = mesh::AxisAngle(Vec{0, 0, 1}, yaw).Mul(mesh::DownTo(d));
  std::vector<Vec> pts;
  samplePoints(*p.m, r, pts);
  float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  for (size_t i = 0; i < pts.size(); ++i) {
    const Vec& q = pts[i];
    if (i == 0) {
      x0 = x1 = q.X;
      y0 = y1 = q.Y;
      continue;
    }
    x0 = std::min(x0, q.X);
    x1 = std::max(x1, q.X);
    y0 = std::min(y0, q.Y);
    y1 = std::max(y1, q.Y);
  }
  m.FootW = x1 - x0;
  m.FootH = y1 - y0;
  m.Yaw = yaw;
  setFits(p.opt, m);
}

Metrics score(const Prepared& p, ScoreBuffer& buf, Vec d) {
  Metrics m;
  scoreBatch(p, std::span<const Vec>(&d, 1), std::span<Metrics>(&m, 1), buf);
  protect(p, d, m);
  return m;
}

}  // namespace orient::detail
