// Painting protected surfaces in the Prepare workspace: the one paint brush
// of the application (the paint room's state), its input and circle on the
// model canvas, and the "Protect surfaces" block of the Rotate panel. The
// paint data itself lives in the model document (model/paint.h).
#pragma once

#include <imgui.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/paint.h"

namespace ui {

struct meshDoc;

// The paint brush: its reach (radius in mm on the model, 0 until set or
// restored; "Stop at sharp edges"; "Fill smooth area" instead of "Brush")
// and the class it paints.
struct brushState : paintReach {
  uint8_t cls = 3;            // paint class 1..3
  bool stroke = false;        // the left button is held since a click on the model
  ImVec2 cur{0, 0};           // centre of the brush circle, screen pixels
  float curR = 0;             // radius of the brush circle, pixels
  ImVec4 curCol{0, 0, 0, 0};  // colour of the brush circle
  bool curOn = false;         // the circle is shown this frame
};

// The paint room's part of the workspace: the brush, whether it is on (in
// the Rotate tool) and whether its strokes erase, which the shortcut
// handler also flips.
struct paintState final : roomState {
  brushState brush;
  bool on = false;
  bool erase = false;
};
paintState& paintOf(App& app);
const paintState& paintOf(const App& app);

// The names of the paint classes 1, 2 and 3.
inline constexpr std::array<const char*, 3> kPaintClasses = {"Tiny tips", "Avoid", "Never"};
// The brush radius limits of the bracket keys, mm.
inline constexpr float kBrushMinMM = 0.5f, kBrushMaxMM = 50;

// The radius after "[" (dir < 0) or "]" (dir > 0), within the key limits.
float bracketRadius(float radius, int dir);
// The screen side direction of the brush for a unit view direction v: a
// horizontal vector across the view, (1, 0, 0) when looking straight down.
mesh::Vec brushSide(mesh::Vec v);

// The brush over the model canvas (Rotate tool, brush on, view rendered):
// paints while a stroke runs; true when it took the mouse.
bool brushInput(App& app, meshDoc& d, bool hovered, float left, float top);
// The brush circle on the current window's draw list.
void drawBrush(App& app);
// The "Protect surfaces" block of the Rotate panel.
void protectRow(App& app, meshDoc& d);

// The scripted-start keywords "paint" (paintUpFacing on the selected model)
// and "erase" (the brush, already switched on in erase mode by the shell,
// takes its defaults). False for any other word, and for "paint" without a
// selection.
bool paintKeyword(App& app, const std::string& w);

}  // namespace ui
