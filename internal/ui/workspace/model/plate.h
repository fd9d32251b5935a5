// The build plate: the ordered objects of the Prepare workspace that are
// prepared and sliced together, the selected one, adding (file, copies,
// filling), removing, footprints, the overlap test, the arrangement
// (platelayout.h) and the plate list panel of the Move tool. The
// workspace's state (state.h) holds the plate and its selection.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "mesh/mesh.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/platelayout.h"

namespace ui {

// Selects a plate object.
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
// The plate list of the Move panel.
void platePanel(App& app, meshDoc& doc);

}  // namespace ui
