// The plate's layer-preview islands on the model view: their markers over
// the model canvas and the camera aimed at one of them.
#pragma once

#include "analysis/analysis.h"

namespace ui {

struct App;
struct document;
struct meshDoc;

// The island markers over the model view of the plate's layer preview, the
// view's screen origin at (ox, oy); hover allowed: a tooltip and a click
// visits the island.
void islandMarkersModel(App& app, meshDoc& md, bool hover, float ox, float oy);
// Points the model view's camera at an island of the preview document d
// (only in Prepare, for the model's preview).
void aimModelAtIsland(App& app, const document& d, const analysis::Island& is);

}  // namespace ui
