// The scale box of the Move tool: the selected object's world box drawn over
// the model view with 8 corner handles (uniform scale) and 5 face handles
// (stretch along one plate axis), dragged with a size label, capped by the
// printer's build volume and applied on release. Called by the model canvas
// before moving gets the mouse.
#pragma once

#include <array>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "ui/workspace/model/placement.h"

namespace ui {

struct App;
struct meshDoc;

struct scaleBox {
  int hover = -1;
  bool active = false;
  int handle = 0;
  glm::vec2 anchor{0, 0};
  glm::vec2 dir{0, 0};
  glm::vec3 ext{0, 0, 0};
  worldBox box0{glm::vec3(0), glm::vec3(0)};
  worldBox box{glm::vec3(0), glm::vec3(0)};
  float f = 1;
  std::string label;
};

inline constexpr int kScaleHandles = 13;

// Handle h of a box: 0..7 corners, 8..12 the centres of the low/high X,
// low/high Y and top faces.
glm::vec3 sbPoint(int h, const worldBox& b);
// The fixed point of a drag of handle h.
glm::vec3 sbAnchor(int h, const worldBox& b);
// The axis a face handle stretches (−1 for corners).
int sbAxis(int h);
// The largest factor that keeps size e inside the build volume (limits
// along X, Y, Z) on one axis or, for −1, all three; +∞ when nothing limits.
float sbFactorMax(int axis, const glm::vec3& e, const glm::vec3& limits);
// The factor of a drag after snapping (unless fine) and the build-volume cap.
float sbSnap(float raw, int axis, const glm::vec3& ext, float scale, bool fine,
             const glm::vec3& limits);
// The box of a drag: the XY centre and the bottom of box0 stay.
worldBox sbScaled(const worldBox& box0, const glm::vec3& ext, int axis, float f);
// The limits of a document: plate width, depth and printer height minus lift.
glm::vec3 sbLimits(const meshDoc& md);

bool scaleBoxInput(App& app, meshDoc& md, float x, float y);
void drawScaleBox(App& app, meshDoc& md, float x, float y);

}  // namespace ui
