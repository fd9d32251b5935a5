// Ranking of scored candidates: the weighted score, distinct picks and the
// front of height against support volume; also the presets and defaults.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>
#include <numeric>

#include "core/text.h"
#include "orient/orient.h"

namespace orient {

namespace {

// Ascending order with not-a-number values first: a strict weak order in
// which all NaNs are equivalent to each other.
bool nanFirstLess(double a, double b) {
  if (std::isnan(a)) return !std::isnan(b);
  if (std::isnan(b)) return false;
  return a < b;
}

// Each criterion's value of a candidate and its weight.
struct Criterion {
  double (*value)(const Metrics&);
  double Weights::*weight;
};

constexpr Criterion kCriteria[] = {
    {[](const Metrics& m) { return m.SupportML + 0.0001 * m.OverhangMM2; }, &Weights::Supports},
    {[](const Metrics& m) { return m.HeightMM; }, &Weights::Time},
    {[](const Metrics& m) { return m.MaxAreaMM2; }, &Weights::Peel},
    {[](const Metrics& m) { return static_cast<double>(m.Tips()); }, &Weights::Points},
    {[](const Metrics& m) { return m.StairMM2; }, &Weights::Surface},
    {[](const Metrics& m) { return m.ProtectMM2; }, &Weights::Protect},
};

// Penalties that keep misfits and supported never-support areas behind.
constexpr double kMisfitPenalty = 100;
constexpr double kNeverPenalty = 3;
constexpr double kNeverLimitMM2 = 1;
// Without supports: a model that cannot stand alone comes after every one
// that can (the terms and the never-support penalty add up to at most 10.7);
// both penalties together stay below the misfit's.
constexpr double kFallsPenalty = 11;
// And of those, one that would touch the plate with no more than a point
// (its first layer below kPointMM2) comes after the others: it has nothing
// at all to rest on, and written off the plate it starts with a speck too
// small for the layer checks to count as an island.
constexpr double kPointMM2 = 0.1;
constexpr double kPointPenalty = 11;
// Without supports a larger first layer holds the model better; as a
// criterion of its own it weighs more than any preset's, so that the model
// rests on its largest flat face unless that is much worse in every other
// way.
constexpr double kFirstLayerWeight = 2;

// Adds weight × (value − lo) / (hi − lo) to every score, lo and hi the
// range of the values over the candidates (values that are not numbers take
// no part in it); nothing when all values are equal.
template <class Value>
void addNormalised(std::vector<Candidate>& cands, double weight, Value&& value) {
  double lo = std::numeric_limits<double>::infinity();
  double hi = -lo;
  for (const auto& c : cands) {
    double v = value(c.M);
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  if (!(lo < hi)) return;
  for (auto& c : cands) c.Score += (value(c.M) - lo) * weight / (hi - lo);
}

}  // namespace

const WeightPreset* FindPreset(std::string_view name) {
  const std::string want = core::ToLowerASCII(name);
  for (const auto& p : WeightPresets) {
    if (core::ToLowerASCII(p.Name) == want) return &p;
  }
  return nullptr;
}

Options DefaultOptions() { return Options{}; }

void Rank(std::vector<Candidate>& cands, const Weights& w) {
  if (cands.empty()) return;
  for (auto& c : cands) c.Score = 0;
  for (const auto& cr : kCriteria) addNormalised(cands, w.*cr.weight, cr.value);
  // Only candidates scored without supports have a first layer.
  addNormalised(cands, kFirstLayerWeight, [](const Metrics& m) { return -m.FirstMM2; });
  for (auto& c : cands) {
    if (!c.M.Fits) c.Score += kMisfitPenalty;
    if (c.M.NeverMM2 > kNeverLimitMM2 && w.Protect > 0) c.Score += kNeverPenalty;
    if (c.M.Bare && !c.M.StandsAlone) {
      c.Score += kFallsPenalty;
      if (!(c.M.FirstMM2 >= kPointMM2)) c.Score += kPointPenalty;
    }
  }
  std::stable_sort(cands.begin(), cands.end(), [](const Candidate& a, const Candidate& b) {
    return nanFirstLess(a.Score, b.Score);
  });
}

std::vector<Candidate> Distinct(const std::vector<Candidate>& cands, int n, double angleDeg) {
  std::vector<Candidate> out;
  if (n <= 0) return out;
  const float c = static_cast<float>(std::cos(angleDeg * std::numbers::pi / 180));
  for (const auto& cand : cands) {
    bool apart = std::all_of(out.begin(), out.end(),
                             [&](const Candidate& o) { return cand.Down.Dot(o.Down) <= c; });
    if (!apart) continue;
    out.push_back(cand);
    if (static_cast<int>(out.size()) >= n) break;
  }
  return out;
}

std::vector<int> Pareto(const std::vector<Candidate>& cands) {
  std::vector<int> idx(cands.size());
  std::iota(idx.begin(), idx.end(), 0);
  std::stable_sort(idx.begin(), idx.end(), [&](int a, int b) {
    const Metrics& ma = cands[a].M;
    const Metrics& mb = cands[b].M;
    if (nanFirstLess(ma.HeightMM, mb.HeightMM)) return true;
    if (nanFirstLess(mb.HeightMM, ma.HeightMM)) return false;
    return nanFirstLess(ma.SupportML, mb.SupportML);
  });
  std::vector<int> front;
  double best = std::numeric_limits<double>::infinity();
  for (int i : idx) {
    const Metrics& m = cands[i].M;
    if (!m.Fits || !(m.SupportML < best)) continue;
    best = m.SupportML;
    front.push_back(i);
  }
  return front;
}

}  // namespace orient
