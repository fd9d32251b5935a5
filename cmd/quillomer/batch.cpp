#include "batch.h"

#include <algorithm>
#include <cmath>

#include "core/parallel.h"
#include "core/paths.h"
#include "core/text.h"
#include "resin/resin.h"

namespace cli {

std::string OutputPath(const std::string& name, const std::string& input, size_t inputs,
                       const std::string& suffix) {
  if (inputs <= 1 && name != "-auto") return name;
  size_t slash = input.find_last_of("/\\");
  size_t elem = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = input.rfind('.');
  std::string stem = (dot != std::string::npos && dot >= elem) ? input.substr(0, dot) : input;
  return stem + suffix;
}

namespace {

// The built-in catalogue alone, in a store without a folder: nothing is
// ever written for it.
core::Result<resin::Store> catalogueOnly() {
  auto builtin = resin::Catalog();
  if (!builtin.ok()) return builtin.error().Prefixed("built-in resins");
  resin::Store s;
  s.Profiles = std::move(*builtin);
  s.Sort();
  return s;
}

}  // namespace

core::Result<resin::Store> OpenResinStore(bool strict, std::vector<std::string>* skipped) {
  auto config = core::AppConfigDir();
  // No configuration folder at all: no user profile can exist, so the
  // built-in catalogue is complete.
  if (!config.ok()) return catalogueOnly();
  std::filesystem::path dir = *config / "resins";
  resin::Opened opened = resin::Open(dir);
  // What was left out names itself; a store that could not be opened at all
  // is named by its folder.
  std::vector<std::string> problems = opened.Skipped;
  if (!opened.Store && !opened.Status.ok()) {
    problems = {"resin store " + dir.string() + ": " + opened.Status.error().Message()};
  }
  if (!problems.empty() && strict) {
    std::string all;
    for (const std::string& p : problems) all += (all.empty() ? "" : "\n") + p;
    return core::Error(all);
  }
  if (skipped != nullptr) {
    for (const std::string& p : problems) skipped->push_back(p);
  }
  if (!opened.Store) return catalogueOnly();
  return std::move(*opened.Store);
}

namespace {

// Double precision throughout: float products overflow long before
// coordinates reach the float limit.
struct dvec {
  double x = 0, y = 0, z = 0;
};
dvec sub(const mesh::Vec& a, const mesh::Vec& b) {
  return {double(a.X) - b.X, double(a.Y) - b.Y, double(a.Z) - b.Z};
}
dvec cross(const dvec& a, const dvec& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double dot(const dvec& a, const dvec& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// The passes over a model run on all cores in pieces of a fixed size, so
// that what is merged from the pieces in order is the same on any number
// of workers.
constexpr size_t kChunk = size_t{1} << 14;

dvec triCross(const mesh::Mesh& m, size_t i) {
  auto [p, q, r] = m.Tri(i);
  return cross(sub(q, p), sub(r, p));
}

// The first of the largest triangles in index order (by the length of its
// corners' cross product, stored in area), or -1 when none has an area.
// Each chunk keeps its first largest; a later chunk wins only when larger.
int64_t largestTriangle(const mesh::Mesh& m, int workers, double& area) {
  struct best {
    double area = 0;
    int64_t tri = -1;
  };
  std::vector<best> part(size_t(core::ChunkCount(m.T.size(), kChunk)));
  core::ParallelForChunks(m.T.size(), kChunk, workers, [&](size_t c, size_t b, size_t e) {
    best k;
    for (size_t i = b; i < e; ++i) {
      const dvec n = triCross(m, i);
      const double a = std::sqrt(dot(n, n));
      if (a > k.area) k = {a, int64_t(i)};
    }
    part[c] = k;
  });
  best all;
  for (const best& k : part) {
    if (k.area > all.area) all = k;
  }
  area = all.area;
  return all.tri;
}

// The largest distance of a vertex from the plane through origin.
double farthest(const mesh::Mesh& m, const mesh::Vec& origin, const dvec& normal, int workers) {
  std::vector<double> part(size_t(core::ChunkCount(m.V.size(), kChunk)), 0);
  core::ParallelForChunks(m.V.size(), kChunk, workers, [&](size_t c, size_t b, size_t e) {
    double far = 0;
    for (size_t i = b; i < e; ++i) far = std::max(far, std::fabs(dot(sub(m.V[i], origin), normal)));
    part[c] = far;
  });
  double far = 0;
  for (double f : part) far = std::max(far, f);
  return far;
}

// Six times the enclosed volume, about corner so the terms stay small. The
// chunks' sums are added in chunk order: the same on any number of workers,
// though not to the last bit what one running sum would give (the volume
// is only compared with thresholds).
double volume6(const mesh::Mesh& m, const mesh::Vec& corner, int workers) {
  std::vector<double> part(size_t(core::ChunkCount(m.T.size(), kChunk)), 0);
  core::ParallelForChunks(m.T.size(), kChunk, workers, [&](size_t c, size_t b, size_t e) {
    double sum = 0;
    for (size_t i = b; i < e; ++i) {
      auto [p, q, r] = m.Tri(i);
      sum += dot(sub(p, corner), cross(sub(q, corner), sub(r, corner)));
    }
    part[c] = sum;
  });
  double sum = 0;
  for (double s : part) sum += s;
  return sum;
}

}  // namespace

namespace {

// A length in mm as a message shows it: tenths below 10 ("0.5", "5"),
// whole millimetres up to 1e9, three digits with an exponent beyond.
std::string lengthText(double mm) {
  if (mm >= 1e9) return core::Sprintf("%.3g", mm);
  std::string text = core::Sprintf(mm < 10 ? "%.1f" : "%.0f", mm);
  if (text.ends_with(".0")) text.resize(text.size() - 2);
  return text;
}

}  // namespace

core::Status CheckSize(const std::string& input, const mesh::Mesh& m) {
  if (m.T.size() == 0) return core::Ok();
  const mesh::Box b = m.Bounds();
  const dvec size = sub(b.Hi, b.Lo);
  const std::string measures = "it measures " + lengthText(size.x) + " × " + lengthText(size.y) +
                               " × " + lengthText(size.z) + " mm";
  double farthest = 0;
  for (float c : {b.Lo.X, b.Lo.Y, b.Lo.Z, b.Hi.X, b.Hi.Y, b.Hi.Z}) {
    farthest = std::max(farthest, std::fabs(double(c)));
  }
  if (!(farthest <= kFarthestCoordinateMM)) {
    return core::Error(input + ": the model's coordinates are too large to work with (" + measures +
                       ")");
  }
  if (!(std::max({size.x, size.y, size.z}) <= kLargestModelMM)) {
    return core::Error(input + ": the model is far larger than any printer's build volume (" +
                       measures + ")");
  }
  return core::Ok();
}

core::Status CheckSolid(const std::string& input, const mesh::Mesh& m, int workers) {
  const core::Error none(input + ": the model has no volume");
  if (m.T.size() == 0) return none;
  mesh::Box b = m.Bounds();
  dvec size = sub(b.Hi, b.Lo);
  double diag = std::sqrt(dot(size, size));
  if (!std::isfinite(diag)) {
    return core::Error(input + ": the model's coordinates are too large to work with");
  }
  if (!(diag > 0)) return none;
  // The plane of the largest triangle: a model whose every vertex lies on
  // it (within a millionth of its size) is flat.
  double area = 0;
  const int64_t largest = largestTriangle(m, workers, area);
  if (largest < 0) return none;
  const dvec n = triCross(m, size_t(largest));
  const dvec normal{n.x / area, n.y / area, n.z / area};
  const mesh::Vec origin = m.Tri(size_t(largest))[0];
  if (farthest(m, origin, normal, workers) <= 1e-6 * diag) return none;
  const double volume = volume6(m, b.Lo, workers) / 6;
  if (!std::isfinite(volume)) {
    return core::Error(input + ": the model's coordinates are too large to work with");
  }
  if (!(std::fabs(volume) > 1e-9 * diag * diag * diag)) return none;
  return core::Ok();
}

core::Status CheckFinite(const std::string& input, const mesh::Mesh& m) {
  for (size_t i = 0; i < m.V.size(); ++i) {
    const mesh::Vec& v = m.V[i];
    if (!std::isfinite(v.X) || !std::isfinite(v.Y) || !std::isfinite(v.Z)) {
      return core::Error(
          input +
          ": turned and placed on the plate, the model's coordinates overflow single "
          "precision");
    }
  }
  return core::Ok();
}

}  // namespace cli
