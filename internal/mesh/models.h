// Generated closed models for tests and benchmarks: dense spheres and tori,
// and a plate-sized union of them with about a requested number of
// triangles. Used by the mesh and slicer tests and benchmarks.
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

}  // namespace mesh
