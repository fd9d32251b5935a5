// Generated closed models for the support tests and benchmark: solids made
// of cubic cells (welded, wound outward), and the shapes built from them.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "mesh/mesh.h"

namespace support::testing {

// The boundary of the cells (i, j, k) in [0, n) for which solid(i, j, k)
// holds, each cell an edge-e cube with its low corner at origin + e·(i, j, k).
mesh::Mesh Cells(int nx, int ny, int nz, float e, mesh::Vec origin,
                 const std::function<bool(int, int, int)>& solid);

struct Model {
  std::string name;
  mesh::Mesh mesh;
};

// A T with drooping ends, a block with a thin ledge, a floating sphere, an
// arch, an open cup and a box with a sealed void; every model's lowest point
// lies at height z0.
std::vector<Model> Shapes(float z0);

}  // namespace support::testing
