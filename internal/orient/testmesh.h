// Small closed meshes built in code for the orientation tests.
#pragma once

#include <cmath>
#include <numbers>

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

}  // namespace orient::testmesh
