// Small closed meshes built in code for the orientation tests.
#pragma once

#include <cmath>
#include <cstdint>
#include <numbers>
#include <utility>
#include <vector>

#include "mesh/mesh.h"

namespace orient::testmesh {

// An axis-aligned box from the origin to (sx, sy, sz).
inline mesh::Mesh Box(float sx, float sy, float sz, float x0 = 0, float y0 = 0, float z0 = 0) {
  mesh::Mesh m;
  m.Prism({{x0, y0}, {x0 + sx, y0}, {x0 + sx, y0 + sy}, {x0, y0 + sy}}, z0, z0 + sz);
  return m;
}

// A regular octahedron of the given radius around c, with a corner straight down.
inline mesh::Mesh Octahedron(mesh::Vec c, float r) {
  mesh::Mesh m;
  m.V = mesh::List<mesh::Vec>({c.Add({r, 0, 0}), c.Add({-r, 0, 0}), c.Add({0, r, 0}),
                               c.Add({0, -r, 0}), c.Add({0, 0, r}), c.Add({0, 0, -r})});
  // Corners: 0 +x, 1 -x, 2 +y, 3 -y, 4 +z, 5 -z; wound outward.
  m.T = mesh::List<mesh::Triangle>(
      {{0, 2, 4}, {2, 1, 4}, {1, 3, 4}, {3, 0, 4}, {2, 0, 5}, {1, 2, 5}, {3, 1, 5}, {0, 3, 5}});
  return m;
}

// One triangle of the given area whose normal is tilted by deg from +Z
// towards +X.
inline mesh::Mesh TiltedFace(double deg, float side) {
  const double t = deg * std::numbers::pi / 180;
  const float c = static_cast<float>(std::cos(t)), s = static_cast<float>(std::sin(t));
  mesh::Mesh m;
  m.V = mesh::List<mesh::Vec>({{0, 0, 0}, {side * c, 0, -side * s}, {0, side, 0}});
  m.T = mesh::List<mesh::Triangle>({{0, 1, 2}});
  return m;
}

// A lumpy solid without symmetries: a box, a slanted cylinder and a cone.
inline mesh::Mesh Lumpy() {
  mesh::Mesh m = Box(30, 20, 8);
  m.Frustum({5, 5, 8}, {12, 9, 30}, 4, 3, 24);
  m.Frustum({25, 15, 8}, {28, 18, 18}, 5, 0, 16);
  m.Append(Octahedron({15, 10, -4}, 3));
  return m;
}

// The solid swept by a closed (r, z) profile turned about Z in `sides`
// steps; the profile runs counter-clockwise in the (r, z) half-plane and
// starts and ends on the axis.
inline mesh::Mesh Revolved(const std::vector<std::pair<float, float>>& profile, int sides) {
  std::vector<mesh::Vec> v;
  std::vector<mesh::Triangle> t;
  auto at = [&](float r, float z, int k) {
    const double a = 2 * std::numbers::pi * (k % sides) / sides;
    v.push_back({static_cast<float>(r * std::cos(a)), static_cast<float>(r * std::sin(a)), z});
    return static_cast<uint32_t>(v.size() - 1);
  };
  for (int k = 0; k < sides; ++k) {
    for (size_t i = 0; i + 1 < profile.size(); ++i) {
      const auto [r0, z0] = profile[i];
      const auto [r1, z1] = profile[i + 1];
      const uint32_t a = at(r0, z0, k), b = at(r0, z0, k + 1);
      const uint32_t c = at(r1, z1, k), d = at(r1, z1, k + 1);
      if (r0 > 0) t.push_back({a, b, c});
      if (r1 > 0) t.push_back({b, d, c});
    }
  }
  mesh::Mesh m;
  m.V = mesh::List<mesh::Vec>(std::move(v));
  m.T = mesh::List<mesh::Triangle>(std::move(t));
  return m;
}

// A head-like lump with two ears and a little scan noise, about 50 mm
// across; with `flat` cut by the plane z = -14 into a flat base.
inline mesh::Mesh Scan(bool flat) {
  const int nu = 120, nv = 60;
  const float cut = -14;
  uint32_t seed = 3;
  auto noise = [&seed] {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<float>(seed >> 8) / 16777216.0f - 0.5f) * 0.08f;
  };
  struct bump {
    double x, y, z, height, width;
  };
  const bump bumps[] = {{0.35, 0.75, 0.55, 0.6, 0.18},
                        {-0.35, 0.75, 0.55, 0.6, 0.18},
                        {0.9, 0.1, 0.2, 0.15, 0.4},
                        {-0.2, -0.9, 0.1, 0.12, 0.5}};
  // The point of the lump in direction (theta from +Z, phi about it).
  auto point = [&](double th, double ph, bool noisy) {
    const double d[3] = {std::sin(th) * std::cos(ph), std::sin(th) * std::sin(ph), std::cos(th)};
    double r = 20 * (1 + 0.12 * std::sin(3 * ph) * std::sin(th));
    for (const bump& b : bumps) {
      const double len = std::sqrt(b.x * b.x + b.y * b.y + b.z * b.z);
      const double dot = (d[0] * b.x + d[1] * b.y + d[2] * b.z) / len;
      r += 20 * b.height * std::exp((dot - 1) / (b.width * b.width));
    }
    const float n = noisy ? 1 : 0;
    mesh::Vec q{static_cast<float>(r * d[0]) + n * noise(),
                static_cast<float>(r * d[1]) + n * noise(),
                static_cast<float>(r * d[2]) + n * noise()};
    if (flat && q.Z < cut) q.Z = cut;
    return q;
  };
  std::vector<mesh::Vec> v = {point(0, 0, false)};
  for (int j = 1; j < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      v.push_back(point(std::numbers::pi * j / nv, 2 * std::numbers::pi * i / nu, true));
    }
  }
  v.push_back(point(std::numbers::pi, 0, false));
  const uint32_t south = static_cast<uint32_t>(v.size() - 1);
  auto at = [&](int i, int j) { return static_cast<uint32_t>(1 + (j - 1) * nu + i % nu); };
  std::vector<mesh::Triangle> t;
  for (int i = 0; i < nu; ++i) {
    t.push_back({0, at(i, 1), at(i + 1, 1)});
    t.push_back({south, at(i + 1, nv - 1), at(i, nv - 1)});
  }
  for (int j = 1; j + 1 < nv; ++j) {
    for (int i = 0; i < nu; ++i) {
      t.push_back({at(i, j), at(i, j + 1), at(i + 1, j)});
      t.push_back({at(i + 1, j), at(i, j + 1), at(i + 1, j + 1)});
    }
  }
  mesh::Mesh m;
  m.V = mesh::List<mesh::Vec>(std::move(v));
  m.T = mesh::List<mesh::Triangle>(std::move(t));
  return m;
}

}  // namespace orient::testmesh
