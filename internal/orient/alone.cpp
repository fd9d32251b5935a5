// Printing straight on the plate without supports: how large the first
// layer must be to hold the model, whether a candidate stands alone and why
// not, and the flat faces a model may rest on.
#include <algorithm>
#include <array>
#include <cmath>

#include "core/text.h"
#include "orient/metrics.h"
#include "orient/orient.h"
#include "support/support.h"

namespace orient {

namespace {

// The share of its largest layer a model's first layer needs. The first
// layer is all that holds a model printed on the plate, and every layer's
// peel pulls the model off centre, up to that layer's own radius R away
// (the film comes off from one side). The first layer, of radius r, holds
// that lever in its bond, with a moment of σ·π·r³/4 (σ the stress cured
// resin holds, support::kTipHoldNPerMM2) against p·A·R (p the pull of the
// peel, support::kPeelNPerMM2, on the layer's area A = π·R²). With the first
// layer's area a = π·r² that is a/A ≥ (4·p/σ)^(2/3) = 0.063, a sixteenth.
double firstLayerShare() {
  static const double share =
      std::pow(4 * support::kPeelNPerMM2 / support::kTipHoldNPerMM2, 2.0 / 3);
  return share;
}

// Normals closer than this on every axis count as one flat face.
constexpr double kFlatStep = 1.0 / 1024;
// Flat faces smaller than this are no place to rest a model on.
constexpr double kFlatLeastMM2 = 1;

}  // namespace

double FirstLayerNeedMM2(double maxAreaMM2) { return firstLayerShare() * maxAreaMM2; }

bool FirstLayerHolds(const Metrics& m) {
  return m.FirstMM2 > 0 && m.FirstMM2 >= FirstLayerNeedMM2(m.MaxAreaMM2);
}

std::string FirstLayerProblem(const Metrics& m) {
  if (!m.Bare || FirstLayerHolds(m)) return "";
  return core::Sprintf(
      "its first layer on the plate would be %.2f mm² under a largest layer of %.0f mm², and it "
      "needs %.0f mm² to hold",
      m.FirstMM2, m.MaxAreaMM2, std::ceil(FirstLayerNeedMM2(m.MaxAreaMM2)));
}

std::string WhyNotAlone(const Metrics& m) {
  if (!m.Bare || m.StandsAlone) return "";
  std::string out = FirstLayerProblem(m);
  if (m.Islands > 0) {
    if (!out.empty()) out += "; ";
    out +=
        core::Sprintf("%d island%s would start in mid-air", m.Islands, m.Islands == 1 ? "" : "s");
  }
  return out;
}

namespace detail {

void standAlone(Metrics& m, double firstMM2) {
  m.Bare = true;
  m.FirstMM2 = firstMM2 > 0 ? firstMM2 : 0;
  m.StandsAlone = m.Islands == 0 && FirstLayerHolds(m);
}

// The triangle's area below t, as a share, from its corners' heights in
// order: a quadratic in t up to the middle corner, then the rest of one.
double shareBelow(float a, float b, float c, float t) {
  if (b < a) std::swap(a, b);
  if (c < b) std::swap(b, c);
  if (b < a) std::swap(a, b);
  if (!(t > a)) return 0;
  if (t >= c) return 1;
  const double lo = a, mid = b, hi = c, at = t;
  if (at <= mid) return (at - lo) * (at - lo) / ((hi - lo) * (mid - lo));
  return 1 - (hi - at) * (hi - at) / ((hi - lo) * (hi - mid));
}

std::vector<Vec> flatDirections(const Prepared& p, int most) {
  struct face {
    std::array<int64_t, 3> key;
    size_t t;
  };
  std::vector<face> faces;
  for (size_t t = 0; t < p.n.size(); ++t) {
    const Vec n = p.n[t];
    if (!(p.area[t] > 0) || !std::isfinite(n.X) || !std::isfinite(n.Y) || !std::isfinite(n.Z)) {
      continue;
    }
    faces.push_back({{std::llround(n.X / kFlatStep), std::llround(n.Y / kFlatStep),
                      std::llround(n.Z / kFlatStep)},
                     t});
  }
  std::stable_sort(faces.begin(), faces.end(),
                   [](const face& a, const face& b) { return a.key < b.key; });
  struct group {
    double area = 0, x = 0, y = 0, z = 0;
  };
  std::vector<group> groups;
  for (size_t i = 0; i < faces.size(); ++i) {
    if (i == 0 || faces[i].key != faces[i - 1].key) groups.emplace_back();
    const double a = p.area[faces[i].t];
    const Vec n = p.n[faces[i].t];
    group& g = groups.back();
    g.area += a;
    g.x += a * n.X;
    g.y += a * n.Y;
    g.z += a * n.Z;
  }
  std::stable_sort(groups.begin(), groups.end(),
                   [](const group& a, const group& b) { return a.area > b.area; });
  std::vector<Vec> out;
  for (const group& g : groups) {
    if (static_cast<int>(out.size()) >= most || g.area < kFlatLeastMM2) break;
    const double len = std::sqrt(g.x * g.x + g.y * g.y + g.z * g.z);
    if (!(len > 0)) continue;
    out.push_back({static_cast<float>(g.x / len), static_cast<float>(g.y / len),
                   static_cast<float>(g.z / len)});
  }
  return out;
}

}  // namespace detail

}  // namespace orient
