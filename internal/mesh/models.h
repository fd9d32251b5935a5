// Generated closed models for tests and benchmarks: dense spheres and tori,
// a plate-sized union of them with about a requested number of triangles,
// and a long bar tilted across the plate. Used by the mesh, slicer,
// orientation and support tests and benchmarks.
#pragma once

#include <cstdint>

#include "mesh/mesh.h"

namespace mesh {

// A closed UV sphere, wound outward: `slices` around Z, `stacks` from pole to
// pole (2·slices·(stacks − 1) triangles).
Mesh Sphere(Vec centre, float radius, int slices, int stacks);
// A closed torus around a vertical axis, wound outward (2·nu·nv triangles).
Mesh Torus(Vec centre, float major, float minor, int nu, int nv);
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
