// The orientation search: an even spread of directions plus the six axes,
// scored on all cores in batches, ranked, and refined around the five best
// distinct directions; also the single-orientation evaluations.
#include <algorithm>
#include <cmath>

#include "core/parallel.h"
#include "orient/metrics.h"
#include "orient/orient.h"

namespace orient {

namespace {

using detail::kBatch;
using detail::Prepared;
using detail::ScoreBuffer;

// The golden angle in radians, about 137.5 degrees. Turning by it from one point to the next keeps
// neighbouring rings of the spiral from lining up.
constexpr double kGoldenAngle = 2.399963229728653;

}  // namespace

namespace detail {

// Fills a cap of half-angle thetaMax around c with a golden spiral. c should be a unit vector. The
// centre itself is left out: with n = 2 the points lie at 0.5 and 0.866 of thetaMax.
std::vector<Vec> around(int n, double thetaMax, Vec c) {
  // The helper axis must not be nearly parallel to c, or the cross product would shrink towards
  // zero and give no usable u. For c = (1, 0, 0) the Y axis is taken.
  Vec ref = std::fabs(c.X) > 0.9 ? Vec{0, 1, 0} : Vec{1, 0, 0};
  Vec u = c.Cross(ref);
  if (const float len = u.Len(); len > 0) u = Vec{u.X / len, u.Y / len, u.Z / len};
  Vec v = c.Cross(u);
  std::vector<Vec> out;
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    // The area of a small cap grows with the square of its angle, so the square root gives equal
    // areas to equal shares of i.
    const double theta = std::sqrt((i + 0.5) / n) * thetaMax;
    const double phi = i * kGoldenAngle;
    const double st = std::sin(theta);
    Vec d = c.Scale(static_cast<float>(std::cos(theta)))
                .Add(u.Scale(static_cast<float>(st * std::cos(phi))))
                .Add(v.Scale(static_cast<float>(st * std::sin(phi))));
    out.push_back(d.Normalize());
  }
  return out;
}

// One candidate per direction, in the same order. Workers take batches of
// kBatch directions from a shared counter and write only their own slots, so
// the result does not depend on the number of workers.
core::Result<std::vector<Candidate>> scoreAll(const Prepared& p, std::stop_token stop,
                                              const std::vector<Vec>& dirs, Progress* progress,
                                              int workers) {
  // Sized before the workers start, so slots can be written without a lock and nothing moves in
  // memory.
  std::vector<Candidate> out(dirs.size());
  // What one worker reuses from batch to batch.
  struct batchScratch {
    ScoreBuffer buf;
    Vec downs[kBatch];
    Metrics ms[kBatch];
  };
  // Rounds up so that a remainder gets its own batch: if kBatch were 8, 20 directions would make 3
  // batches, the last of 4.
  const size_t batches = (dirs.size() + kBatch - 1) / kBatch;
  CORE_TRY(core::ParallelForScratch<batchScratch>(
      static_cast<int64_t>(batches), workers, stop, [&](int64_t b, batchScratch& w) {
        const size_t start = static_cast<size_t>(b) * kBatch;
        const size_t cnt = std::min<size_t>(kBatch, dirs.size() - start);
        for (size_t j = 0; j < cnt; ++j) w.downs[j] = dirs[start + j].Normalize();
        detail::scoreBatch(p, std::span<const Vec>(w.downs, cnt), std::span<Metrics>(w.ms, cnt),
                           w.buf);
        for (size_t j = 0; j < cnt; ++j) {
          Candidate& c = out[start + j];
          c.Down = w.downs[j];
          c.M = w.ms[j];
          // Scores compare candidates with each other, so they wait for Rank over the finished
          // list.
          c.Score = 0;
          detail::protect(p, c.Down, c.M);
          detail::footprint(p, c.M, w.buf, c.Down);
        }
        if (progress) progress->Add(static_cast<int64_t>(cnt));
      }));
  // A stop requested at any time up to here gives Cancelled in place of the list, even if the
  // slots were filled.
  if (stop.stop_requested()) return core::Cancelled();
  return out;
}

}  // namespace detail

