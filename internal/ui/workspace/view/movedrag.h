// Moving plate objects with the Move tool: a press on an object grabs it and
// it follows the mouse over the plate on the plane of the grabbed point, in
// 0.5 mm steps (free with Shift), kept on the plate, applied on release.
// objectAt tells which plate object lies under a canvas pixel; the object
// menu (objmenu.h) uses it too.
#pragma once

#include <memory>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "mesh/mesh.h"

namespace ui {

struct App;
struct meshDoc;

struct moveDrag {
  bool active = false;
  float z = 0;  // height of the tracking plane
  glm::vec3 grab{0, 0, 0};
  float x0 = 0, y0 = 0;
  mesh::Vec lo, hi;  // bounds of the rotated, scaled mesh at the start
  bool moved = false;
  int wait = 0;
  std::string label;
};

struct objectHit {
  std::shared_ptr<meshDoc> md;  // none: nothing under the pixel
  glm::vec3 point{0, 0, 0};
};
objectHit objectAt(App& app, meshDoc& md, float x, float y);

// The plate position a drag proposes: snapped to 0.5 mm unless free, then
// kept so that the footprint (fw × fd) stays on the plate (pw × pd).
glm::vec2 dragPosition(glm::vec2 proposed, bool free, float fw, float fd, float pw, float pd);
// Halves away from zero onto multiples of 0.5.
float snapHalf(float v);

bool moveDragInput(App& app, meshDoc& md, bool hovered, float x, float y);
void drawMoveLabel(App& app);

// A label beside the mouse (the move, scale and rotate drags): text at the
// mouse plus (16, −10)·s over a rounded translucent box.
void drawCursorLabel(const std::string& label);

}  // namespace ui
