// The search against a plain, serial copy of its first scoring code: every
// ranked candidate (direction, every figure, order) must be bit for bit the
// same with any number of workers, so that faster scoring never changes what
// users are offered.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numbers>
#include <random>

#include "mesh/models.h"
#include "mesh/repair.h"
#include "orient/metrics.h"
#include "orient/orient.h"
#include "orient/testmesh.h"
#include "support/support.h"

namespace orient {
namespace {

using detail::kBatch;
using detail::Prepared;

// ---- The reference: the scoring as first written, one direction batch at a
// time on one thread.

constexpr double kRestMM = 0.05;

// The share of a triangle below height t, from its corner heights.
double refShareBelow(float a, float b, float c, float t) {
  // The corner heights are sorted so that the cut at t leaves either a small triangle at the
  // bottom or one at the top, whose area grows with the square of its height. With corners at 0, 1
  // and 2, a cut at 0.5 gives 0.25 / (2 · 1) = 0.125, and a cut at 1.5 gives 1 − 0.25 / (2 · 1) =
  // 0.875.
  float s[3] = {a, b, c};
  for (int i = 0; i < 2; ++i)
    for (int j = 0; j < 2 - i; ++j)
      if (s[j + 1] < s[j]) std::swap(s[j], s[j + 1]);
  // These two exits leave lo < t < hi, which keeps the divisors below from being zero: t at or
  // under mid implies mid > lo, and t above mid implies hi > mid. A level triangle is therefore
  // counted wholly or not at all.
  if (!(t > s[0])) return 0;
  if (t >= s[2]) return 1;
  const double lo = s[0], mid = s[1], hi = s[2], at = t;
  if (at <= mid) return (at - lo) * (at - lo) / ((hi - lo) * (mid - lo));
  return 1 - (hi - at) * (hi - at) / ((hi - lo) * (hi - mid));
}

// Bins run from 0 to kProfileBins inclusive, the last taking whatever lies at the very top. The
// negated test also sends not-a-number to bin 0, and the upper test comes before the cast so that
// a huge value never reaches the conversion to int.
int refBinOf(float dz, float scale) {
  float t = dz * scale;
  if (!(t > 0)) return 0;
  if (t >= static_cast<float>(kProfileBins)) return kProfileBins;
  return static_cast<int>(t);
}

// Takes every s-th vertex, turned by r. The whole-number division keeps the sample below 8,000
// points: 7,999 vertices give a step of 1 and are all taken, while 10,000 give a step of 2 and
// 5,000 points.
void refSamplePoints(const Mesh& m, const Rot& r, std::vector<Vec>& out) {
  out.clear();
  size_t s = std::max<size_t>(1, m.V.size() / 4000);
  for (size_t i = 0; i < m.V.size(); i += s) out.push_back(r.Apply(m.V[i]));
}

// A plate width of zero switches off all limits, the height limit included. HeightMM must already
// be set, as it is compared here together with the footprint.
void refSetFits(const Options& opt, Metrics& m) {
  if (opt.PlateW == 0) {
    m.Fits = true;
    return;
  }
  m.Fits = m.FootW <= opt.PlateW && m.FootH <= opt.PlateH && m.HeightMM <= opt.MaxZ;
}

// Scores up to kBatch directions, one per lane, in a pass over the vertices, one over the
// triangles and one over the edges. The directions must have unit length, because dot products
// with them serve as heights in millimetres and as cosines. Protect areas, footprint, yaw and Fits
// keep their defaults here; refProtect and refFootprint fill them in afterwards.
void refScoreBatch(const Prepared& p, std::span<const Vec> downs, std::span<Metrics> out) {
  const Mesh& m = *p.m;
  const int k = static_cast<int>(std::min<size_t>(downs.size(), kBatch));
  const size_t nv = m.V.size();
  Vec up[kBatch];
  float lo[kBatch], hi[kBatch];
  for (int i = 0; i < k; ++i) {
    up[i] = downs[i].Scale(-1);
    lo[i] = std::numeric_limits<float>::infinity();
    hi[i] = -std::numeric_limits<float>::infinity();
  }
  // The heights of one vertex in all lanes lie side by side, at v · kBatch + i. The stride stays
  // kBatch even when fewer lanes are in use.
  std::vector<float> heights(nv * kBatch);
  float* h = heights.data();
  for (size_t v = 0; v < nv; ++v) {
    Vec pv = m.V[v];
    for (int i = 0; i < k; ++i) {
      float z = pv.Dot(up[i]);
      h[v * kBatch + i] = z;
      if (z < lo[i]) lo[i] = z;
      if (z > hi[i]) hi[i] = z;
    }
  }
  // Without vertices the bounds would still be infinite and the height would come out as minus
  // infinity.
  if (nv == 0) {
    for (int i = 0; i < k; ++i) lo[i] = hi[i] = 0;
  }
  // Without supports the model rests on the plate, so LiftMM is ignored. Everything below tests
  // lift > 0 to tell a raised model from a resting one.
  const bool bare = p.opt.NoSupports;
  const float lift = !bare && p.opt.LiftMM > 0 ? static_cast<float>(p.opt.LiftMM) : 0.0f;
  const float firstAt = static_cast<float>(kFirstLayerMM);
  // A face is an overhang when its normal lies within OverhangDeg of straight down, that is when
  // its cosine with up is below −cosO. At 45 degrees the limit is about −0.707.
  const double cosO = std::cos(p.opt.OverhangDeg * std::numbers::pi / 180);
  float span[kBatch], scale[kBatch];
  std::array<std::array<double, kProfileBins + 1>, kBatch> hist{};
  for (int i = 0; i < k; ++i) {
    out[i] = Metrics{};
    out[i].HeightMM = static_cast<double>(hi[i] - lo[i]) + static_cast<double>(lift);
    // The floor keeps the scale finite for a model that is flat in this direction. The profile
    // covers the model alone: lift counts in HeightMM but not in the span.
    span[i] = std::max(hi[i] - lo[i], 0.000001f);
    scale[i] = static_cast<float>(kProfileBins) / span[i];
  }
  const auto& tris = m.T.vec();
  double overhang[kBatch] = {}, shadow[kBatch] = {}, stair[kBatch] = {}, under[kBatch] = {};
  float underRun[kBatch] = {};  // summed over 64 faces of non-zero area at a time
  size_t faces = 0;
  double first[kBatch] = {};
  for (size_t t = 0; t < tris.size(); ++t) {
    const float a = p.area[t];
    // Faces without area are left out before the face counter moves, so they do not shift the
    // groups of 64 in which underRun is summed.
    if (a == 0) continue;
    const Vec n = p.n[t];
    const float* h0 = h + size_t{tris[t][0]} * kBatch;
    const float* h1 = h + size_t{tris[t][1]} * kBatch;
    const float* h2 = h + size_t{tris[t][2]} * kBatch;
    for (int i = 0; i < k; ++i) {
      float b = n.Dot(up[i]);
      // The face's area projected on the plate, with a sign: positive where it looks down,
      // negative where it looks up. A level 10 mm² face gives +10 as an underside and −10 as a
      // top; a vertical wall gives 0.
      float kp = -b * a;
      float zmin = std::min({h0[i], h1[i], h2[i]});
      float zmax = std::max({h0[i], h1[i], h2[i]});
      const bool sloping = b < 0 && !(b < -cosO);
      // On a resting model, a downward face whose highest corner is within kRestMM of the lowest
      // point lies on the plate and needs no support. A raised model has no such exception.
      if (b < -cosO && (lift > 0 || zmax - lo[i] > kRestMM)) {
        overhang[i] += a;
        // The volume of the column under the face: mean corner height above the plate times
        // projected area. An underside of 10 mm² at a mean height of 4 mm with a lift of 5 mm adds
        // 90 mm³. The product is worked out in float and only then added to a double, which is
        // part of the exact result.
        shadow[i] += ((h0[i] + h1[i] + h2[i]) / 3 - lo[i] + lift) * kp;
      } else if (sloping && lift > 0) {
        shadow[i] += ((h0[i] + h1[i] + h2[i]) / 3 - lo[i] + lift) * kp;
      }
      if (b > 0.906 && b < 0.9994) stair[i] += a;
      if (sloping) underRun[i] += kp;
      if (bare && zmin - lo[i] < firstAt) {
        // Signed projected areas summed up to a height give the cross-section of a closed solid at
        // that height, so undersides add to the first layer and tops take away from it. A triangle
        // crossing the layer's upper limit counts by its share below it.
        first[i] += kp * refShareBelow(h0[i] - lo[i], h1[i] - lo[i], h2[i] - lo[i], firstAt);
      }
      int k0 = refBinOf(zmin - lo[i], scale[i]);
      int k1 = refBinOf(zmax - lo[i], scale[i]);
      auto& bins = hist[i];
      // Spreads the signed area evenly over the bins the face spans, so that a running sum over
      // the bins yields the cross-section. A box lying on its 30 by 20 face adds 600 to the first
      // bin and −600 to the extra last one, so each slice between reads 600.
      if (k0 == k1) {
        bins[k0] += kp;
      } else {
        double share = static_cast<double>(kp) / (k1 - k0 + 1);
        for (int j = k0; j <= k1; ++j) bins[j] += share;
      }
    }
    // Float sums round differently when grouped differently, so moving this flush or changing its
    // interval would alter the last bits of the total. The faces left over after the last full
    // group are added after the loop.
    if (++faces % 64 == 0) {
      for (int i = 0; i < k; ++i) {
        under[i] += underRun[i];
        underRun[i] = 0;
      }
    }
  }
  for (int i = 0; i < k; ++i) {
    Metrics& mi = out[i];
    mi.OverhangMM2 = overhang[i];
    mi.ShadowMM3 = shadow[i];
    mi.StairMM2 = stair[i];
    under[i] += underRun[i];
    // Less than one tip, or a value that is not a number, becomes 0, and the cap keeps the cast
    // within int. A resting model gets no peel tips.
    const double tips = std::ceil(under[i] / support::PeelPerTipMM2(support::Sizes[1].TipD));
    mi.PeelTips = lift > 0 && tips >= 1 ? static_cast<int>(std::min(tips, 1e9)) : 0;
    // The running sum turns signed areas into the cross-section per bin, with small negative
    // results raised to 0. The extra top bin is not read. As only a strictly larger area replaces
    // the maximum, the lowest of equally large slices gives MaxAreaZ, measured at the middle of
    // its bin and without the lift.
    double sum = 0;
    for (int j = 0; j < kProfileBins; ++j) {
      sum += hist[i][j];
      float v = static_cast<float>(std::max(sum, 0.0));
      mi.AreaProfile[j] = v;
      if (v > mi.MaxAreaMM2) {
        mi.MaxAreaMM2 = v;
        mi.MaxAreaZ = (j + 0.5) / kProfileBins * span[i];
      }
    }
    // Cubic millimetres to millilitres, after the fill share: 2,000 mm³ at a fill of 0.1 gives 0.2
    // ml.
    mi.SupportML = mi.ShadowMM3 * p.opt.SupportFill / 1000;
  }
  // Each vertex starts as a possible local minimum in every lane, bit i standing for lane i: three
  // lanes give 7, eight give 255. One byte holds at most eight lanes.
  const uint8_t all = static_cast<uint8_t>((1u << k) - 1);
  std::vector<uint8_t> flags(nv, all);
  uint8_t* f = flags.data();
  // A vertex without edges meets no neighbour that could clear its bits, so it would otherwise
  // count as a minimum in every direction.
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
        // Equal heights rule out both ends, so only a vertex strictly below all its neighbours
        // survives. The corners of a box's level underside are therefore no minima.
        clearA |= bit;
        clearB |= bit;
      }
    }
    f[va] &= static_cast<uint8_t>(~clearA);
    f[vb] &= static_cast<uint8_t>(~clearB);
  }
  int minima[kBatch] = {}, islands[kBatch] = {};
  for (size_t v = 0; v < nv; ++v) {
    if (f[v] == 0) continue;
    for (int i = 0; i < k; ++i) {
      // On a resting model, minima within kRestMM of the lowest point touch the plate and are not
      // counted. Of the rest, only those whose vertex normal looks down are islands; the floor of
      // a pit in a top face is a minimum but has material beneath it.
      if ((f[v] >> i & 1) && (lift > 0 || h[v * kBatch + i] - lo[i] > kRestMM)) {
        ++minima[i];
        if (p.vn[v].Dot(up[i]) < 0) ++islands[i];
      }
    }
  }
  for (int i = 0; i < k; ++i) {
    Metrics& mi = out[i];
    mi.Minima = minima[i];
    mi.Islands = islands[i];
    // The figures from here on exist only without supports. StandsAlone needs Islands and
    // MaxAreaMM2, so it has to come last.
    if (!bare) continue;
    mi.Bare = true;
    mi.FirstMM2 = first[i] > 0 ? first[i] : 0;
    mi.StandsAlone =
        mi.Islands == 0 && mi.FirstMM2 > 0 && mi.FirstMM2 >= FirstLayerNeedMM2(mi.MaxAreaMM2);
  }
}

