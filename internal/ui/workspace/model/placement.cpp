/*
 * Builds the matrix that scales, turns and then moves a model onto the plate, and maps points
 * through it or its inverse.
 */
#include "ui/workspace/model/placement.h"

#include <glm/gtc/matrix_transform.hpp>
#include <glm/matrix.hpp>
#include <glm/vec4.hpp>

namespace ui {

// The bounds are those of the model already scaled and turned. With X from 10 to 30 and x = 100,
// the shift is 80 and the box spans 90 to 110.
placement placeModel(float scale, float x, float y, float lift, const mesh::Rot& rot,
                     const mesh::Vec& lo, const mesh::Vec& hi) {
  glm::mat4 R(1.0f);
  for (int r = 0; r < 3; r++)
    for (int c = 0; c < 3; c++) R[c][r] = rot.M[size_t(r * 3 + c)];  // column-major
  const glm::mat4 S = glm::scale(glm::mat4(1.0f), glm::vec3(scale));
  const glm::mat4 T = glm::translate(
      glm::mat4(1.0f), glm::vec3(x - (lo.X + hi.X) / 2, y - (lo.Y + hi.Y) / 2, lift - lo.Z));
  placement p;
  p.model = T * R * S;
  const float w = hi.X - lo.X, d = hi.Y - lo.Y;
  p.box = {glm::vec3(x - w / 2, y - d / 2, lift),
           glm::vec3(x + w / 2, y + d / 2, lift + hi.Z - lo.Z)};
  p.lift = lift;
  p.scale = scale;
  return p;
}

mesh::Vec toPlate(const placement& p, const mesh::Vec& v) {
  const glm::vec4 w = p.model * glm::vec4(v.X, v.Y, v.Z, 1.0f);
  return {w.x, w.y, w.z};
}

mesh::Vec toModel(const placement& p, const mesh::Vec& v) {
  // The inverse exists only while the scale is not zero.
  const glm::vec4 m = glm::inverse(p.model) * glm::vec4(v.X, v.Y, v.Z, 1.0f);
  return {m.x, m.y, m.z};
}

}  // namespace ui
