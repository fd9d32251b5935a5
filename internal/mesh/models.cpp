/*
 * Builds indexed triangle meshes from formulas. Points are laid out ring by ring, and small index
 * functions wrap the last column onto the first, so neighbouring faces share vertices and the
 * surface closes without a seam. Without and Seamed instead derive an open or split copy from a
 * given mesh. DenseModel joins spheres and tori sized to a triangle budget, while TiltedBar turns
 * a prism and moves it to the origin.
 */
#include "mesh/models.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace mesh {

// Vertex 0 is the south pole, then come stacks − 1 rings of `slices` vertices from bottom to top,
// and the north pole is last. 64 slices and 32 stacks give 2 + 31 · 64 = 1986 vertices. The index
// arithmetic below depends on this order.
Mesh Sphere(Vec c, float r, int slices, int stacks) {
  slices = std::max(slices, 3);
  stacks = std::max(stacks, 2);
  std::vector<Vec> v;
  std::vector<Triangle> t;
  const double pi = std::numbers::pi;
  v.push_back({c.X, c.Y, c.Z - r});  // south pole
  for (int k = 1; k < stacks; ++k) {
    double phi = -pi / 2 + pi * k / stacks;
    for (int j = 0; j < slices; ++j) {
      double th = 2 * pi * j / slices;
      v.push_back({c.X + static_cast<float>(r * std::cos(phi) * std::cos(th)),
                   c.Y + static_cast<float>(r * std::cos(phi) * std::sin(th)),
                   c.Z + static_cast<float>(r * std::sin(phi))});
    }
  }
  const uint32_t north = static_cast<uint32_t>(v.size());
  v.push_back({c.X, c.Y, c.Z + r});
  // Ring k counts from 1, after the south pole. The modulo brings column `slices` back to column
  // 0: with 64 slices, at(2, 64) is 1 + 64 + 0 = 65, the first vertex of ring 2.
  auto at = [&](int k, int j) { return static_cast<uint32_t>(1 + (k - 1) * slices + j % slices); };
  // Runs from j + 1 to j so that the normals point down; the north fan below runs the other way to
  // point up.
  for (int j = 0; j < slices; ++j) t.push_back({0, at(1, j + 1), at(1, j)});
  // With 2 stacks there is one ring and this loop does nothing: the two fans meet on that ring.
  for (int k = 1; k + 1 < stacks; ++k) {
    for (int j = 0; j < slices; ++j) {
      t.push_back({at(k, j), at(k, j + 1), at(k + 1, j + 1)});
      t.push_back({at(k, j), at(k + 1, j + 1), at(k + 1, j)});
    }
  }
  for (int j = 0; j < slices; ++j) t.push_back({north, at(stacks - 1, j), at(stacks - 1, j + 1)});
  return Mesh{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
}

// i goes around the vertical axis and j around the tube, whose centre circle has radius `major`.
// There are no poles, so each of the nu · nv grid cells gives two triangles.
Mesh Torus(Vec c, float major, float minor, int nu, int nv) {
  nu = std::max(nu, 3);
  nv = std::max(nv, 3);
  std::vector<Vec> v;
  std::vector<Triangle> t;
  const double pi = std::numbers::pi;
  for (int i = 0; i < nu; ++i) {
    double u = 2 * pi * i / nu;
    for (int j = 0; j < nv; ++j) {
      double w = 2 * pi * j / nv;
      double rr = major + minor * std::cos(w);
      v.push_back({c.X + static_cast<float>(rr * std::cos(u)),
                   c.Y + static_cast<float>(rr * std::sin(u)),
                   c.Z + static_cast<float>(minor * std::sin(w))});
    }
  }
  // Both directions wrap, so the last row and column join the first ones: with nu = 4 and nv = 3,
  // at(4, 3) is vertex 0.
  auto at = [&](int i, int j) { return static_cast<uint32_t>((i % nu) * nv + j % nv); };
  for (int i = 0; i < nu; ++i) {
    for (int j = 0; j < nv; ++j) {
      t.push_back({at(i, j), at(i + 1, j), at(i + 1, j + 1)});
      t.push_back({at(i, j), at(i + 1, j + 1), at(i, j + 1)});
    }
  }
  return Mesh{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
}

// Ring heights are used as given and c.Z is not read. The winding is outward only when the rings
// come in increasing height.
Mesh Revolved(Vec c, int sides, std::span<const Ring> rings) {
  sides = std::max(sides, 3);
  std::vector<Vec> v;
  std::vector<Triangle> t;
  // Per ring, its first vertex; a pole is one vertex.
  std::vector<uint32_t> first;
  for (const Ring& r : rings) {
    first.push_back(static_cast<uint32_t>(v.size()));
    const int n = r.R > 0 ? sides : 1;
    for (int j = 0; j < n; ++j) {
      const double a = 2 * std::numbers::pi * j / sides;
      v.push_back({c.X + static_cast<float>(r.R * std::cos(a)),
                   c.Y + static_cast<float>(r.R * std::sin(a)), r.Z});
    }
  }
  // A pole gives its one vertex for any j, so the quad between it and a ring shrinks to a single
  // triangle.
  auto at = [&](size_t k, int j) {
    return rings[k].R > 0 ? first[k] + static_cast<uint32_t>(j % sides) : first[k];
  };
  for (size_t k = 0; k + 1 < rings.size(); ++k) {
    for (int j = 0; j < sides; ++j) {
      // Each test skips the triangle that would have two corners on the same pole. Two poles in a
      // row give no triangles at all.
      if (rings[k].R > 0) t.push_back({at(k, j), at(k, j + 1), at(k + 1, j + 1)});
      if (rings[k + 1].R > 0) t.push_back({at(k, j), at(k + 1, j + 1), at(k + 1, j)});
    }
  }
  // Flat ends: a fan around a centre vertex.
  auto cap = [&](size_t k, bool top) {
    if (rings[k].R <= 0) return;
    const uint32_t mid = static_cast<uint32_t>(v.size());
    // Added after the ring vertices, so the offsets in `first` stay valid.
    v.push_back({c.X, c.Y, rings[k].Z});
    for (int j = 0; j < sides; ++j) {
      if (top) {
        t.push_back({mid, at(k, j), at(k, j + 1)});
      } else {
        t.push_back({mid, at(k, j + 1), at(k, j)});
      }
    }
  };
  // Without rings, size() − 1 would wrap around to a huge index.
  if (!rings.empty()) {
    cap(0, false);
    cap(rings.size() - 1, true);
  }
  return Mesh{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
}

// The vertex list is passed on whole, so the kept triangles need no renumbering, and vertices that
// lost their triangles stay in it.
Mesh Without(const Mesh& m, const std::function<bool(const Corners&)>& drop) {
  std::vector<Triangle> kept;
  for (size_t i = 0; i < m.T.size(); ++i) {
    if (!drop(m.Tri(i))) kept.push_back(m.T[i]);
  }
  return Mesh{m.V, List<Triangle>(std::move(kept))};
}

Mesh Seamed(const Mesh& m, const std::function<bool(Vec)>& onSeam,
            const std::function<bool(const Corners&)>& side, Vec shift) {
  std::vector<Vec> v(m.V.begin(), m.V.end());
  std::vector<Triangle> t(m.T.begin(), m.T.end());
  // Per original vertex, the index of its copy, or −1 while it has none. Each is copied at most
  // once, so the triangles on the picked side stay joined to each other and part only from the
  // rest.
  std::vector<int64_t> copy(v.size(), -1);
  for (size_t i = 0; i < t.size(); ++i) {
    if (!side(m.Tri(i))) continue;
    for (uint32_t& k : t[i]) {
      if (!onSeam(m.V[k])) continue;
      if (copy[k] < 0) {
        copy[k] = static_cast<int64_t>(v.size());
        v.push_back(m.V[k] + shift);
      }
      k = static_cast<uint32_t>(copy[k]);
    }
  }
  return Mesh{List<Vec>(std::move(v)), List<Triangle>(std::move(t))};
}

// For 1,000,000 the spheres get 500 slices and 250 stacks, 249,000 triangles each, and the tori
// 704 × 176 and 612 × 204 sides, 247,808 and 249,696: 995,504 in all. The lower limits of 4 sides
// mean that even a request for 0 gives 240.
Mesh DenseModel(int64_t triangles) {
  // Budget: two spheres a quarter each, two tori a quarter each.
  auto sphereSides = [&](double share) {
    int n = std::max(4, static_cast<int>(std::sqrt(triangles * share)));
    return n;  // slices = n, stacks = n / 2 gives about n² triangles
  };
  auto torusSides = [&](double share, double ratio) {
    // A torus has 2 · nu · nv triangles and nu = ratio · nv, so nv is the root of its share
    // divided by 2 · ratio.
    int nv = std::max(4, static_cast<int>(std::sqrt(triangles * share / 2 / ratio)));
    return std::pair<int, int>(static_cast<int>(nv * ratio), nv);
  };
  Mesh m;
  int s1 = sphereSides(0.25);
  m.Append(Sphere({80, 60, 32}, 32, s1, s1 / 2));
  int s2 = sphereSides(0.25);
  m.Append(Sphere({150, 70, 72}, 28, s2, s2 / 2));
  auto [u1, v1] = torusSides(0.25, 4);
  m.Append(Torus({110, 62, 40}, 45, 10, u1, v1));
  auto [u2, v2] = torusSides(0.25, 3);
  m.Append(Torus({120, 64, 80}, 40, 9, u2, v2));
  return m;
}

Mesh TiltedBar(float side, float length, double tiltDeg) {
  const float h = side / 2;
  Mesh bar;
  bar.Prism({{0, -h}, {length, -h}, {length, h}, {0, h}}, -h, h);
  const double pi = std::numbers::pi;
  // The roll of 45° about X acts first, while the bar still lies along X; the tilt about −Y then
  // lifts the far end. In the other order the roll would no longer be about the bar's own axis.
  const Rot turn = AxisAngle({0, -1, 0}, tiltDeg * pi / 180).Mul(AxisAngle({1, 0, 0}, pi / 4));
  Mesh out = bar.Linear(turn);
  const Box b = out.Bounds();
  // Moves the low corner of the bounding box to the origin, so y starts at 0 too: a bar of side 10
  // spans y from 0 to about 14.14, its diagonal.
  for (Vec& v : out.V.mut()) v = v.Sub(b.Lo);
  return out;
}

}  // namespace mesh
