// The model views of the plate objects: the view room keeps one model view
// (meshview.h) per object, and each follows its document (where it is
// placed, its shape, the parts of its prepared result, its paint) and the
// selection (the view of a newly selected object takes the camera of the
// one shown before; the first of a new plate is framed). Also the other
// objects as the selected view draws them, picking among them, and what
// the view's tools keep: the rotation rings, the scale box, the move drag,
// the lay-flat pick, the rotate step and the scaling mode. Interface
// thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "mesh/mesh.h"
#include "prep/prep.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/perobject.h"
#include "ui/workspace/view/gizmo.h"
#include "ui/workspace/view/meshview.h"
#include "ui/workspace/view/movedrag.h"
#include "ui/workspace/view/scalebox.h"

namespace ui {

// The view of one plate object and what it was last made from.
struct objectView {
  meshView view;
  bool made = false;  // gl is known
  bool gl = false;    // the view may use OpenGL (the entry points were loaded when it was made)
  int shapeGen = -1;  // the document's shape its mesh was uploaded for
  std::shared_ptr<const prep::Prepared> parts;  // the result its parts were made for
  mesh::Mesh plateMesh;  // the object placed on the plate, as the other views draw it
  std::string plateKey;  // the preparation key plateMesh was made for
};

struct viewState final : roomState {
  meshRenderer mr;  // the shader program, shared by every view
  perObject<objectView> views;
  uint64_t shown = 0;                // the object whose view was shown last
  int shownPlate = 0;                // of which plate (workspaceState::plateGen)
  std::vector<meshDocPtr> othersOf;  // the plate objects other than the selected one
  std::vector<mesh::Mesh> othersM;   // and the meshes a click selects them by
  selectedOnly<gizmo> giz;           // the rotation rings
  selectedOnly<scaleBox> sbox;       // the scale box
  selectedOnly<moveDrag> mdrag;      // the move drag
  selectedOnly<bool> layFlat;        // the next click on a face lays it on the plate
  int tiltStep = 0;                  // rotate step of the rings and the Rotate tool (kTiltSteps)
  bool uniform = true;               // "Keep proportions" of the scale box and the Move tool
  // The scripted start's one-shot requests of the canvas: the next island,
  // the middle layer (each once the plate's layer preview is current).
  bool devIsl = false, devMid = false;
};

viewState& viewStateOf(App& app);
const viewState& viewStateOf(const App& app);

// The object's view, brought up to date with the document and the selection.
meshView& viewOf(App& app, const meshDoc& d);
// The object's view as it was last brought up to date; none before.
const meshView* viewIfAny(const App& app, const meshDoc& d);
// Frees the views of the objects that left the plate.
void dropViews(App& app);

// Points the camera at the plate and the model.
void frameModel(meshView& v, const meshDoc& d);
// Keeps the view's paint meshes up to date with the document's paint.
void syncPaint(App& app, const meshDoc& d);

// The meshes (plate coordinates) and draw modes under which o is drawn in
// the other objects' views.
std::pair<std::vector<mesh::Mesh>, std::vector<int>> otherMeshes(App& app, const meshDoc& o);
// Keeps the selected view's other objects current.
void syncOthers(App& app, meshDoc& d);
// Selects the other object under the mouse, if it is nearer than the model.
void pickObject(App& app, meshDoc& d, float left, float top);

}  // namespace ui
