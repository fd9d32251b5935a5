// Supports by hand: the Add and Remove modes of the Supports tool, their
// "By hand" row in the panel, the clicks and markers on the model canvas,
// the conversions between an object's own coordinates, the plate and the
// frame of the preparation plan, and the hand edits as the plan takes them.
// Used by the Supports panel, the model canvas, the plan and the holes tool.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "support/support.h"

namespace ui {

struct App;
struct meshDoc;

// Object space to the plan frame: rotated by the current orientation,
// scaled, centred on x and y with its lowest point at z = 0.
struct planMaps {
  mesh::Rot R;
  float k = 1;
  mesh::Vec o;
  mesh::Vec point(const mesh::Vec& p) const;
  // The rotated normal made unit length (a zero vector stays zero).
  mesh::Vec normal(const mesh::Vec& n) const;
};
planMaps toPlanModel(const meshDoc& d);

// The radius of the keep-out sphere a removed support leaves, mm.
inline constexpr float kRemovedRadiusMM = 1.5f;

// The hand edits in the plan frame: the points added by hand and keep-out
// spheres where supports were removed.
std::pair<std::vector<support::Point>, std::vector<support::Keep>> supportEdits(const meshDoc& d);

// Object-space point of a plate point, and back (through the view's model
// matrix).
mesh::Vec modelPoint(const meshDoc& d, const mesh::Vec& p);
mesh::Vec platePoint(const meshDoc& d, const mesh::Vec& p);

// The index of the installed result's support point whose projected tip is
// nearest to the mouse at (mx, my) and less than 14 × the interface scale
// away, −1 when none; (ox, oy) is the canvas's screen origin.
int supportUnderAt(App& app, const meshDoc& d, float ox, float oy, float mx, float my);
// The same at the current mouse position.
int supportUnder(App& app, const meshDoc& d, float ox, float oy);

// "+a  −r": the counts of the "Changed by hand" row.
std::string editCountText(size_t added, size_t removed);

// The edits, each one undo step followed by a new preparation run.
// Adds a support point at an object-space point with its normal.
void addSupport(App& app, meshDoc& d, const mesh::Vec& p, const mesh::Vec& n);
// Removes the result's support point i: a hand-added one leaves the list of
// added points, a generated one is remembered as removed.
void removeSupport(App& app, meshDoc& d, int i);
// Empties both lists.
void forgetSupportEdits(App& app, meshDoc& d);

// The "By hand" row of the Supports panel.
void supportEditRow(App& app, meshDoc& d);
// The model canvas's part while a hand-edit mode is on: the markers of the
// hand-added points, then the clicks (clicked: the left button was pressed
// in the canvas this frame).
void supportMarkers(App& app, meshDoc& d, float ox, float oy);
void editSupports(App& app, meshDoc& d, bool clicked, float ox, float oy);

// The scripted start's "supedit": one point added under the middle of the
// model's box, two removed near its low corners, Add mode, then a run.
void scriptedSupportEdits(App& app, meshDoc& d);

// The scripted-start keywords "supedit" (scriptedSupportEdits) and
// "supadv" (the support settings set up); false for any other word or
// without a selection.
bool supportEditKeyword(App& app, const std::string& w);

}  // namespace ui
