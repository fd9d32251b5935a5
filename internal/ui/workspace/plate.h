// The build plate: the ordered objects of the Prepare workspace that are
// prepared and sliced together, the selected one, adding (file, copies,
// filling), removing, footprints, the overlap test, the arrangement in rows,
// the other objects' meshes in the selected view, picking, and the plate
// list panel of the Move tool. App holds plate, mdoc, othersOf and othersM.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "mesh/mesh.h"
#include "ui/workspace/stlmode.h"

namespace ui {

// One row of the arrangement: its objects, width (objects plus gaps) and depth.
struct row {
  std::vector<int> idx;
  float w = 0, h = 0;
};

// What layout gives: centre offsets from the plate centre in plate order,
// whether everything fits, and the depth of all rows.
struct layoutResult {
  std::vector<std::pair<float, float>> pos;
  bool fits = true;
  float total = 0;
};

// The gap between objects in a row and between rows, mm.
inline constexpr float kRowGap = 6;

// Lays footprints (width, depth) out in rows, deepest first, on a plate W x H.
layoutResult layout(const std::vector<std::pair<float, float>>& fp, float W, float H);

// Selects a plate object (its view takes the previous camera).
void selectObj(App& app, const meshDocPtr& doc);
// Appends a document, selects it and arranges the plate.
void addToPlate(App& app, const meshDocPtr& doc);
void duplicate(App& app, const meshDocPtr& doc);
// A new document turned, shaped and sized like doc, with its own edits.
meshDocPtr copyOf(App& app, const meshDoc& doc);
// Loads an STL in the background and adds it to the plate.
void addMeshFile(App& app, const std::string& path);
// Takes an object off the plate (never the last one).
void removeObj(App& app, const meshDocPtr& doc);
// Pairs (i, j), i < j, of objects whose footprints overlap or come within 1 mm.
std::vector<std::pair<int, int>> overlapping(const App& app);
// Lays the plate out in rows; an error when they do not fit.
core::Status arrange(App& app);
// Adds count copies of doc (count < 0: as many as fit, at most 200).
int multiply(App& app, const meshDocPtr& doc, int count);
// The meshes (plate coordinates) and draw modes under which o is drawn.
std::pair<std::vector<mesh::Mesh>, std::vector<int>> otherMeshes(App& app, meshDoc& o);
// Keeps the selected view's other objects current.
void syncOthers(App& app, meshDoc& d);
// Selects the other object under the mouse, if it is nearer than the model.
void pickObject(App& app, meshDoc& d, float left, float top);
// The plate list of the Move panel.
void platePanel(App& app, meshDoc& doc);

}  // namespace ui
