// Supports by hand: the Add and Remove modes of the Supports tool, their
// "By hand" row in the panel, and the clicks and markers on the model
// canvas. The hand edits are kept in the model's own coordinates
// (model/planframe.h).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "support/support.h"

namespace ui {

struct App;
struct meshDoc;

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
