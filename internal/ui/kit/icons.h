// Line-art icons of the interface, drawn on the current draw list from a
// 20 × 20 design grid so that they stay sharp at every scale. The widget
// kit's rail and icon buttons take them as drawing functions; the top bar
// and the About dialog draw the logo mark.
#pragma once

#include <imgui.h>

#include <cstdint>
#include <initializer_list>

namespace ui {

// An icon draws into the square of side size pixels whose top-left is (x, y).
using Icon = void (*)(ImDrawList* dl, uint32_t col, float x, float y, float size);

// One drawing of an icon: origin, unit (pixels per grid step) and line width.
struct pen {
  ImDrawList* dl = nullptr;
  uint32_t col = 0;
  float x = 0, y = 0;
  float u = 1;  // size / 20
  float w = 1;  // max(1, 1.5 u)

  ImVec2 at(float gx, float gy) const { return ImVec2(x + gx * u, y + gy * u); }
  // An open polyline through grid points x0, y0, x1, y1, ... (a trailing odd
  // coordinate is ignored).
  void line(std::initializer_list<float> pts) const;
  void circle(float cx, float cy, float r) const;
  void rect(float x0, float y0, float x1, float y1, float rounding) const;
  // Screen angles in radians: 0 points right, positive turns clockwise.
  void arc(float cx, float cy, float r, float a0, float a1) const;
};

pen newPen(ImDrawList* dl, uint32_t col, float x, float y, float size, float widthFactor = 1.5f);

void icMove(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icRotate(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icSupports(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icHollow(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icHoles(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icChart(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icClose(ImDrawList* dl, uint32_t col, float x, float y, float size);
void icLogo(ImDrawList* dl, uint32_t col, float x, float y, float size);

}  // namespace ui
