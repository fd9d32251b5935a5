// Undo snapshots of a model on the build plate and the transforms that change
// it: rotation from angles and back, and the plate-axis scaling and uniform
// scaling that the Move panel, the scale box and the object menu use. The
// model document itself (stlmode.h) carries the snapshot list and the
// per-document operations (state, pushEdit, setRot, rotateBy, setShape).
#pragma once

#include <array>
#include <vector>

#include "hollow/hollow.h"
#include "mesh/mesh.h"
#include "orient/orient.h"
#include "support/support.h"

namespace ui {

struct App;
struct meshDoc;

// One undo snapshot of a model document; every list is the snapshot's own.
struct mdState {
  orient::Candidate c;  // the current orientation
  std::string name;     // its name
  float scale = 1;
  mesh::Rot shape;
  float x = 0, y = 0;                  // plate position, mm from the plate centre
  std::vector<hollow::Drill> drills;   // hand-placed holes
  std::vector<hollow::Auto> noHole;    // automatic holes the user removed
  std::vector<support::Point> supAdd;  // supports added by hand
  std::vector<mesh::Vec> supRm;        // positions of supports removed by hand
};

// The most snapshots a document keeps.
inline constexpr size_t kUndoDepth = 64;

// What an undo step changed: whether there was a step, and whether it
// moved the model (shape, scale, rotation or position), its holes or its
// hand-placed supports.
struct undone {
  bool done = false, moved = false, holes = false, sups = false;
};
// Takes the last snapshot of the document and restores it, re-applying and
// re-searching as much as the restored state needs (re-preparing it is the
// job's: undoLast, job/run.h).
undone restoreLast(App& app, meshDoc& d);

// Scales (or mirrors) the placed model along the plate axes by D, whatever its
// orientation; pushes an undo snapshot and restarts the search.
void reshape(App& app, meshDoc& d, const mesh::Rot& D);
// Sets the uniform scale; factors <= 0 and the current one do nothing.
void setScale(App& app, meshDoc& d, float s);

// The share of the build volume a fitted model may take along each axis.
inline constexpr double kFitShare = 0.9;
// The uniform scale at which the model, turned as it stands now, takes at
// most kFitShare of the plate's width and depth and of the height above its
// lift; 0 for a model without extent. Only the applied orientation counts:
// another one the search found may allow more, but the model is not in it.
float fitScale(const meshDoc& d);
// Scales the model to fitScale and moves it the least that keeps its
// footprint on the plate, inside the margin (a model off the centre would
// otherwise grow past the edge); pushes an undo snapshot and restarts the search. Nothing
// happens when the model already stands so.
void fitToPrinter(App& app, meshDoc& d);

}  // namespace ui
