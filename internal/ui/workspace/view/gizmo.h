// The rotation rings of the Rotate tool: three rings, one per plate axis,
// drawn over the model view at a constant screen size around the selected
// model; dragging one turns the model about that axis in steps of the
// rotate step (finely with Shift). Called by the model canvas each frame.
#pragma once

#include <array>
#include <chrono>
#include <string>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "mesh/mesh.h"

namespace ui {

struct App;
struct meshDoc;
struct meshView;

struct gizmo {
  int axis = -1;  // ring being dragged: 0 X, 1 Y, 2 Z; −1 none
  bool active = false;
  glm::vec3 ctr{0, 0, 0};  // ring centre, frozen at the grab (mm)
  glm::vec2 m0{0, 0};      // mouse at the grab, canvas pixels
  glm::vec2 tan{0, 0};     // unit screen direction along the ring
  mesh::Rot startRot;
  double deg = 0;    // raw drag angle
  double shown = 0;  // the angle applied
  int hover = -1;
  std::string label;
  std::chrono::steady_clock::time_point evalAt{};

  // Back to idle.
  void reset() { *this = gizmo{}; }
};

inline constexpr int kRingPoints = 73;
inline constexpr std::array<double, 4> kTiltSteps{1, 5, 15, 45};

struct gizmoRingSet {
  bool ok = false;
  std::array<std::array<glm::vec2, kRingPoints>, 3> pts{};
  std::array<std::array<bool, kRingPoints>, 3> front{};
  glm::vec2 centre{0, 0};  // the centre's canvas position
};

gizmoRingSet gizmoRings(const meshView& v, float radiusPx, const glm::vec3& centre);
float segDist(glm::vec2 p, glm::vec2 a, glm::vec2 b);

// The ring and segment under the mouse m (−1 none): the nearest segment
// within 7·s pixels, back segments only within 4·s.
struct ringHover {
  int ring = -1, seg = -1;
};
ringHover hoverRing(const gizmoRingSet& r, glm::vec2 m, float s);

// The raw angle of a drag (degrees) and the applied one, snapped to the
// step unless fine.
double dragDegrees(glm::vec2 m, glm::vec2 m0, glm::vec2 tan, bool fine);
double snapDegrees(double deg, double step, bool fine);
// The rotate step of a step index (clamped into the table).
double tiltStepDeg(int index);

bool rotateGizmo(App& app, meshDoc& md, float x, float y);
void drawGizmo(App& app, meshDoc& md, float x, float y);

}  // namespace ui
