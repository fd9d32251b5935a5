// Mesh reduction with the number of worker threads given, so tests can check
// that the result does not depend on it. Mesh::Simplify runs it on all cores.
#pragma once

#include "mesh/mesh.h"

namespace mesh {

// Mesh::Simplify(target) on `workers` threads (0: one per logical processor);
// the result is the same for any number of workers.
Mesh SimplifyOn(const Mesh& m, int target, int workers);

}  // namespace mesh
