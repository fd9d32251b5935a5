#include "batch.h"

#include <cmath>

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

// "resin store <dir>: <problem>", one line per problem.
std::vector<std::string> problemLines(const std::filesystem::path& dir, const std::string& all) {
  std::vector<std::string> out;
  size_t at = 0;
  while (at <= all.size()) {
    size_t nl = all.find('\n', at);
    std::string line = all.substr(at, nl == std::string::npos ? std::string::npos : nl - at);
    if (!line.empty()) out.push_back("resin store " + dir.string() + ": " + line);
    if (nl == std::string::npos) break;
    at = nl + 1;
  }
  return out;
}

}  // namespace

core::Result<resin::Store> OpenResinStore(bool strict, std::vector<std::string>* skipped) {
  auto config = core::AppConfigDir();
  // No configuration folder at all: no user profile can exist, so the
  // built-in catalogue is complete.
  if (!config.ok()) return catalogueOnly();
  std::filesystem::path dir = *config / "resins";
  resin::Opened opened = resin::Open(dir);
  std::vector<std::string> problems;
  if (!opened.Status.ok()) problems = problemLines(dir, opened.Status.error().Message());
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

}  // namespace

core::Status CheckSolid(const std::string& input, const mesh::Mesh& m) {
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
  dvec normal;
  mesh::Vec origin;
  double best = 0;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [p, q, r] = m.Tri(i);
    dvec n = cross(sub(q, p), sub(r, p));
    double area = std::sqrt(dot(n, n));
    if (area > best) {
      best = area;
      normal = {n.x / area, n.y / area, n.z / area};
      origin = p;
    }
  }
  if (!(best > 0)) return none;
  double far = 0;
  for (size_t i = 0; i < m.V.size(); ++i)
    far = std::max(far, std::fabs(dot(sub(m.V[i], origin), normal)));
  if (far <= 1e-6 * diag) return none;
  // The enclosed volume, about the box corner so the terms stay small.
  double volume = 0;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [p, q, r] = m.Tri(i);
    volume += dot(sub(p, b.Lo), cross(sub(q, b.Lo), sub(r, b.Lo)));
  }
  volume /= 6;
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
