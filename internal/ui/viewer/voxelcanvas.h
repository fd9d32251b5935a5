// The voxel view canvas: the 3D pane of a sliced-file document. It shows the
// analysis progress until the voxel grid exists, then feeds the mouse to the
// orbit camera, has the voxel view render when something changed, draws the
// image and over it the island and cavity markers (faded where the solid
// hides them, clickable), the height ruler, the object chip, the camera
// presets, the "Cut at layer" and "Markers" toggles, the legend and the hint
// line. Called by the viewport's 3D pane on the interface thread.
#pragma once

#include <cstdint>
#include <string>

#include <glm/vec3.hpp>

#include "analysis/analysis.h"
#include "slice/slice.h"

namespace ui {

struct App;
struct document;

// The world point (mm) of image pixel position (cx, cy) at mid-height of a
// layer; the layer is clamped into the file's layers (z 0 without layers).
glm::vec3 layerPoint(const slice::File& f, int64_t layer, double cx, double cy);

// The cut of the 3D view: the top of the current layer, in force in Split
// view or while the user's toggle is on.
struct cutState {
  float z = 0;  // mm
  bool on = false;
};
cutState cutFor(const slice::File& f, int layer, bool split, bool cut);
// Whether the "Cut at layer" toggle is drawn: in Split view only while the
// user's own toggle is on, so that it can be switched off there.
bool cutToggleShown(bool split, bool cut);

// The text shown instead of the view; empty when the view can be drawn.
std::string canvasStatus(const document& d);

// Tooltips of the markers.
std::string islandTip(const slice::File& f, const analysis::Island& is, int index, int count);
std::string cavityTip(const analysis::Cavity& c);

void volumeCanvas(App& app, document& d, bool split, float x, float y, float w, float h);
void islandMarkers3D(App& app, document& d, bool hovered, float x, float y, float w, float h);
void cavityMarkers3D(App& app, document& d, bool hovered, float x, float y, float w, float h);

}  // namespace ui
