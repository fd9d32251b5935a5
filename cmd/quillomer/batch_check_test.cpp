// The check that a loaded model encloses a volume gives the same verdict
// on 1, 3 and all workers as a one-thread version of it kept here, on
// models spanning many chunks: solid, inside out, flat, thin, open, with
// degenerate triangles and with coordinates too large to measure.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "batch.h"
#include "mesh/models.h"

namespace cli {
namespace {

// A coordinate near 1e38 squared is 1e76, past the float limit of about 3.4e38 but well within
// double.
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

// Applies CheckSolid's tests in the same order, in plain loops over the whole mesh. The order
// decides which message a model gets when several tests would refuse it.
core::Status refCheckSolid(const std::string& input, const mesh::Mesh& m) {
  const core::Error none(input + ": the model has no volume");
  if (m.T.size() == 0) return none;
  mesh::Box b = m.Bounds();
  dvec size = sub(b.Hi, b.Lo);
  double diag = std::sqrt(dot(size, size));
  if (!std::isfinite(diag)) {
    return core::Error(input + ": the model's coordinates are too large to work with");
  }
  if (!(diag > 0)) return none;
  dvec normal;
  mesh::Vec origin;
  double best = 0;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [p, q, r] = m.Tri(i);
    dvec n = cross(sub(q, p), sub(r, p));
    double area = std::sqrt(dot(n, n));
    // Strictly larger, so the first of equal triangles stays chosen, the rule CheckSolid keeps
    // across its chunks. The flat grid's 80000 equal triangles span five chunks of 16384 and tie
    // in all of them.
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
  double volume = 0;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [p, q, r] = m.Tri(i);
    // Six times the signed volume of the tetrahedron between the box's low corner and the
    // triangle. Reversed winding makes the sum negative, hence the absolute value below.
    volume += dot(sub(p, b.Lo), cross(sub(q, b.Lo), sub(r, b.Lo)));
  }
  volume /= 6;
  if (!std::isfinite(volume)) {
    return core::Error(input + ": the model's coordinates are too large to work with");
  }
  if (!(std::fabs(volume) > 1e-9 * diag * diag * diag)) return none;
  return core::Ok();
}

// The arithmetic is in float, and two cases rest on that: adding about 8.5e37 to x swallows the
// model's own x and leaves it flat, while 40 times 1e37 passes the float limit and becomes
// infinite.
mesh::Mesh mapped(const mesh::Mesh& m, mesh::Vec scale, mesh::Vec shift = {}) {
  std::vector<mesh::Vec> v;
  for (const mesh::Vec& p : m.V)
    v.push_back({p.X * scale.X + shift.X, p.Y * scale.Y + shift.Y, p.Z * scale.Z + shift.Z});
  return mesh::Mesh{mesh::List<mesh::Vec>(std::move(v)), m.T};
}

// Swapping two corners reverses a triangle's winding, which turns the sign of the volume and
// leaves its size.
mesh::Mesh inverted(const mesh::Mesh& m) {
  std::vector<mesh::Triangle> t(m.T.begin(), m.T.end());
  for (mesh::Triangle& tri : t) std::swap(tri[1], tri[2]);
  return mesh::Mesh{m.V, mesh::List<mesh::Triangle>(std::move(t))};
}

// A flat grid of n x n squares in the plane z = 0, made of many equal
// largest triangles; with a bump of `bump` mm at its middle vertex.
mesh::Mesh grid(int n, float bump) {
  std::vector<mesh::Vec> v;
  for (int j = 0; j <= n; ++j) {
    for (int i = 0; i <= n; ++i) v.push_back({float(i), float(j), 0});
  }
  // For n = 200 this is vertex 20200, at (100, 100). Raised by 5, its six triangles enclose 5 mm³
  // above the plane, well over the limit of about 0.023 for a diagonal of 283, so the open grid
  // passes.
  v[size_t(n / 2 * (n + 1) + n / 2)].Z = bump;
  std::vector<mesh::Triangle> t;
  auto at = [&](int i, int j) { return uint32_t(j * (n + 1) + i); };
  for (int j = 0; j < n; ++j) {
    for (int i = 0; i < n; ++i) {
      t.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      t.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return mesh::Mesh{mesh::List<mesh::Vec>(std::move(v)), mesh::List<mesh::Triangle>(std::move(t))};
}

TEST(CheckSolid, SameVerdictAsOneThreadOnAnyWorkers) {
  const mesh::Mesh dense = mesh::DenseModel(100000);
  mesh::Mesh degenerate = dense;
  {
    std::vector<mesh::Triangle> t(dense.T.begin(), dense.T.end());
    // A repeated corner gives a zero cross product, so the triangle cannot be the largest and adds
    // no volume.
    for (size_t i = 0; i < t.size(); i += 3) t[i] = {t[i][0], t[i][0], t[i][1]};
    degenerate.T = mesh::List<mesh::Triangle>(std::move(t));
  }
  const float huge = std::numeric_limits<float>::max() / 4;
  struct Case {
    const char* name;
    mesh::Mesh m;
    bool ok;
  };
  const Case cases[] = {
      {"dense model", dense, true},
      {"dense model inside out", inverted(dense), true},
      {"dense model with every third triangle degenerate", degenerate, true},
      {"dense model squashed flat", mapped(dense, {1, 1, 0}), false},
      {"dense model squashed to a millionth of its height", mapped(dense, {1, 1, 1e-7f}), false},
      {"dense model squashed to a thousandth of its height", mapped(dense, {1, 1, 1e-3f}), true},
      {"flat grid", grid(200, 0), false},
      {"open grid with a bump", grid(200, 5), true},
      {"dense model moved to where x collapses", mapped(dense, {1, 1, 1}, {huge, 0, 0}), false},
      {"dense model spread past the float limit", mapped(dense, {1e37f, 1e37f, 1e37f}), false},
      {"no triangles", mesh::Mesh{dense.V, {}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const core::Status want = refCheckSolid("m.stl", c.m);
    // The reference is held to the table as well, so the two versions cannot pass by agreeing on a
    // wrong verdict.
    EXPECT_EQ(want.ok(), c.ok);
    for (int w : {1, 3, 0}) {
      SCOPED_TRACE(w);
      const core::Status got = CheckSolid("m.stl", c.m, w);
      // A mismatch ends the test here, so error() below is not asked of a status that is ok.
      ASSERT_EQ(got.ok(), want.ok());
      if (!want.ok()) {
        EXPECT_EQ(got.error().Message(), want.error().Message());
      }
    }
  }
}

}  // namespace
}  // namespace cli
