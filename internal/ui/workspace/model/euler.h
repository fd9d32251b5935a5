// Euler angles of the Rotate tool: a rotation as X, Y and Z angles in
// degrees and back, R = Rz(z) Ry(y) Rx(x). Plain arithmetic, without a
// window.
#pragma once

#include <array>

#include "mesh/mesh.h"

namespace ui {

// X, Y and Z angles in degrees of a rotation (R = Rz(z) Ry(y) Rx(x)).
std::array<double, 3> euler(const mesh::Rot& r);
// The rotation Rz(z) Ry(y) Rx(x) of angles in degrees.
mesh::Rot fromEuler(double x, double y, double z);

}  // namespace ui
