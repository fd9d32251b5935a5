// The orbit camera of the 3D views (the voxel view of a sliced file and the
// model view of the preparation workspace): it circles a target point in the
// Z-up world in millimetres. Each view embeds one and its canvas feeds it the
// mouse once per frame, right after submitting the canvas's invisible button.
#pragma once

#include <glm/vec3.hpp>

namespace ui {

// The mouse as the camera sees it in one frame.
struct orbitMouse {
  bool hovered = false;      // the canvas item is hovered
  bool active = false;       // a button went down on the canvas and is held
  bool leftDrag = false;     // button 0 drags (past the GUI's threshold)
  bool rightDrag = false;    // button 1 drags
  bool middleDrag = false;   // button 2 drags
  bool doubleClick = false;  // button 0 was double-clicked this frame
  float dx = 0, dy = 0;      // mouse movement this frame, pixels
  float wheel = 0;           // wheel notches this frame (may be fractional)
};

struct orbitResult {
  bool changed = false;  // the camera moved
  bool reset = false;    // the caller restores its default camera
};

inline constexpr float kOrbitPitchMax = 1.55f;  // radians, about 88.8°
inline constexpr float kOrbitMinDist = 1.0f;    // mm, the closest the wheel goes

struct orbit {
  float yaw = 0;              // radians around Z, from +X towards +Y; not wrapped
  float pitch = 0;            // radians above the XY plane, within ±kOrbitPitchMax
  float dist = 0;             // mm from the target to the camera
  glm::vec3 target{0, 0, 0};  // mm, the point looked at

  // The camera position.
  glm::vec3 eye() const;
  // Applies this frame's mouse: left-drag rotates, right- or middle-drag
  // pans, the wheel zooms; a double-click asks for a reset.
  orbitResult step(const orbitMouse& m);
  // The same with the state of the GUI item submitted just before and the
  // GUI's input record.
  orbitResult input();
};

// The mouse state of the last submitted GUI item and the GUI's input record.
orbitMouse lastItemMouse();

}  // namespace ui
