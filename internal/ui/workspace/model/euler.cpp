/*
 * Converts by reading single entries of the row-major product Rz Ry Rx, and back by multiplying
 * three axis rotations.
 */
#include "ui/workspace/model/euler.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

}  // namespace

std::array<double, 3> euler(const mesh::Rot& r) {
  // Entry 6 is -sin(y). The clamp keeps a rounded 1.0000001 from making asin return NaN.
  const double y = std::asin(std::clamp(-double(r[6]), -1.0, 1.0));
  const double x = std::atan2(double(r[7]), double(r[8]));
  const double z = std::atan2(double(r[3]), double(r[0]));
  return {x / kDeg, y / kDeg, z / kDeg};
}

mesh::Rot fromEuler(double x, double y, double z) {
  const mesh::Rot rz = mesh::AxisAngle({0, 0, 1}, z * kDeg);
  const mesh::Rot ry = mesh::AxisAngle({0, 1, 0}, y * kDeg);
  const mesh::Rot rx = mesh::AxisAngle({1, 0, 0}, x * kDeg);
  return rz.Mul(ry).Mul(rx);
}

}  // namespace ui
