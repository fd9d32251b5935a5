// Choosing the support points: hand-added points, extra (island) points,
// island starts, the lowest points of the surface and random samples of the
// overhanging faces, thinned by a distance that depends on the spacing and
// on how steeply each face hangs; then every sample hands its area to the
// nearest point. A lifted model's sloping underside gets the further points
// that carry the peel of the layers above it. The random stream starts from
// the same state on every call, so the same mesh and request always give the
// same points.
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

// Random points on the faces of a list, rho per mm² of each: one number
// decides a face's count, two more place each point; faces painted class 3
// draw nothing. One pass that only steps the stream finds every face's
// count and where its draws start; the points are then placed in parallel
// by make(face, position), and come back sorted by height, lowest first
// (stable, so points of equal height keep the order they were drawn in).
template <class Make>
std::vector<sample> sampleFaces(const mesh::Mesh& m, const std::vector<uint8_t>& mask,
                                const std::vector<uint32_t>& faces, const std::vector<float>& areas,
                                float rho, pcg& rng, int workers, Make&& make) {
  struct draws {
    pcg state;
    uint32_t face = 0;
    int64_t count = 0;
    size_t at = 0;
  };
  std::vector<draws> ds;
  size_t total = 0;
  for (size_t k = 0; k < faces.size(); ++k) {
    const uint32_t i = faces[k];
    if (i < mask.size() && mask[i] == 3) continue;
    float u = rng.uniform();
    float want = areas[k] * rho;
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
      const face f = faceOf(m, mask, d.face);
      pcg st = d.state;
      for (int64_t j = 0; j < d.count; ++j) {
        float A = st.uniform();
        float B = st.uniform();
        if (A + B > 1) A = 1 - A, B = 1 - B;
        samples[d.at + size_t(j)] = make(f, f.a + (f.b - f.a).Scale(A) + (f.c - f.a).Scale(B));
      }
    }
  });
  std::stable_sort(samples.begin(), samples.end(),
                   [](const sample& x, const sample& y) { return x.p.Z < y.p.Z; });
  return samples;
}

// The peel tips a lifted model's sloping underside needs. The model hangs
// on its tips, and each tip carries the new area of the layers above its
// share of the underside (the underside seen from below, the samples' w),
// up to what its tip holds (PeelPerTipMM2). Lowest first, every sample
// goes to the nearest point within reach that can still carry it; what
// the points cannot carry gathers in groups at the sample that started
// them, and a group becomes a new point once it holds half a tip's worth.
// What stays in smaller groups (a lone patch that hardly hangs, such as
// scan noise on a wall) is carried by the part into the tips around it.
// The points already chosen start with their overhang area as their load.
template <class KeepOut>
void addPeelPoints(const std::vector<sample>& samples, float sp, const Options& o,
                   KeepOut&& keepOut, hash& hs, std::vector<Point>& out) {
  const float reach = 2 * sp;
  auto capacity = [&](const Point& p) {
    return float(PeelPerTipMM2(SizeFor(sizeClass(p, sp, o.MinSize), o).TipD));
  };
  // The points again in cells of the reach, so that a search visits few.
  hash points(reach);
  std::vector<float> load, cap;
  for (const Point& p : out) {
    points.add(int32_t(load.size()), p.P);
    load.push_back(p.Area);
    cap.push_back(capacity(p));
  }
  struct group {
    Point p;
    float load = 0;
    bool added = false;
  };
  std::vector<group> groups;
  hash pending(reach);
  for (const sample& s : samples) {
    if (keepOut(s.p)) continue;
    const int32_t q = points.nearest(reach, s.p);
    if (q >= 0 && load[size_t(q)] + s.w <= cap[size_t(q)]) {
      load[size_t(q)] += s.w;
      continue;
    }
    int32_t g = pending.nearest(reach, s.p);
    if (g < 0 || groups[size_t(g)].added) {
      g = int32_t(groups.size());
      group fresh;
      fresh.p.P = s.p;
      fresh.p.N = s.n;
      fresh.p.Mask = s.mask;
      groups.push_back(fresh);
      pending.add(g, s.p);
    }
    group& gr = groups[size_t(g)];
    gr.load += s.w;
    const float c = capacity(gr.p);
    if (gr.load < c / 2) continue;
    gr.added = true;
    hs.add(int32_t(out.size()), gr.p.P);
    points.add(int32_t(out.size()), gr.p.P);
    out.push_back(gr.p);
    load.push_back(gr.load);
    cap.push_back(c);
  }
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

  // 6. Overhang samples, thinned by their radius, then every sample hands
  // its area to its nearest point. Samples come 6 to the square of the
  // spacing, each standing for w mm² of its face.
  const float rho = 6 / (sp * sp), w = 1 / rho;
  pcg rng;
  if (fd.overArea > 0) {
    std::vector<sample> samples =
        sampleFaces(m, o.Mask, fd.faces, fd.areas, rho, rng, workers, [&](const face& f, Vec p) {
          float s = std::clamp((-f.n.Z - cosOver) / std::max(1 - cosOver, 0.001f), 0.0f, 1.0f);
          float r = (1.5f - 0.5f * s) * sp;
          if (f.mask == 2) r *= 2;
          return sample{p, f.n, r, w, f.mask};
        });
    for (const sample& s : samples) {
      if (keepOut(s.p) || hs.near(s.r, s.p)) continue;
      Point p;
      p.P = s.p;
      p.N = s.n;
      p.Mask = s.mask;
      add(p);
    }
    // Every sample's nearest point, found in parallel, then the areas
    // summed in sample order.
    std::vector<int32_t> to(samples.size());
    (void)core::ParallelFor(int64_t(samples.size() + 1023) / 1024, workers, {}, [&](int64_t b) {
      const size_t end = std::min(samples.size(), size_t(b + 1) * 1024);
      for (size_t k = size_t(b) * 1024; k < end; ++k) to[k] = hs.nearest(2 * sp, samples[k].p);
    });
    for (size_t k = 0; k < samples.size(); ++k)
      if (to[k] >= 0) out[size_t(to[k])].Area += samples[k].w;
  }

  // 7. Peel points along the sloping underside of a lifted model.
  if (o.LiftMM > 0 && !fd.slopes.empty()) {
    std::vector<sample> samples = sampleFaces(m, o.Mask, fd.slopes, fd.slopeAreas, rho, rng,
                                              workers, [&](const face& f, Vec p) {
                                                return sample{p, f.n, 0, w * -f.n.Z, f.mask};
                                              });
    addPeelPoints(samples, sp, o, keepOut, hs, out);
  }
  return out;
}

}  // namespace support
