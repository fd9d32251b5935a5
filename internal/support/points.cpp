// Choosing the support points: hand-added points, extra (island) points,
// island starts, the lowest points of the surface and random samples of the
// overhanging faces, thinned by a distance that depends on the spacing and
// on how steeply each face hangs; then every sample hands its area to the
// nearest point. The random stream starts from the same state on every call,
// so the same mesh and request always give the same points.
#include <algorithm>
#include <chrono>
#include <cmath>

#include "core/parallel.h"
#include "core/text.h"
#include "support/internal.h"

namespace support {

uint64_t pcg::next() {
  static const unsigned __int128 mul =
      (static_cast<unsigned __int128>(0x2360ED051FC65DA4ull) << 64) | 0x4385DF649FCCF645ull;
  static const unsigned __int128 inc =
      (static_cast<unsigned __int128>(0x5851F42D4C957F2Dull) << 64) | 0x14057B7EF767814Full;
  state = state * mul + inc;
  uint64_t hi = uint64_t(state >> 64), lo = uint64_t(state);
  uint64_t h = hi;
  h ^= h >> 32;
  h *= 0xDA942042E4DD58B5ull;
  h ^= h >> 48;
  h *= lo | 1;
  return h;
}

float pcg::uniform() { return float((next() >> 32) & 0xFFFFFF) / float(1 << 24); }

namespace {

struct sample {
  Vec p, n;
  float r = 0, w = 0;
  uint8_t mask = 0;
};

bool inKeep(const std::vector<Keep>& ks, Vec p) {
  for (const Keep& k : ks)
    if ((p - k.C).Len() < k.R) return true;
  return false;
}

}  // namespace

std::vector<Point> candidates(const grid& g, const mesh::Mesh& m, float bottom, float cosOver,
                              float sp, const Options& o, double* islandSeconds,
                              std::vector<Drop>* kept, size_t* extra, int workers,
                              const faceData* faces) {
  std::vector<Point> out;
  hash hs(sp);
  auto keepOut = [&](Vec p) { return inKeep(o.Avoid, p) || inKeep(o.Remove, p); };
  auto add = [&](const Point& p) {
    hs.add(int32_t(out.size()), p.P);
    out.push_back(p);
  };
  const bool onPlate = o.LiftMM <= 0;

  // 1. Faces: overhang faces, and the lowest vertices with their normals
  // and classes.
  faceData scanned;
  if (faces == nullptr) scanned = faceScan(m, o.Mask, cosOver, onPlate, bottom, workers);
  const faceData& fd = faces != nullptr ? *faces : scanned;

  // 2. Hand-added points.
  for (Point p : o.Add) {
    if (p.N.Len() > 0) p.N = p.N.Normalize();
    p.Manual = true;
    // What an earlier placement recorded (a point kept from a result) is
    // left to this placement.
    p.Size = 0;
    p.Foot = {};
    p.OnBody = false;
    p.Inside = false;
    add(p);
  }

  // 3. Extra points (islands), snapped up onto the surface. They must be
  // held, so only a removed region or a drilled hole stops them, as a drop.
  const size_t beforeExtra = out.size();
  // A point in a drilled hole is moved out beside it: the hole and the
  // support never share a place, and the rim of the hole is what hangs.
  auto heldBeside = [&](Vec& p, DropReason& why) {
    if (keptOutIsland(o, p, why) && why == Removed) return false;
    if (!crossesBore(o.Holes, p, p, kRimMargin)) return true;
    why = InHole;
    return moveOutOfHoles(g, o.Holes, p, kRimMargin);
  };
  for (Vec e : o.Extra) {
    DropReason why = NoWayDown;
    if (!heldBeside(e, why)) {
      if (kept != nullptr) kept->push_back({e, why, true});
      continue;
    }
    float h = g.zAbove(e.X, e.Y, e.Z - 0.3f);
    if (std::isfinite(h) && h < e.Z + 0.3f) e.Z = std::max(e.Z, h);
    if (hs.near(0.3f, e)) continue;
    Point p;
    p.P = e;
    p.Min = true;
    add(p);
  }
  if (extra != nullptr) *extra = out.size() - beforeExtra;

  // 4. Island starts.
  auto t0 = std::chrono::steady_clock::now();
  const std::vector<Vec> found =
      o.Starts ? std::vector<Vec>() : islandStarts(g, m, onPlate, bottom, workers);
  const std::vector<Vec>& starts = o.Starts ? *o.Starts : found;
  if (islandSeconds != nullptr)
    *islandSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  // Like the extra points, they start in mid-air and must be held: the
  // no-support zones (around drilled holes) do not stop them, while a start
  // in a removed region or inside a hole is left to the island check of the
  // sliced layers, which sees the holes and reports what stays unsupported.
  for (Vec s : starts) {
    DropReason why = NoWayDown;
    if (!heldBeside(s, why) || hs.near(0.4f * sp, s)) continue;
    Point p;
    p.P = s;
    p.Min = true;
    add(p);
  }

  // 5. Lowest points.
  for (const lowVertex& lv : fd.lows) {
    Vec q = m.V[lv.v];
    if (keepOut(q) || hs.near(0.5f * sp, q)) continue;
    Point p;
    p.P = q;
    p.N = lv.n;
    p.Min = true;
    p.Mask = lv.mask;
    add(p);
  }

  // 6. Overhang samples.
  if (!(fd.overArea > 0)) return out;
  // The random stream is drawn face by face: one number for how many
  // samples a face gets, two more for each sample. One pass that only steps
  // the stream finds every face's count and where its draws start; the
  // samples are then placed in parallel.
  pcg rng;
  const float rho = 6 / (sp * sp), w = 1 / rho;
  struct draws {
    pcg state;
    uint32_t face = 0;
    int64_t count = 0;
    size_t at = 0;
  };
  std::vector<draws> ds;
  size_t total = 0;
  for (size_t k = 0; k < fd.faces.size(); ++k) {
    const uint32_t i = fd.faces[k];
    if (i < o.Mask.size() && o.Mask[i] == 3) continue;
    float u = rng.uniform();
    float want = fd.areas[k] * rho;
    int64_t count = core::TruncToInt64(want);
    if (want - float(count) > u) ++count;
    if (count <= 0) continue;
    ds.push_back({rng, i, count, total});
    total += size_t(count);
    for (int64_t j = 0; j < 2 * count; ++j) rng.next();
  }
  std::vector<sample> samples(total);
  (void)core::ParallelFor(int64_t(ds.size() + 255) / 256, workers, {}, [&](int64_t b) {
    const size_t end = std::min(ds.size(), size_t(b + 1) * 256);
    for (size_t k = size_t(b) * 256; k < end; ++k) {
      const draws& d = ds[k];
      const face f = faceOf(m, o.Mask, d.face);
      float s = std::clamp((-f.n.Z - cosOver) / std::max(1 - cosOver, 0.001f), 0.0f, 1.0f);
      float r = (1.5f - 0.5f * s) * sp;
      if (f.mask == 2) r *= 2;
      pcg st = d.state;
      for (int64_t j = 0; j < d.count; ++j) {
        float A = st.uniform();
        float B = st.uniform();
        if (A + B > 1) A = 1 - A, B = 1 - B;
        Vec p = f.a + (f.b - f.a).Scale(A) + (f.c - f.a).Scale(B);
        samples[d.at + size_t(j)] = {p, f.n, r, w, f.mask};
      }
    }
  });
  std::stable_sort(samples.begin(), samples.end(),
                   [](const sample& x, const sample& y) { return x.p.Z < y.p.Z; });
  for (const sample& s : samples) {
    if (keepOut(s.p) || hs.near(s.r, s.p)) continue;
    Point p;
    p.P = s.p;
    p.N = s.n;
    p.Mask = s.mask;
    add(p);
  }
  // Every sample's nearest point, found in parallel, then the areas summed
  // in sample order.
  std::vector<int32_t> to(samples.size());
  (void)core::ParallelFor(int64_t(samples.size() + 1023) / 1024, workers, {}, [&](int64_t b) {
    const size_t end = std::min(samples.size(), size_t(b + 1) * 1024);
    for (size_t k = size_t(b) * 1024; k < end; ++k) to[k] = hs.nearest(2 * sp, samples[k].p);
  });
  for (size_t k = 0; k < samples.size(); ++k)
    if (to[k] >= 0) out[size_t(to[k])].Area += samples[k].w;
  return out;
}

}  // namespace support
