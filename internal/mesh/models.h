// Generated models for tests and benchmarks: dense spheres and tori, solids
// of revolution, a plate-sized union of spheres and tori with about a
// requested number of triangles, open or seamed copies of a mesh, and a long
// bar tilted across the plate. Used by the tests and benchmarks of mesh,
// slicer, hollowing, orientation and supports.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <span>

#include "mesh/mesh.h"

namespace mesh {

// A closed UV sphere, wound outward: `slices` around Z, `stacks` from pole to
// pole (2·slices·(stacks − 1) triangles).
Mesh Sphere(Vec centre, float radius, int slices, int stacks);
// A closed torus around a vertical axis, wound outward (2·nu·nv triangles).
Mesh Torus(Vec centre, float major, float minor, int nu, int nv);
// One ring of a solid of revolution: its height and its radius (0: a pole).
struct Ring {
  float Z = 0, R = 0;
};
// A closed solid of revolution around the vertical axis through `centre`
// (its x and y), wound outward: `sides` vertices on each ring, rings in
// increasing height. An end ring of radius above 0 is closed by a flat fan;
// one of radius 0 is a pole. Rods and spheres with a vertex ring exactly on
// chosen heights (the sampling heights of slicing) are made from it.
Mesh Revolved(Vec centre, int sides, std::span<const Ring> rings);
// The corners of one triangle, as the open-model makers below test them.
using Corners = std::array<Vec, 3>;
// The mesh without the triangles `drop` picks (vertices kept): an open mesh.
Mesh Without(const Mesh& m, const std::function<bool(const Corners&)>& drop);
// The mesh split along a seam: the triangles `side` picks take their own
// copies of the vertices `onSeam` picks, moved by `shift`.
Mesh Seamed(const Mesh& m, const std::function<bool(Vec)>& onSeam,
            const std::function<bool(const Corners&)>& side, Vec shift);
// Overlapping spheres and tori standing on the plate, 100 mm tall, about
// 180 x 110 mm wide from (20, 8), with about `triangles` triangles.
Mesh DenseModel(int64_t triangles);
// A square bar of side × side × length mm turned a quarter of a right angle
// about its axis (an edge down), then raised tiltDeg from horizontal about
// Y, its lowest point at the origin: both faces below the edge face down at
// 45° to the bar's axis, an underside that does not count as an overhang
// from a tilt of about 20°.
Mesh TiltedBar(float side, float length, double tiltDeg);

}  // namespace mesh
