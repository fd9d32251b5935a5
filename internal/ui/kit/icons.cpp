/*
 * Draws the icons as strokes on an ImGui draw list. Each icon function makes a pen for its square
 * and passes it coordinates on a 20-step grid, which the pen turns into pixels through at(). The
 * grid's y grows downwards like the screen's, so a smaller y is higher up.
 */
#include "ui/kit/icons.h"

#include <algorithm>
#include <numbers>
#include <vector>

namespace ui {

// The width scales with the icon but stays at least one pixel. With the factor 1.5, size 40 gives
// u = 2 and w = 3, while size 10 gives u = 0.5 and a width of 0.75 that is raised to 1.
pen newPen(ImDrawList* dl, uint32_t col, float x, float y, float size, float widthFactor) {
  pen p;
  p.dl = dl;
  p.col = col;
  p.x = x;
  p.y = y;
  p.u = size / 20.0f;
  p.w = std::max(1.0f, widthFactor * p.u);
  return p;
}

void pen::line(std::initializer_list<float> pts) const {
  std::vector<ImVec2> v;
  const float* c = pts.begin();
  for (size_t i = 0; i + 1 < pts.size(); i += 2) v.push_back(at(c[i], c[i + 1]));
  if (v.size() >= 2) dl->AddPolyline(v.data(), int(v.size()), col, ImDrawFlags_None, w);
}

void pen::circle(float cx, float cy, float r) const { dl->AddCircle(at(cx, cy), r * u, col, 0, w); }

void pen::rect(float x0, float y0, float x1, float y1, float rounding) const {
  dl->AddRect(at(x0, y0), at(x1, y1), col, rounding * u, ImDrawFlags_None, w);
}

// The path buffer belongs to the draw list and is shared, so leftover points are cleared first or
// they would be joined to the arc.
void pen::arc(float cx, float cy, float r, float a0, float a1) const {
  dl->PathClear();
  dl->PathArcTo(at(cx, cy), r * u, a0, a1);
  dl->PathStroke(col, ImDrawFlags_None, w);
}

void icMove(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size);
  p.line({10, 2, 10, 18});
  p.line({2, 10, 18, 10});
  p.line({7.5f, 4.5f, 10, 2, 12.5f, 4.5f});
  p.line({7.5f, 15.5f, 10, 18, 12.5f, 15.5f});
  p.line({4.5f, 7.5f, 2, 10, 4.5f, 12.5f});
  p.line({15.5f, 7.5f, 18, 10, 15.5f, 12.5f});
}

void icRotate(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  constexpr float pi = std::numbers::pi_v<float>;
  pen p = newPen(dl, col, x, y, size);
  // Runs clockwise from the upper left over the top, right and bottom, leaving a gap at the left.
  // The arrowhead's corner at (14.2, 5.8) lies on this circle, at -45 degrees.
  p.arc(10, 10, 6, -0.75f * pi, 0.9f * pi);
  p.line({14.2f, 2.8f, 14.2f, 5.8f, 11.2f, 5.8f});
}

void icSupports(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size);
  p.line({4, 4, 16, 4});
  p.line({6, 4, 6, 16});
  p.line({10, 4, 10, 16});
  p.line({14, 4, 14, 16});
  p.line({3, 17, 17, 17});
}

void icHollow(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size);
  p.rect(3, 3, 17, 17, 3);
  p.rect(7, 7, 13, 13, 1);
}

void icHoles(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size);
  p.rect(3, 3, 17, 17, 3);
  p.circle(10, 13, 2);
}

void icChart(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size);
  p.line({3, 17, 3, 9});
  p.line({8, 17, 8, 4});
  p.line({13, 17, 13, 11});
  p.line({18, 17, 18, 7});
}

void icClose(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size);
  p.line({5, 5, 15, 15});
  p.line({15, 5, 5, 15});
}

void icLogo(ImDrawList* dl, uint32_t col, float x, float y, float size) {
  pen p = newPen(dl, col, x, y, size, 1.6f);
  p.line({3, 6, 17, 6});
  p.line({3, 10, 17, 10});
  p.line({3, 14, 17, 14});
}

}  // namespace ui