// Adds up the protected patches that would face down within OverhangDeg. With a limit of 45
// degrees, the patches of painted() and d straight down, both count (cosines 1 and 0.8): painted
// is 45, weighted 40 · 1 + 5 · 10 = 90, and never is 5, as only a weight of 10 or more enters it.
void refProtect(const Prepared& p, Vec d, Metrics& m) {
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

// Finds the yaw with the smallest bounding rectangle in steps of 10 degrees; half a turn is
// enough, since turning by 180 degrees gives the same rectangle. HeightMM must be set beforehand,
// because it decides both Fits and whether the finer second pass runs.
void refFootprint(const Prepared& p, Metrics& m, Vec d) {
  std::vector<Vec> points;
  refSamplePoints(*p.m, mesh::DownTo(d), points);
  const bool wide = p.opt.PlateW >= p.opt.PlateH;
  bool found = false;
  double bestArea = 0;
  double narrowest = std::numeric_limits<double>::infinity();
  for (int i = 0; i < 18; ++i) {
    const double a = i * std::numbers::pi / 18;
    const float ca = static_cast<float>(std::cos(a));
    const float sa = static_cast<float>(std::sin(a));
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    bool first = true;
    for (const Vec& q : points) {
      float x = q.X * ca - q.Y * sa;
      float y = q.X * sa + q.Y * ca;
      if (first) {
        x0 = x1 = x;
        y0 = y1 = y;
        first = false;
        continue;
      }
      // The order of the arguments matters for values that are not numbers: std::min and std::max
      // return their first argument when the comparison fails. A NaN in a later point is thus
      // ignored, while one in the first point stays.
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    double ex = x1 - x0, ey = y1 - y0;
    double yaw = a, w = ex, dep = ey;
    // On a plate at least as wide as deep, the longer side is laid along the width by another
    // quarter turn: extents of 10 by 40 become 40 by 10.
    if (ey > ex && wide) {
      yaw = a + std::numbers::pi / 2;
      w = ey;
      dep = ex;
    }
    if (std::min(w, dep) < narrowest) narrowest = std::min(w, dep);
    double area = w * dep;
    if (!found || area < bestArea) {
      found = true;
      bestArea = area;
      m.FootW = w;
      m.FootH = dep;
      m.Yaw = yaw;
    }
  }
  refSetFits(p.opt, m);
  // Missing the plate, the smallest footprint that fits at a whole degree.
  if (m.Fits || p.opt.PlateW == 0 || !(m.HeightMM <= p.opt.MaxZ) ||
      !(narrowest <= std::min(p.opt.PlateW, p.opt.PlateH))) {
    return;
  }
  // Starting over lets a larger rectangle that fits replace the smaller one that does not;
  // bestArea is not compared again until a fit has been found.
  found = false;
  for (int deg = 0; deg < 180; ++deg) {
    const double a = deg * std::numbers::pi / 180;
    const float ca = static_cast<float>(std::cos(a)), sa = static_cast<float>(std::sin(a));
    float x0 = 0, x1 = 0, y0 = 0, y1 = 0;
    for (size_t j = 0; j < points.size(); ++j) {
      float x = points[j].X * ca - points[j].Y * sa;
      float y = points[j].X * sa + points[j].Y * ca;
      if (j == 0) {
        x0 = x1 = x;
        y0 = y1 = y;
        continue;
      }
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
    const double ex = x1 - x0, ey = y1 - y0;
    // Both quarter turns are tried against the plate, and the strict comparison keeps the first of
    // equal areas, so a lower degree wins a tie.
    for (int q = 0; q < 2; ++q) {
      const double w = q == 0 ? ex : ey, dep = q == 0 ? ey : ex;
      if (!(w <= p.opt.PlateW && dep <= p.opt.PlateH)) continue;
      if (found && !(w * dep < bestArea)) continue;
      found = true;
      bestArea = w * dep;
      m.FootW = w;
      m.FootH = dep;
      m.Yaw = q == 0 ? a : a + std::numbers::pi / 2;
    }
  }
  // The height was checked before this pass began, so a fitting rectangle is enough. If none is
  // found, the footprint and yaw of the coarse pass remain, with Fits false.
  if (found) m.Fits = true;
}

// Results keep the order of dirs, which matters because Rank sorts stably and leaves equal scores
// in that order. The last batch may be short: 19 directions with batches of 8 would run as 8, 8
// and 3.
std::vector<Candidate> refScoreAll(const Prepared& p, const std::vector<Vec>& dirs) {
  std::vector<Candidate> out(dirs.size());
  for (size_t start = 0; start < dirs.size(); start += kBatch) {
    const size_t cnt = std::min<size_t>(kBatch, dirs.size() - start);
    Vec downs[kBatch];
    Metrics ms[kBatch];
    for (size_t j = 0; j < cnt; ++j) downs[j] = dirs[start + j].Normalize();
    refScoreBatch(p, std::span<const Vec>(downs, cnt), std::span<Metrics>(ms, cnt));
    for (size_t j = 0; j < cnt; ++j) {
      Candidate& c = out[start + j];
      c.Down = downs[j];
      c.M = ms[j];
      refProtect(p, c.Down, c.M);
      refFootprint(p, c.M, c.Down);
    }
  }
  return out;
}

constexpr Vec kRefAxes[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};

// Searches in two rounds: the even spread, the axes and, without supports, the flat faces are
// ranked first, then caps around the best picks are scored and everything is ranked together.
std::vector<Candidate> refSearch(const Mesh& m, const Options& opt, int n, const Weights& w) {
  const Prepared p = detail::prepare(m, opt);
  std::vector<Vec> dirs = Directions(n);
  dirs.insert(dirs.end(), std::begin(kRefAxes), std::end(kRefAxes));
  if (opt.NoSupports) {
    const std::vector<Vec> flat = detail::flatDirections(p, 12);
    dirs.insert(dirs.end(), flat.begin(), flat.end());
  }
  std::vector<Candidate> all = refScoreAll(p, dirs);
  Rank(all, w);
  std::vector<Vec> fine;
  // Distinct takes candidates from the front, so it depends on the Rank just before it. It yields
  // at most five, each at least about 20 degrees from the others.
  for (const auto& best : Distinct(all, 5, 20)) {
    auto cap = detail::around(60, 0.13962634015954636, best.Down);
    fine.insert(fine.end(), cap.begin(), cap.end());
  }
  auto second = refScoreAll(p, fine);
  all.insert(all.end(), second.begin(), second.end());
  // Scores are relative to the range over all candidates, so those of the first round no longer
  // hold once the fine ones join; Rank resets and recomputes them all.
  Rank(all, w);
  return all;
}

// ---- Comparison, bit for bit (so -0 and +0 differ and NaNs compare).

bool same(double a, double b) { return std::bit_cast<uint64_t>(a) == std::bit_cast<uint64_t>(b); }
bool same(float a, float b) { return std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b); }
bool same(Vec a, Vec b) { return same(a.X, b.X) && same(a.Y, b.Y) && same(a.Z, b.Z); }

// Empty when equal, else the first field that differs.
std::string firstDifference(const Metrics& a, const Metrics& b) {
  struct Field {
    const char* name;
    double Metrics::*f;
  };
  static constexpr Field fields[] = {
      {"HeightMM", &Metrics::HeightMM},
      {"OverhangMM2", &Metrics::OverhangMM2},
      {"ShadowMM3", &Metrics::ShadowMM3},
      {"SupportML", &Metrics::SupportML},
      {"MaxAreaMM2", &Metrics::MaxAreaMM2},
      {"MaxAreaZ", &Metrics::MaxAreaZ},
      {"StairMM2", &Metrics::StairMM2},
      {"ProtectMM2", &Metrics::ProtectMM2},
      {"NeverMM2", &Metrics::NeverMM2},
      {"PaintedMM2", &Metrics::PaintedMM2},
      {"FootW", &Metrics::FootW},
      {"FootH", &Metrics::FootH},
      {"Yaw", &Metrics::Yaw},
  };
  for (const Field& f : fields) {
    if (!same(a.*f.f, b.*f.f)) {
      // std::to_string prints six decimals, so two values that differ only in their last bits can
      // look alike in the message.
      return std::string(f.name) + " " + std::to_string(a.*f.f) + " vs " + std::to_string(b.*f.f);
    }
  }
  if (a.Minima != b.Minima) return "Minima";
  if (a.PeelTips != b.PeelTips) return "PeelTips";
  if (a.Islands != b.Islands) return "Islands";
  if (a.Bare != b.Bare) return "Bare";
  if (!same(a.FirstMM2, b.FirstMM2)) return "FirstMM2";
  if (a.StandsAlone != b.StandsAlone) return "StandsAlone";
  if (a.Fits != b.Fits) return "Fits";
  for (int j = 0; j < kProfileBins; ++j) {
    if (!same(a.AreaProfile[j], b.AreaProfile[j])) return "AreaProfile[" + std::to_string(j) + "]";
  }
  return "";
}

void expectSameCandidates(const std::vector<Candidate>& got, const std::vector<Candidate>& want,
                          const std::string& what) {
  // A failed ASSERT leaves only this helper, so the calling test still goes on to its remaining
  // worker counts and cases.
  ASSERT_EQ(got.size(), want.size()) << what;
  for (size_t i = 0; i < got.size(); ++i) {
    ASSERT_TRUE(same(got[i].Down, want[i].Down)) << what << ", rank " << i;
    ASSERT_TRUE(same(got[i].Score, want[i].Score)) << what << ", rank " << i;
    const std::string diff = firstDifference(got[i].M, want[i].M);
    ASSERT_EQ(diff, "") << what << ", rank " << i;
  }
}

// ---- Fixtures.

mesh::Mesh denseSimplified() { return mesh::Solid(mesh::DenseModel(200000)).Simplify(20000); }

mesh::Mesh tiltedCylinder() {
  mesh::Mesh m;
  m.Frustum({0, 0, 0}, {14, 9, 40}, 6, 6, 48);
  return m;
}

// The lumpy solid with a degenerate triangle and a vertex on no triangle.
mesh::Mesh lumpyWithLeftovers() {
  mesh::Mesh m = testmesh::Lumpy();
  std::vector<Vec> v = m.V.vec();
  std::vector<mesh::Triangle> t = m.T.vec();
  // Taken before the additions, so n is the index of the first added vertex. The triangle names
  // vertex 0 twice and so has no area, yet it uses vertex n. The second added vertex has no
  // triangle but still counts in the model's height range.
  const uint32_t n = static_cast<uint32_t>(v.size());
  v.push_back({3, 3, 3});
  v.push_back({50, -20, 60});  // on no triangle
  t.push_back({0, n, 0});
  mesh::Mesh out;
  out.V = mesh::List<Vec>(std::move(v));
  out.T = mesh::List<mesh::Triangle>(std::move(t));
  return out;
}

// The second patch has a weight of 10, just enough to count as never-support in refProtect.
Options painted() {
  Options o;
  o.Protect = {{{0, 0, -1}, 40, 1}, {{0.6f, 0, -0.8f}, 5, 10}};
  return o;
}

// Without lift the kRestMM exceptions for faces and minima on the plate come into play.
Options resting() {
  Options o;
  o.LiftMM = 0;
  return o;
}

Options bare() {
  Options o;
  o.NoSupports = true;
  return o;
}

// The model and options are functions, so each is built only when its case runs. The preset is an
// index into WeightPresets.
struct Case {
  const char* name;
  mesh::Mesh (*model)();
  Options (*options)();
  int directions;
  int preset;
};

const Case kCases[] = {
    {"dense model simplified", denseSimplified, DefaultOptions, kSearchDirections, 0},
    {"box", [] { return testmesh::Box(30, 20, 8); }, DefaultOptions, 400, 0},
    {"box resting", [] { return testmesh::Box(30, 20, 8); }, resting, 400, 2},
    {"tilted cylinder", tiltedCylinder, DefaultOptions, kSearchDirections, 3},
    {"lumpy painted", testmesh::Lumpy, painted, 700, 5},
    {"lumpy with leftovers, resting", lumpyWithLeftovers, resting, 333, 1},
    {"box without supports", [] { return testmesh::Box(30, 20, 8); }, bare, 400, 0},
    {"bar longer than the plate is wide", [] { return testmesh::Box(240, 10, 10); }, bare, 400, 0},
    {"tilted cylinder without supports", tiltedCylinder, bare, kSearchDirections, 4},
    {"lumpy with leftovers, without supports", lumpyWithLeftovers, bare, 333, 0},
};

TEST(OrientReference, SearchRanksExactlyAsTheReferenceWithAnyNumberOfWorkers) {
  for (const Case& c : kCases) {
    const mesh::Mesh m = c.model();
    const Options o = c.options();
    const Weights w = WeightPresets[c.preset].W;
    const std::vector<Candidate> want = refSearch(m, o, c.directions, w);
    // The reference is computed once per case and compared with one worker, with several and with
    // 0, which leaves the number to the search.
    for (int workers : {1, 3, 0}) {
      auto got = Search({}, m, o, c.directions, nullptr, w, workers);
      ASSERT_TRUE(got.ok()) << c.name;
      expectSameCandidates(*got, want,
                           std::string(c.name) + ", " + std::to_string(workers) + " workers");
    }
  }
}

// Batches of every size, with one buffer reused across models of different
// sizes and with the batch sizes in both orders, as the workers reuse theirs.
TEST(OrientReference, EveryBatchSizeScoresAsTheReferenceOnAReusedBuffer) {
  const mesh::Mesh models[] = {testmesh::Lumpy(), tiltedCylinder(), lumpyWithLeftovers(),
                               testmesh::Box(5, 7, 9)};
  // The fixed seed repeats the same directions on each run, and normalised Gaussian triples favour
  // no direction.
  std::mt19937 rng(7);
  std::normal_distribution<float> g;
  // Declared outside all loops on purpose: anything left over from a larger model, a fuller batch
  // or other options would show as a difference.
  detail::ScoreBuffer buf;
  for (const Options& o : {DefaultOptions(), resting(), bare()}) {
    for (const mesh::Mesh& m : models) {
      const Prepared p = detail::prepare(m, o);
      for (int k : {8, 1, 2, 3, 4, 5, 6, 7, 8, 3}) {
        Vec downs[kBatch];
        for (int i = 0; i < k; ++i) downs[i] = Vec{g(rng), g(rng), g(rng)}.Normalize();
        if (k == 3) downs[1] = {0, 0, -1};  // an axis, where faces are level
        Metrics got[kBatch], want[kBatch];
        detail::scoreBatch(p, std::span<const Vec>(downs, k), std::span<Metrics>(got, k), buf);
        refScoreBatch(p, std::span<const Vec>(downs, k), std::span<Metrics>(want, k));
        for (int i = 0; i < k; ++i) {
          ASSERT_EQ(firstDifference(got[i], want[i]), "") << "batch of " << k << ", lane " << i;
        }
        // Runs only after all lanes have matched, so a difference found here comes from the
        // footprint. It reuses the buffer that scoreBatch has just filled.
        for (int i = 0; i < k; ++i) {
          detail::footprint(p, got[i], buf, downs[i]);
          refFootprint(p, want[i], downs[i]);
          ASSERT_EQ(firstDifference(got[i], want[i]), "") << "footprint, lane " << i;
        }
      }
    }
  }
}

// Footprints of point sets whose extents are zero or not numbers under some
// yaws, where a shortcut through a quarter turn could change a zero's sign or
// a NaN's bits.
TEST(OrientReference, DegenerateFootprintsMatchTheReference) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const std::vector<std::vector<Vec>> sets = {
      {{2, 3, 4}},
      {{2, 3, 4}, {2, 3, 4}, {2, 3, 4}},
      {{0, 0, 0}, {-0.0f, 0, 0}, {0, -0.0f, 0}},
      {{0, 1, 0}, {0, -2, 0}, {0, 5, 1}},
      {{1, 0, 0}, {-3, 0, 0}, {4, 0, 7}},
      {{nan, 1, 2}, {1, 2, 3}, {4, 5, 6}},
      {{1, 2, 3}, {nan, nan, nan}, {4, 5, 6}},
      {{inf, 0, 0}, {-inf, 0, 0}, {1, 1, 1}},
      {{inf, 1, 0}, {inf, 2, 0}},
  };
  const Vec downs[] = {{0, 0, -1}, {0, 0, 1}, {1, 0, 0}, {0, -1, 0}, Vec{1, 2, -3}.Normalize()};
  for (size_t s = 0; s < std::size(sets); ++s) {
    // The mesh has no triangles and Prepared is filled by hand with just what the footprint reads.
    // The sets are far too small for refSamplePoints to skip a point, so sx, sy and sz hold the
    // same points in the same order.
    mesh::Mesh m;
    m.V = mesh::List<Vec>(std::vector<Vec>(sets[s]));
    Prepared p;
    p.m = &m;
    for (Vec v : sets[s]) {
      p.sx.push_back(v.X);
      p.sy.push_back(v.Y);
      p.sz.push_back(v.Z);
    }
    detail::ScoreBuffer buf;
    for (Vec d : downs) {
      Metrics got, want;
      detail::footprint(p, got, buf, d);
      refFootprint(p, want, d);
      EXPECT_EQ(firstDifference(got, want), "")
          << "set " << s << ", down " << d.X << " " << d.Y << " " << d.Z;
    }
  }
}

}  // namespace
}  // namespace orient
