// Internal to project: the range checks Load applies to what a project file
// holds, so that a damaged or hostile file is refused with the field named
// instead of reaching the plate, the slicer or the window.
#pragma once

#include "core/result.h"
#include "project/project.h"

namespace project::detail {

// The first value of the description outside what the interface lets a user
// set (and what a print needs), as an error naming its field.
core::Status checkValues(const Project& p);

// The first object whose mesh, shape and scale make no model a plate can
// take: no triangles, or a size beyond any printer. Meshes are set.
core::Status checkModels(const Project& p);

}  // namespace project::detail