// The right factor acts first: Down is turned onto the plate, then the model spins about Z by the
// yaw found for its footprint.
mesh::Rot Candidate::Rot() const {
  return mesh::AxisAngle(Vec{0, 0, 1}, M.Yaw).Mul(mesh::DownTo(Down));
}

// Equal steps in z cut the sphere into bands of equal area, which makes the spread even. n = 2
// gives z = 0.5 and -0.5; n of 0 or less gives an empty list.
std::vector<Vec> Directions(int n) {
  std::vector<Vec> out;
  out.reserve(static_cast<size_t>(std::max(n, 0)));
  for (int i = 0; i < n; ++i) {
    const double z = 1 - (i + 0.5) * 2 / n;
    const double r = std::sqrt(1 - z * z);
    const double phi = i * kGoldenAngle;
    out.push_back(Vec{static_cast<float>(r * std::cos(phi)), static_cast<float>(r * std::sin(phi)),
                      static_cast<float>(z)});
  }
  return out;
}

core::Result<std::vector<Candidate>> Search(std::stop_token stop, const Mesh& m, const Options& opt,
                                            int n, Progress* progress, const Weights& w,
                                            int workers) {
  n = std::max(n, 0);
  const Prepared p = detail::prepare(m, opt);

  std::vector<Vec> dirs = Directions(n);
  dirs.insert(dirs.end(), std::begin(detail::kAxes), std::end(detail::kAxes));
  // On the plate the model rests best on a flat face, which the even spread
  // only comes close to.
  if (opt.NoSupports) {
    const std::vector<Vec> flat = detail::flatDirections(p, detail::kFlatDirections);
    dirs.insert(dirs.end(), flat.begin(), flat.end());
  }
  // Total is set before the centres are known, so it counts on kRefineCount full caps.
  if (progress) {
    progress->Total.store(static_cast<int64_t>(dirs.size()) +
                          detail::kRefineCount * detail::kRefinePerCentre);
    progress->Done.store(0);
  }

  auto first = detail::scoreAll(p, stop, dirs, progress, workers);
  if (!first.ok()) return first.error();
  std::vector<Candidate> all = std::move(*first);
  // Ranking has to come before Distinct, which keeps the earlier of two close directions.
  Rank(all, w);

  std::vector<Vec> fine;
  for (const auto& best : Distinct(all, detail::kRefineCount, detail::kRefineApartDeg)) {
    auto cap = detail::around(detail::kRefinePerCentre, detail::kRefineCapRad, best.Down);
    fine.insert(fine.end(), cap.begin(), cap.end());
  }
  auto second = detail::scoreAll(p, stop, fine, progress, workers);
  if (!second.ok()) return second.error();

  all.insert(all.end(), second->begin(), second->end());
  // Scores are relative to the list they were ranked in, so both passes are ranked again together.
  Rank(all, w);
  return all;
}

// Takes down as given, without normalising it, and leaves Score unranked. The mesh is prepared
// anew on each call.
Candidate Evaluate(const Mesh& m, const Options& opt, Vec down) {
  const Prepared p = detail::prepare(m, opt);
  ScoreBuffer buf;
  Candidate c;
  c.Down = down;
  c.M = detail::score(p, buf, down);
  detail::footprint(p, c.M, buf, down);
  return c;
}

Candidate EvaluateRot(const Mesh& m, const Options& opt, const Rot& r) {
  // Row 2 of r is the model direction that ends up pointing along +Z; its opposite is what faces
  // the plate.
  const Vec d = r.Row(2).Scale(-1).Normalize();
  const Prepared p = detail::prepare(m, opt);
  ScoreBuffer buf;
  Candidate c;
  c.Down = d;
  c.M = detail::score(p, buf, d);
  // r is a yaw times DownTo(d), so multiplying by the transpose of DownTo(d) leaves the yaw alone.
  // Its first column holds the cosine in row 0 and the sine in row 1: 0.866 and 0.5 give 30
  // degrees.
  const Rot yaw = r.Mul(mesh::DownTo(d).T());
  detail::footprintAt(p, c.M, std::atan2(double{yaw.Row(1).X}, double{yaw.Row(0).X}), d);
  return c;
}

}  // namespace orient
