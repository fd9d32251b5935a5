// Where a model stands on the build plate as the model view draws it and the
// tools pick and measure it: the model matrix from the model's own
// coordinates to the plate's, the height of its lowest point and its box on
// the plate. Plain arithmetic, without a window.
#pragma once

#include <array>

#include <glm/mat4x4.hpp>
#include <glm/vec3.hpp>

#include "mesh/mesh.h"

namespace ui {

// A box on the plate: low and high corner, mm.
using worldBox = std::array<glm::vec3, 2>;

struct placement {
  glm::mat4 model{1.0f};  // T · R · S, model to plate coordinates
  float lift = 0;         // height of the lowest point above the plate, mm
  worldBox box{glm::vec3(0), glm::vec3(0)};
  float scale = 1;  // the scale the box is of
  bool operator==(const placement&) const = default;
};

// A model scaled by scale, turned by rot, with its footprint centre at (x, y)
// and its lowest point at lift; lo and hi bound the rotated, scaled mesh.
placement placeModel(float scale, float x, float y, float lift, const mesh::Rot& rot,
                     const mesh::Vec& lo, const mesh::Vec& hi);

// A point of the model's own coordinates on the plate, and back.
mesh::Vec toPlate(const placement& p, const mesh::Vec& v);
mesh::Vec toModel(const placement& p, const mesh::Vec& v);

}  // namespace ui
