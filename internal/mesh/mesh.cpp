#include "mesh/mesh.h"

#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>

#include "core/parallel.h"

namespace mesh {

Rot Rot::Mul(const Rot& s) const {
  Rot out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 3; ++c) {
      out.M[r * 3 + c] = M[r * 3] * s.M[c] + M[r * 3 + 1] * s.M[3 + c] + M[r * 3 + 2] * s.M[6 + c];
    }
  }
  return out;
}

Vec Rot::Row(int i) const {
  if (i < 0 || i > 2) {
    std::fprintf(stderr, "mesh: Rot::Row index %d out of range\n", i);
    std::abort();
  }
  return {M[i * 3], M[i * 3 + 1], M[i * 3 + 2]};
}

Rot Rot::T() const { return Rot{{M[0], M[3], M[6], M[1], M[4], M[7], M[2], M[5], M[8]}}; }

float Rot::Det() const {
  return M[0] * (M[4] * M[8] - M[5] * M[7]) - M[1] * (M[3] * M[8] - M[5] * M[6]) +
         M[2] * (M[3] * M[7] - M[4] * M[6]);
}

Rot Rot::Inv() const {
  float d = Det();
  const auto& m = M;
  return Rot{{(m[4] * m[8] - m[5] * m[7]) / d, (m[2] * m[7] - m[1] * m[8]) / d,
              (m[1] * m[5] - m[2] * m[4]) / d, (m[5] * m[6] - m[3] * m[8]) / d,
              (m[0] * m[8] - m[2] * m[6]) / d, (m[2] * m[3] - m[0] * m[5]) / d,
              (m[3] * m[7] - m[4] * m[6]) / d, (m[1] * m[6] - m[0] * m[7]) / d,
              (m[0] * m[4] - m[1] * m[3]) / d}};
}

Rot AxisAngle(Vec axis, double angle) {
  float c = static_cast<float>(std::cos(angle));
  float s = static_cast<float>(std::sin(angle));
  float t = 1 - c;
  float x = axis.X, y = axis.Y, z = axis.Z;
  return Rot{{t * x * x + c, t * x * y - z * s, t * x * z + y * s,  //
              t * x * y + z * s, t * y * y + c, t * y * z - x * s,  //
              t * x * z - y * s, t * y * z + x * s, t * z * z + c}};
}

Rot DownTo(Vec d) {
  Vec a{-d.Y, d.X, 0};
  float h = a.Len();
  float c = -d.Z;
  if (static_cast<double>(h) >= 0.000001) {
    float inv = static_cast<float>(1.0 / static_cast<double>(h));
    return AxisAngle(a.Scale(inv), std::atan2(static_cast<double>(h), static_cast<double>(c)));
  }
  if (c > 0) return Rot::Identity();
  return AxisAngle({1, 0, 0}, std::numbers::pi);
}

namespace {

void grow(Box& b, Vec v) {
  b.Lo = {std::min(b.Lo.X, v.X), std::min(b.Lo.Y, v.Y), std::min(b.Lo.Z, v.Z)};
  b.Hi = {std::max(b.Hi.X, v.X), std::max(b.Hi.Y, v.Y), std::max(b.Hi.Z, v.Z)};
}

constexpr size_t kPiece = 1 << 16;  // vertices or triangles per piece of work

// Runs fn(from, to) over [0, n) in fixed pieces on all cores.
template <class F>
void inPieces(size_t n, F&& fn) {
  core::ParallelForChunks(n, kPiece, 0, [&](size_t, size_t from, size_t to) { fn(from, to); });
}

// The box of the points, in pieces on all cores: the same box as one pass
// from the first point gives, to the sign of a zero. Later pieces start
// empty, so a coordinate that is not a number is passed over wherever it
// lies, as in one pass.
Box boundsOf(const std::vector<Vec>& v) {
  if (v.empty()) return {};
  constexpr float inf = std::numeric_limits<float>::infinity();
  std::vector<Box> boxes(size_t(core::ChunkCount(v.size(), kPiece)),
                         Box{{inf, inf, inf}, {-inf, -inf, -inf}});
  boxes[0] = {v[0], v[0]};
  inPieces(v.size(), [&](size_t from, size_t to) {
    Box& b = boxes[from / kPiece];
    for (size_t i = from; i < to; ++i) grow(b, v[i]);
  });
  Box b = boxes[0];
  for (size_t p = 1; p < boxes.size(); ++p) {
    grow(b, boxes[p].Lo);
    grow(b, boxes[p].Hi);
  }
  return b;
}

}  // namespace

Box Mesh::Bounds() const { return boundsOf(V.vec()); }

// The triangles' terms on all cores, summed in triangle order by one thread:
// the same sum as one pass gives.
double Mesh::Volume() const {
  std::vector<double> term(T.size());
  inPieces(T.size(), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) {
      auto [p0, p1, p2] = Tri(i);
      term[i] = static_cast<double>(p0.Dot(p1.Cross(p2)));
    }
  });
  double sum = 0;
  for (double t : term) sum += t;
  return sum / 6;
}

double Mesh::Area() const {
  double sum = 0;
  for (size_t i = 0; i < T.size(); ++i) {
    auto [p0, p1, p2] = Tri(i);
    sum += static_cast<double>(TriCross(p0, p1, p2).Len() * 0.5f);
  }
  return sum;
}

Mesh Mesh::Transformed(const Rot& r, float x, float y, float z) const {
  // Every vertex on its own, in fixed pieces on all cores.
  std::vector<Vec> out(V.size());
  inPieces(V.size(), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) out[i] = r.Apply(V[i]);
  });
  Box b = boundsOf(out);
  Vec d{x - (b.Lo.X + b.Hi.X) / 2, y - (b.Lo.Y + b.Hi.Y) / 2, z - b.Lo.Z};
  inPieces(out.size(), [&](size_t from, size_t to) {
    for (size_t i = from; i < to; ++i) out[i] = out[i].Add(d);
  });
  return Mesh{List<Vec>(std::move(out)), T};
}

Mesh Mesh::Scaled(float s) const {
  if (s == 1) return *this;
  std::vector<Vec> out;
  out.reserve(V.size());
  for (const Vec& v : V) out.push_back(v.Scale(s));
  return Mesh{List<Vec>(std::move(out)), T};
}

Mesh Mesh::Linear(const Rot& r) const {
  std::vector<Vec> out;
  out.reserve(V.size());
  for (const Vec& v : V) out.push_back(r.Apply(v));
  if (!(r.Det() < 0)) return Mesh{List<Vec>(std::move(out)), T};
  std::vector<Triangle> tris(T.begin(), T.end());
  for (Triangle& t : tris) std::swap(t[1], t[2]);
  return Mesh{List<Vec>(std::move(out)), List<Triangle>(std::move(tris))};
}

Box Mesh::RotatedBounds(const Rot& r, float s) const {
  constexpr float inf = std::numeric_limits<float>::infinity();
  Box b{{inf, inf, inf}, {-inf, -inf, -inf}};
  for (const Vec& v : V) grow(b, r.Apply(v).Scale(s));
  return b;
}

}  // namespace mesh
