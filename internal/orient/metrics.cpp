#include "orient/metrics.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>
#include <numbers>

#include "mesh/repair.h"
#include "orient/lanes.h"
#include "support/support.h"

namespace orient::detail {

namespace {

// A face whose highest corner (or a minimum) lies within this height of the
// lowest point rests on the plate and needs no support unless lifted.
constexpr double kRestMM = 0.05;

// The tips a lifted model's sloping underside needs for the peel: one per
// area a "Middle" tip carries, of that underside seen from below (mm²).
int peelTips(double underMM2) {
  const double tips = std::ceil(underMM2 / support::PeelPerTipMM2(support::Sizes[1].TipD));
  return tips >= 1 ? static_cast<int>(std::min(tips, 1e9)) : 0;
}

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

// The single-precision thresholds that compare like a double bound: for
// every float x (not-a-number included), x < c exactly when x < atLeast(c)
// and x > c exactly when x > atMost(c). The loops then compare floats
// without converting each one, with the same outcome.
float atLeast(double c) {
  float f = static_cast<float>(c);
  if (static_cast<double>(f) < c) f = std::nextafter(f, std::numeric_limits<float>::infinity());
  return f;
}
float atMost(double c) {
  float f = static_cast<float>(c);
  if (static_cast<double>(f) > c) f = std::nextafter(f, -std::numeric_limits<float>::infinity());
  return f;
}

// Bins of heights above the lowest point times the bins' scale, limited to
// [0, kProfileBins]; a value that is not a number falls into bin 0 rather
// than reaching an integer conversion.
lanes::I4 binsOf(lanes::F4 t) {
  using namespace lanes;
  const F4 top = splat(static_cast<float>(kProfileBins));
  t = keep(greater(t, splat(0)), t);
  return truncate(select(greaterEqual(t, top), top, t));
}

// The yaws the footprint tries: i * pi / 18 for i < 18, padded to a whole
// number of lanes.
constexpr int kYaws = 18;
constexpr int kYawLanes = 20;
// Yaw i + 9 turns a quarter further than yaw i. Where its cosine and sine
// round to exactly -sin and cos of yaw i (yaws 1 to 8 with the usual maths
// library; not yaw 0, whose quarter turn has a cosine of 6e-17), a point's
// coordinates under yaw i + 9 are (-y, x) of those under yaw i: y' = x
// bit for bit, and x' = -y as a number (the sign of a zero result may
// differ), so the range of x' is minus that of y with the same picks.
constexpr int kQuarter = 9;
struct YawTable {
  float ca[kYawLanes], sa[kYawLanes];
  bool quarter = true;  // the identities hold for yaws 12 to 17 from 3 to 8
  YawTable() {
    for (int i = 0; i < kYawLanes; ++i) {
      const double a = (i < kYaws ? i : 0) * std::numbers::pi / 18;
      ca[i] = static_cast<float>(std::cos(a));
      sa[i] = static_cast<float>(std::sin(a));
    }
    for (int i = kDerivedFrom; i + kQuarter < kYaws; ++i) {
      quarter = quarter &&
                std::bit_cast<uint32_t>(ca[i + kQuarter]) == std::bit_cast<uint32_t>(-sa[i]) &&
                std::bit_cast<uint32_t>(sa[i + kQuarter]) == std::bit_cast<uint32_t>(ca[i]);
    }
  }
  // Yaws from kDerivedFrom + kQuarter on come from yaws kDerivedFrom on;
  // the twelve below them are computed, in three groups of four lanes.
  static constexpr int kDerivedFrom = 3;
};

const YawTable& yawTable() {
  static const YawTable table;
  return table;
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

// The mesh moved so that the middle of its bounding box lies at the origin.
// Heights are computed in single precision from the coordinates, so a model
// far from the origin would score with the rounding of its large
// coordinates (at x = 1e6 a float steps by 0.06 mm) while no figure depends
// on where the model lies. The shift is applied in double precision, where
// it is exact, so that the same model anywhere gets the same coordinates.
// Coordinates that are not finite take no part in the bounds.
Mesh centred(const Mesh& m) {
  double lo[3], hi[3];
  std::fill_n(lo, 3, std::numeric_limits<double>::infinity());
  std::fill_n(hi, 3, -std::numeric_limits<double>::infinity());
  for (const Vec& v : m.V) {
    const double c[3] = {v.X, v.Y, v.Z};
    for (int a = 0; a < 3; ++a) {
      if (!std::isfinite(c[a])) continue;
      lo[a] = std::min(lo[a], c[a]);
      hi[a] = std::max(hi[a], c[a]);
    }
  }
  double mid[3];
  for (int a = 0; a < 3; ++a) mid[a] = lo[a] <= hi[a] ? (lo[a] + hi[a]) / 2 : 0;
  if (mid[0] == 0 && mid[1] == 0 && mid[2] == 0) return m;
  std::vector<Vec> moved;
  moved.reserve(m.V.size());
  for (const Vec& v : m.V) {
    moved.push_back({static_cast<float>(v.X - mid[0]), static_cast<float>(v.Y - mid[1]),
                     static_cast<float>(v.Z - mid[2])});
  }
  Mesh out = m;
  out.V = mesh::List<Vec>(std::move(moved));
  return out;
}

}  // namespace

Prepared prepare(const Mesh& model, const Options& opt) {
  Prepared p;
  // Centred first: the repair's test of which way a part is wound must not
  // suffer the rounding of far coordinates either.
  p.solid = std::make_shared<const Mesh>(mesh::Solid(centred(model)));
  p.m = p.solid.get();
  const Mesh& m = *p.m;
  p.opt = opt;
  const auto& tris = m.T.vec();
  p.n.resize(tris.size());
  p.area.resize(tris.size());
  p.ea.reserve(tris.size() * 3 / 2 + 3);
  p.eb.reserve(tris.size() * 3 / 2 + 3);
  EdgeSet seen(tris.size() * 3 / 2 + 3);
  p.vn.assign(m.V.size(), Vec{0, 0, 0});
  for (size_t t = 0; t < tris.size(); ++t) {
    const auto& tri = tris[t];
    Vec p0 = m.V[tri[0]], p1 = m.V[tri[1]], p2 = m.V[tri[2]];
    Vec c = mesh::TriCross(p0, p1, p2);
    for (uint32_t v : tri) p.vn[v] = p.vn[v].Add(c);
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
  // Faces of zero area add nothing to any figure.
  for (size_t t = 0; t < tris.size(); ++t) {
    if (p.area[t] == 0) continue;
    p.faces.nx.push_back(p.n[t].X);
    p.faces.ny.push_back(p.n[t].Y);
    p.faces.nz.push_back(p.n[t].Z);
    p.faces.area.push_back(p.area[t]);
    p.faces.v0.push_back(tris[t][0]);
    p.faces.v1.push_back(tris[t][1]);
    p.faces.v2.push_back(tris[t][2]);
  }
  const size_t step = std::max<size_t>(1, m.V.size() / 4000);
  for (size_t i = 0; i < m.V.size(); i += step) {
    p.sx.push_back(m.V[i].X);
    p.sy.push_back(m.V[i].Y);
    p.sz.push_back(m.V[i].Z);
  }
  return p;
}

// What the face pass of a batch reads: the up vectors, lowest heights and
// bin scales of its lanes, the overhang threshold (b < overBelow, exactly
// as b < -cos of the angle), the lift and the number of directions.
struct batchFrame {
  const float *ux, *uy, *uz, *lo, *scale;
  float overBelow = 0;
  float lift = 0;
  int k = 0;
};

// The sums of the face pass, per direction.
struct faceSums {
  double overhang[kBatch] = {}, shadow[kBatch] = {}, stair[kBatch] = {};
  double under[kBatch] = {};  // the sloping underside seen from below
  double first[kBatch] = {};  // bare: the first layer
};

// The sloping underside is summed in single precision over runs of this
// many faces, each run's sum then in double: it only decides a count.
constexpr size_t kUnderRun = 64;

// Faces: overhangs with their shadow, stairs, the sloping underside,
// without supports (kBare) the first layer, and the area profile into
// buf.hist. The lane loop works out each face's terms for all directions at
// once; the per-lane loop then adds them, spreading the projected area over
// the bins the face spans (a fixed run of kShareRun, the rest in a loop).
template <bool kBare>
void scoreFaces(const Prepared& p, const float* h, const batchFrame& fr, faceSums& out,
                ScoreBuffer& buf) {
  using namespace lanes;
  const int k = fr.k;
  // Local copies, which nothing in the loops can alias.
  float ux[kBatch], uy[kBatch], uz[kBatch], lo[kBatch], scale[kBatch];
  std::copy_n(fr.ux, kBatch, ux);
  std::copy_n(fr.uy, kBatch, uy);
  std::copy_n(fr.uz, kBatch, uz);
  std::copy_n(fr.lo, kBatch, lo);
  std::copy_n(fr.scale, kBatch, scale);
  double overhang[kBatch] = {}, shadow[kBatch] = {}, stair[kBatch] = {};
  const F4 overBelowV = splat(fr.overBelow), restAboveV = splat(atMost(kRestMM));
  const F4 stairAboveV = splat(atMost(0.906)), stairBelowV = splat(atLeast(0.9994));
  const F4 liftV = splat(fr.lift), three = splat(3), zero = splat(0);
  const M4 liftedM = all(fr.lift > 0);
  const float firstAt = static_cast<float>(kFirstLayerMM);
  const F4 firstAtV = splat(firstAt);
  const I4 one = splatInt(1);
  const Prepared::Faces& fc = p.faces;
  const size_t nf = fc.area.size();
  for (size_t run = 0; run < nf; run += kUnderRun) {
    F4 under0 = zero, under1 = zero;
    const size_t end = std::min(nf, run + kUnderRun);
    for (size_t t = run; t < end; ++t) {
      const float a = fc.area[t];
      const float nx = fc.nx[t], ny = fc.ny[t], nz = fc.nz[t];
      const float* h0 = h + size_t{fc.v0[t]} * kBatch;
      const float* h1 = h + size_t{fc.v1[t]} * kBatch;
      const float* h2 = h + size_t{fc.v2[t]} * kBatch;
      double share[kBatch];
      int32_t k0[kBatch], cnt[kBatch];
      unsigned nearPlate = 0;  // the lanes where the face reaches below the first layer
      const F4 av = splat(a), nxv = splat(nx), nyv = splat(ny), nzv = splat(nz);
      for (int g = 0; g < kBatch; g += 4) {
        const F4 b = nxv * load(ux + g) + nyv * load(uy + g) + nzv * load(uz + g);
        const F4 kp = neg(b) * av;
        const F4 z0 = load(h0 + g), z1 = load(h1 + g), z2 = load(h2 + g);
        const F4 zmin = pickLess(z2, pickLess(z1, z0));
        const F4 zmax = pickGreater(z2, pickGreater(z1, z0));
        const F4 low = load(lo + g);
        if constexpr (kBare) nearPlate |= bits(less(zmin - low, firstAtV)) << g;
        const M4 steep = less(b, overBelowV);
        const M4 over = steep & (liftedM | greater(zmax - low, restAboveV));
        // Lifted, a face that faces down less steeply than an overhang hangs
        // on the tips around it: its area seen from below, and the space
        // under it, which their columns fill like those under an overhang.
        const M4 sloping = andNot(less(b, zero), steep);
        addWide(overhang + g, keep(over, av));
        addWide(shadow + g,
                keep(over | (sloping & liftedM), ((z0 + z1 + z2) / three - low + liftV) * kp));
        const F4 slope = keep(sloping, kp);
        if (g == 0) {
          under0 = under0 + slope;
        } else {
          under1 = under1 + slope;
        }
        addWide(stair + g, keep(greater(b, stairAboveV) & less(b, stairBelowV), av));
        const F4 sc = load(scale + g);
        const I4 b0 = binsOf((zmin - low) * sc);
        const I4 c = binsOf((zmax - low) * sc) - b0 + one;
        store(k0 + g, b0);
        store(cnt + g, c);
        divideWide(kp, c, share + g);
      }
      // The first layer is the signed area, seen from below, of the faces'
      // parts below it: rarely more than a few faces per direction.
      if (kBare && nearPlate != 0) {
        for (int i = 0; i < k; ++i) {
          if (!(nearPlate >> i & 1)) continue;
          const float kp = -(nx * ux[i] + ny * uy[i] + nz * uz[i]) * a;
          out.first[i] += kp * shareBelow(h0[i] - lo[i], h1[i] - lo[i], h2[i] - lo[i], firstAt);
        }
      }
      for (int i = 0; i < k; ++i) {
        double* bins = buf.hist[i].data() + k0[i];
        static_assert(kShareRun == 3);
        addShares3(bins, share[i], cnt[i]);
        for (int j = kShareRun; j < cnt[i]; ++j) bins[j] += share[i];
      }
    }
    float sum[kBatch];
    store(sum, under0);
    store(sum + 4, under1);
    for (int i = 0; i < kBatch; ++i) out.under[i] += sum[i];
  }
  std::copy_n(overhang, kBatch, out.overhang);
  std::copy_n(shadow, kBatch, out.shadow);
  std::copy_n(stair, kBatch, out.stair);
}

// Every loop over the model below runs all kBatch lanes, four at a time in
// vector registers (orient/lanes.h); a short batch repeats its first
// direction in the spare lanes and drops their results.
// Within a lane every value is computed with the same operations in the same
// order as a one-direction loop would; selects stand in for branches only
// where adding +0.0 leaves a sum unchanged (sums that start at +0.0 never
// become -0.0).
void scoreBatch(const Prepared& p, std::span<const Vec> downs, std::span<Metrics> out,
                ScoreBuffer& buf) {
  using namespace lanes;
  const Mesh& m = *p.m;
  const int k = static_cast<int>(std::min<size_t>(downs.size(), kBatch));
  if (k == 0) return;
  const size_t nv = m.V.size();

  // 1-2. Heights of every vertex along each up vector, with their range.
  float ux[kBatch], uy[kBatch], uz[kBatch];
  float lo[kBatch], hi[kBatch];
  for (int i = 0; i < kBatch; ++i) {
    const Vec up = downs[i < k ? i : 0].Scale(-1);
    ux[i] = up.X;
    uy[i] = up.Y;
    uz[i] = up.Z;
    lo[i] = std::numeric_limits<float>::infinity();
    hi[i] = -std::numeric_limits<float>::infinity();
  }
  if (buf.heights.size() < nv * kBatch) buf.heights.resize(nv * kBatch);
  float* h = buf.heights.data();
  const Vec* verts = m.V.data();
  {
    const F4 ux0 = load(ux), ux1 = load(ux + 4), uy0 = load(uy), uy1 = load(uy + 4);
    const F4 uz0 = load(uz), uz1 = load(uz + 4);
    F4 lo0 = load(lo), lo1 = load(lo + 4), hi0 = load(hi), hi1 = load(hi + 4);
    for (size_t v = 0; v < nv; ++v) {
      const F4 x = splat(verts[v].X), y = splat(verts[v].Y), z = splat(verts[v].Z);
      const F4 h0 = x * ux0 + y * uy0 + z * uz0;
      const F4 h1 = x * ux1 + y * uy1 + z * uz1;
      store(h + v * kBatch, h0);
      store(h + v * kBatch + 4, h1);
      lo0 = pickLess(h0, lo0);
      lo1 = pickLess(h1, lo1);
      hi0 = pickGreater(h0, hi0);
      hi1 = pickGreater(h1, hi1);
    }
    store(lo, lo0);
    store(lo + 4, lo1);
    store(hi, hi0);
    store(hi + 4, hi1);
  }
  // A model without vertices has no height at all.
  if (nv == 0) {
    for (int i = 0; i < kBatch; ++i) lo[i] = hi[i] = 0;
  }

  // 3. Per-direction set-up.
  // A lift of 0 or less (or not a number) rests the model on the plate; it
  // never makes the print lower than the model. Without supports it rests on
  // the plate whatever the lift.
  const bool bare = p.opt.NoSupports;
  const float lift = !bare && p.opt.LiftMM > 0 ? static_cast<float>(p.opt.LiftMM) : 0.0f;
  const bool lifted = lift > 0;
  const double cosO = std::cos(p.opt.OverhangDeg * std::numbers::pi / 180);
  const float restAbove = atMost(kRestMM);  // dz > kRestMM
  float span[kBatch], scale[kBatch];
  for (int i = 0; i < kBatch; ++i) {
    span[i] = std::max(hi[i] - lo[i], 0.000001f);
    scale[i] = static_cast<float>(kProfileBins) / span[i];
  }
  for (int i = 0; i < k; ++i) {
    out[i] = Metrics{};
    out[i].HeightMM = static_cast<double>(hi[i] - lo[i]) + static_cast<double>(lift);
    buf.hist[i].fill(0);
  }

  // 4. Faces: overhangs with their shadow, stairs, the sloping underside,
  // without supports the first layer, and the area profile.
  const batchFrame frame{ux, uy, uz, lo, scale, atLeast(-cosO), lift, k};
  faceSums sums;
  if (bare) {
    scoreFaces<true>(p, h, frame, sums, buf);
  } else {
    scoreFaces<false>(p, h, frame, sums, buf);
  }
  const double* overhang = sums.overhang;
  const double* shadow = sums.shadow;
  const double* stair = sums.stair;
  const double* under = sums.under;
  const double* first = sums.first;

  // 5. Cross-sections are the running sums of the signed projected areas;
  // the last bin holds only faces touching the very top.
  for (int i = 0; i < k; ++i) {
    Metrics& mi = out[i];
    mi.OverhangMM2 = overhang[i];
    mi.ShadowMM3 = shadow[i];
    mi.StairMM2 = stair[i];
    mi.PeelTips = lifted ? peelTips(under[i]) : 0;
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
  // level with it. For each edge, a loses the bits where it is not below b
  // and b those where it is not above a (both when level or not a number).
  if (buf.flags.size() < nv) buf.flags.resize(nv);
  const uint8_t all = static_cast<uint8_t>((1u << k) - 1);
  std::fill_n(buf.flags.begin(), nv, all);
  uint8_t* f = buf.flags.data();
  for (uint32_t v : p.lone) f[v] = 0;
  const size_t ne = p.ea.size();
  const uint32_t* ea = p.ea.data();
  const uint32_t* eb = p.eb.data();
  for (size_t e = 0; e < ne; ++e) {
    const uint32_t va = ea[e], vb = eb[e];
    const float* ha = h + size_t{va} * kBatch;
    const float* hb = h + size_t{vb} * kBatch;
    const F4 a0 = load(ha), a1 = load(ha + 4), b0 = load(hb), b1 = load(hb + 4);
    const unsigned clearA = bits(notLess(a0, b0)) | bits(notLess(a1, b1)) << 4;
    const unsigned clearB = bits(notGreater(a0, b0)) | bits(notGreater(a1, b1)) << 4;
    f[va] &= static_cast<uint8_t>(~clearA);
    f[vb] &= static_cast<uint8_t>(~clearB);
  }

  // 7. Count the surviving minima that need a support, and among them the
  // islands: those whose triangles face down there.
  int minima[kBatch] = {}, islands[kBatch] = {};
  for (size_t v = 0; v < nv; ++v) {
    if (f[v] == 0) continue;
    for (int i = 0; i < k; ++i) {
      if (!(f[v] >> i & 1) || !(lifted || h[v * kBatch + i] - lo[i] > restAbove)) continue;
      ++minima[i];
      const Vec n = p.vn[v];
      if (n.X * ux[i] + n.Y * uy[i] + n.Z * uz[i] < 0) ++islands[i];
    }
  }
  for (int i = 0; i < k; ++i) {
    out[i].Minima = minima[i];
    out[i].Islands = islands[i];
    if (bare) standAlone(out[i], first[i]);
  }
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

// The range of the points turned by the yaws yaw0 .. yaw0 + 4G - 1, G
// groups of four lanes held in registers; lane by lane the range is kept in
// the points' order, as a loop over the points for one yaw would.
template <int G>
void yawRanges(const float* qx, const float* qy, size_t np, int yaw0, float* x0, float* x1,
               float* y0, float* y1) {
  using namespace lanes;
  const YawTable& yaws = yawTable();
  F4 ca[G], sa[G], lx[G], hx[G], ly[G], hy[G];
  for (int g = 0; g < G; ++g) {
    ca[g] = load(yaws.ca + yaw0 + 4 * g);
    sa[g] = load(yaws.sa + yaw0 + 4 * g);
  }
  if (np == 0) return;
  for (int g = 0; g < G; ++g) {
    lx[g] = hx[g] = splat(qx[0]) * ca[g] - splat(qy[0]) * sa[g];
    ly[g] = hy[g] = splat(qx[0]) * sa[g] + splat(qy[0]) * ca[g];
  }
  for (size_t j = 1; j < np; ++j) {
    const F4 x = splat(qx[j]), y = splat(qy[j]);
    for (int g = 0; g < G; ++g) {
      const F4 rx = x * ca[g] - y * sa[g];
      const F4 ry = x * sa[g] + y * ca[g];
      lx[g] = pickLess(rx, lx[g]);
      hx[g] = pickGreater(rx, hx[g]);
      ly[g] = pickLess(ry, ly[g]);
      hy[g] = pickGreater(ry, hy[g]);
    }
  }
  for (int g = 0; g < G; ++g) {
    store(x0 + yaw0 + 4 * g, lx[g]);
    store(x1 + yaw0 + 4 * g, hx[g]);
    store(y0 + yaw0 + 4 * g, ly[g]);
    store(y1 + yaw0 + 4 * g, hy[g]);
  }
}

// The range of x = qx * ca - qy * sa over the points, one yaw alone.
void xRange(const float* qx, const float* qy, size_t np, float ca, float sa, float& lo, float& hi) {
  lo = hi = 0;
  for (size_t j = 0; j < np; ++j) {
    const float x = qx[j] * ca - qy[j] * sa;
    if (j == 0) {
      lo = hi = x;
      continue;
    }
    lo = std::min(lo, x);
    hi = std::max(hi, x);
  }
}

// A footprint that misses the plate at every one of the ten-degree yaws may
// still fit at a yaw between them, as a part a little longer than the plate
// is wide fits across its diagonal. The yaws 0° to 179° in steps of 1° are
// tried, each also a quarter turn further, and the one that fits with the
// smallest footprint is taken (the first of equals). Tried only when the
// model is low enough and its narrowest side at the ten-degree yaws is no
// wider than the plate's narrower side.
void fitTurned(const float* qx, const float* qy, size_t np, const Options& opt, double narrowest,
               Metrics& m) {
  if (opt.PlateW == 0 || !(m.HeightMM <= opt.MaxZ)) return;
  if (!(narrowest <= std::min(opt.PlateW, opt.PlateH))) return;
  bool found = false;
  double bestArea = 0;
  for (int deg = 0; deg < 180; ++deg) {
    const double a = deg * std::numbers::pi / 180;
    const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
    float lx = 0, hx = 0, ly = 0, hy = 0;
    for (size_t j = 0; j < np; ++j) {
      const float x = qx[j] * ca - qy[j] * sa, y = qx[j] * sa + qy[j] * ca;
      lx = j == 0 ? x : std::min(lx, x);
      hx = j == 0 ? x : std::max(hx, x);
      ly = j == 0 ? y : std::min(ly, y);
      hy = j == 0 ? y : std::max(hy, y);
    }
    const double ex = hx - lx, ey = hy - ly;
    const double turns[2][3] = {{a, ex, ey}, {a + std::numbers::pi / 2, ey, ex}};
    for (const auto& [yaw, w, dep] : turns) {
      if (!(w <= opt.PlateW && dep <= opt.PlateH)) continue;
      const double area = w * dep;
      if (found && !(area < bestArea)) continue;
      found = true;
      bestArea = area;
      m.FootW = w;
      m.FootH = dep;
      m.Yaw = yaw;
    }
  }
  if (found) m.Fits = true;
}

// The sample points turned down by DownTo(d) (X and Y only, as Rot::Apply
// computes them), then the range under every yaw.
void footprint(const Prepared& p, Metrics& m, ScoreBuffer& buf, Vec d) {
  using namespace lanes;
  const Rot r = mesh::DownTo(d);
  const size_t np = p.sx.size();
  if (buf.qx.size() < np + 4) {
    buf.qx.resize(np + 4);
    buf.qy.resize(np + 4);
  }
  float* qx = buf.qx.data();
  float* qy = buf.qy.data();
  {
    const F4 m0 = splat(r.M[0]), m1 = splat(r.M[1]), m2 = splat(r.M[2]);
    const F4 m3 = splat(r.M[3]), m4 = splat(r.M[4]), m5 = splat(r.M[5]);
    size_t j = 0;
    for (; j + 4 <= np; j += 4) {
      const F4 x = load(p.sx.data() + j), y = load(p.sy.data() + j), z = load(p.sz.data() + j);
      store(qx + j, m0 * x + m1 * y + m2 * z);
      store(qy + j, m3 * x + m4 * y + m5 * z);
    }
    for (; j < np; ++j) {
      qx[j] = r.M[0] * p.sx[j] + r.M[1] * p.sy[j] + r.M[2] * p.sz[j];
      qy[j] = r.M[3] * p.sx[j] + r.M[4] * p.sy[j] + r.M[5] * p.sz[j];
    }
  }
  const YawTable& yaws = yawTable();
  float x0[kYawLanes] = {}, x1[kYawLanes] = {}, y0[kYawLanes] = {}, y1[kYawLanes] = {};
  yawRanges<2>(qx, qy, np, 0, x0, x1, y0, y1);
  if (yaws.quarter) {
    yawRanges<1>(qx, qy, np, 8, x0, x1, y0, y1);
    for (int i = YawTable::kDerivedFrom; i + kQuarter < kYaws; ++i) {
      x0[i + kQuarter] = -y1[i];
      x1[i + kQuarter] = -y0[i];
      y0[i + kQuarter] = x0[i];
      y1[i + kQuarter] = x1[i];
    }
  } else {
    yawRanges<2>(qx, qy, np, 8, x0, x1, y0, y1);
    yawRanges<1>(qx, qy, np, 16, x0, x1, y0, y1);
  }
  const bool wide = p.opt.PlateW >= p.opt.PlateH;
  bool found = false;
  double bestArea = 0;
  double narrowest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < kYaws; ++i) {
    const double a = i * std::numbers::pi / 18;
    double ex = x1[i] - x0[i], ey = y1[i] - y0[i];
    // A derived width that is not positive (zero, or not a number from
    // points that are not finite) is computed directly, so that no sign of
    // a zero or NaN's bits can differ.
    if (yaws.quarter && i >= YawTable::kDerivedFrom + kQuarter && !(ex > 0)) {
      float lx, hx;
      xRange(qx, qy, np, yaws.ca[i], yaws.sa[i], lx, hx);
      ex = hx - lx;
    }
    double yaw = a, w = ex, dep = ey;
    if (ey > ex && wide) {
      yaw = a + std::numbers::pi / 2;
      w = ey;
      dep = ex;
    }
    narrowest = std::min(narrowest, std::min(w, dep));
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
  if (!m.Fits) fitTurned(qx, qy, np, p.opt, narrowest, m);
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
