/*
 * Keeps the camera as angles, distance and target, and derives its position on demand, so no
 * stored position can go stale. lastItemMouse samples the GUI, step applies that sample, and eye
 * also serves step itself, which needs the viewing direction to pan.
 */
#include "ui/viewer/orbit.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <glm/geometric.hpp>

namespace ui {

glm::vec3 orbit::eye() const {
  const float cp = std::cos(pitch);
  return target + dist * glm::vec3(std::cos(yaw) * cp, std::sin(yaw) * cp, std::sin(pitch));
}

orbitResult orbit::step(const orbitMouse& m) {
  orbitResult r;
  if (m.active) {
    if (m.leftDrag) {
      // Dragging downwards raises the camera.
      yaw -= 0.008f * m.dx;
      pitch = std::clamp(pitch + 0.008f * m.dy, -kOrbitPitchMax, kOrbitPitchMax);
      r.changed = true;
    } else if (m.rightDrag || m.middleDrag) {
      // The scene follows the mouse at a speed proportional to the distance.
      const glm::vec3 forward = glm::normalize(target - eye());
      // step holds pitch short of ±90°, so forward is not parallel to Z here and the cross product
      // keeps a length to normalise.
      const glm::vec3 right = glm::normalize(glm::cross(forward, glm::vec3(0, 0, 1)));
      const glm::vec3 up = glm::cross(right, forward);
      const float k = 0.0012f * dist;
      target = target - right * (m.dx * k) + up * (m.dy * k);
      r.changed = true;
    }
  }
  if (m.hovered && m.wheel != 0) {
    // The power makes fractional notches add up: two halves equal one whole, and negative notches
    // move the camera away.
    dist = std::max(dist * std::pow(0.87f, m.wheel), kOrbitMinDist);
    r.changed = true;
  }
  r.reset = m.hovered && m.doubleClick;
  return r;
}

orbitResult orbit::input() { return step(lastItemMouse()); }

orbitMouse lastItemMouse() {
  const ImGuiIO& io = ImGui::GetIO();
  orbitMouse m;
  m.hovered = ImGui::IsItemHovered();
  m.active = ImGui::IsItemActive();
  m.leftDrag = ImGui::IsMouseDragging(ImGuiMouseButton_Left);
  m.rightDrag = ImGui::IsMouseDragging(ImGuiMouseButton_Right);
  m.middleDrag = ImGui::IsMouseDragging(ImGuiMouseButton_Middle);
  m.doubleClick = ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left);
  m.dx = io.MouseDelta.x;
  m.dy = io.MouseDelta.y;
  m.wheel = io.MouseWheel;
  return m;
}

}  // namespace ui
