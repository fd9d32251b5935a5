// The holes of a mesh for the repair: its boundary edges, with the ends that
// lie within a weld tolerance of each other joined (a seam whose two sides
// were exported a micrometre apart is no hole), traced into closed loops.
// Nothing here is used outside the repair and its tests.
#pragma once

#include <cstdint>
#include <vector>

#include "mesh/mesh.h"
#include "mesh/repair.h"

namespace mesh {

// The holes of a mesh.
struct holes {
  // Closed loops v0 → v1 → … → v0 as the mesh runs along them, through the
  // vertices standing for each welded group (the smallest index of it).
  std::vector<std::vector<uint32_t>> loops;
  int open = 0;    // boundary edges of chains that never return to their start
  int welded = 0;  // boundary vertices joined to a smaller one within kWeldMM
};

// The holes of m, from `flag` (boundaryVertices: every vertex on a boundary
// edge is flagged). workers: threads, 0 for all.
holes findHoles(const Mesh& m, const std::vector<uint8_t>& flag, int workers);

}  // namespace mesh
