// The model document of the Prepare workspace: one STL model on the build
// plate with its simplified copy, shape and scale, orientation candidates and
// current orientation, its preparation state, 3D view and undo history; and
// its life from loading through the background orientation search to release.
// The plate of several documents is plate.h; undo and transforms transform.h.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <stop_token>
#include <string>
#include <utility>
#include <vector>

#include "core/result.h"
#include "mesh/mesh.h"
#include "orient/orient.h"
#include "ui/gizmo.h"
#include "ui/meshview.h"
#include "ui/movedrag.h"
#include "ui/prepstate.h"
#include "ui/preview.h"
#include "ui/scalebox.h"
#include "ui/transform.h"

namespace ui {

struct App;
struct brushState;

// The triangle target of the simplified mesh that the search scores.
inline constexpr int kSimplifyTarget = 60000;

// A row of the printer list: name and plate width, depth and height in mm.
struct printerSize {
  const char* name = "";
  double w = 0, d = 0, h = 0;
};
// The printers the interface offers; the first is the default.
const std::vector<printerSize>& printerSizes();
// The row named name, else the first.
const printerSize& printerSizeOf(const std::string& name);

struct meshDoc {
  // Meshes and measures.
  std::string path;   // the STL the model came from
  mesh::Mesh full0;   // as parsed; never changed
  mesh::Mesh base0;   // simplified as loaded (full0 itself when small)
  mesh::Mesh full;    // full0 under shape: drawn, measured, exported, prepared
  mesh::Mesh base;    // base0 under shape: what the search scores
  mesh::Rot shape;    // linear shape transform in model coordinates
  double volume = 0;  // |signed volume of full|, mm³
  double area = 0;    // surface area of full, mm²
  mesh::Vec lo, hi;   // bounds of full, mm
  float scale = 1;    // uniform scale on top of the shape, > 0

  // Orientation.
  orient::Options opt;
  orient::Weights weights;
  int preset = 0;  // orientation preset of the weights; -1 when edited by hand
  std::vector<orient::Candidate> cands;  // last finished search, best first
  std::vector<orient::Candidate> top;    // at most 8 of cands, > 20° apart
  std::vector<int> pareto;               // indices into cands
  // Written by the running search, read by the interface.
  std::shared_ptr<orient::Progress> prog = std::make_shared<orient::Progress>();
  std::function<void()> cancel;  // cancels the running search; empty when none
  int gen = 0;                   // search generation
  bool busy = false;             // a search runs whose result has not landed
  bool autoApply = true;         // the best of a finished search becomes current
  orient::Candidate cur;         // the current orientation
  std::string curName;           // how it was chosen ("As loaded", "Best #1", ...)

  // Editing, view and preparation state.
  std::vector<mdState> undo;                // oldest first, at most kUndoDepth
  gizmo giz;                                // the rotation rings
  scaleBox sbox;                            // the scale box
  moveDrag mdrag;                           // the move drag
  meshView view;                            // the 3D view with its orbit camera
  bool layFlat = false;                     // the next click on a face lays it on the plate
  std::vector<float> heat, sx, sy, px, py;  // caches of the trade-off charts
  prepState pp;                             // preparation settings, plate position and result
  std::shared_ptr<previewState> pv;         // shared by every document of a plate
  std::vector<uint8_t> paint;               // paint class per triangle of full0; empty: none
  int paintGen = 0;
  std::vector<std::vector<uint8_t>> paintUndo;
  std::vector<std::array<int32_t, 3>> adj;  // edge neighbours; empty until built
  mesh::Mesh plateMesh;                     // placed on the plate, as others see it
  std::string plateKey;                     // the preparation key plateMesh was built for
  std::string oriKey;                       // cache of the suggestion cards
  std::vector<orient::Candidate> oriBest;
  // The view may use OpenGL (the interface's entry points were loaded when
  // the document was built); documents built without them only compute.
  bool gl = false;

  meshDoc();
  ~meshDoc();
  meshDoc(const meshDoc&) = delete;
  meshDoc& operator=(const meshDoc&) = delete;

  // base, or its copy scaled by scale when scale is not exactly 1.
  mesh::Mesh scaledBase() const;
  // full, or its scaled copy.
  mesh::Mesh scaledFull() const;
  // The plate point under the footprint centre (plate centre plus pp.x, pp.y).
  std::pair<float, float> platePoint() const;

  // Ranks cands by weights and rebuilds top and pareto; drops heat.
  void rerank();
  // rerank, then follows the new best while the current one is a "Best".
  void reranked();
  // Makes a candidate current and places the model in the view.
  void apply(const std::string& name, const orient::Candidate& c);
  // Scores one down direction (normalised when not zero) and applies it.
  void evaluate(const std::string& name, mesh::Vec down);
  // Resets the camera to show the plate and the model.
  void frame();

  // Undo and transforms (transform.cpp).
  mdState state() const;
  void pushEdit();
  // Scores rotation r and applies it under name; pushes nothing.
  void setRot(const std::string& name, const mesh::Rot& r);
  // Turns by degrees about a unit plate axis, after the current orientation.
  void rotateBy(double degrees, mesh::Vec axis);
  // Sets the shape matrix and rebuilds the shaped meshes and measures.
  void setShape(const mesh::Rot& s);
  // Carries the hand-placed holes and support edits along a change m of the
  // shape (normals by the inverse transpose).
  void moveDrills(const mesh::Rot& m);

  // The plate (plate.cpp).
  // Takes the settings every object of a plate shares from src.
  void shareSettings(const meshDoc& src);
  // Cancels the search and the preparation job and frees the view.
  void release();
  // Width and depth of the placed model, mm.
  std::pair<float, float> footprint() const;
  // The footprint on the plate: x0, y0, x1, y1 in plate mm.
  std::array<float, 4> plateRect() const;

  // Paint (paint.cpp).
  // The edge neighbours of every triangle, built once into adj.
  const std::vector<std::array<int32_t, 3>>& adjacency();
  // Flood-fills class cls from triangle tri under the brush around the hit
  // point (mesh coordinates); true when anything changed.
  bool paintAt(const brushState& b, int tri, uint8_t cls, mesh::Vec hit);
  // Snapshots paint into paintUndo (at most the last 30 stay).
  void pushPaint();
  // Takes back the last stroke.
  void undoPaint();
  // paint when any triangle is painted, else empty.
  std::vector<uint8_t> supportMask() const;
  // Number and area (mm², at scale) of the painted triangles.
  std::pair<int, double> painted() const;
  // Rebuilds opt.Protect from paint.
  void syncProtect();
  // Keeps the view's paint meshes up to date.
  void syncPaint();
};

using meshDocPtr = std::shared_ptr<meshDoc>;

// The extension from the last dot of the last path element is ".stl",
// ignoring case.
bool isMesh(const std::string& path);
// path without its extension (the text from the last dot of the last element).
std::string stripExt(const std::string& path);

// Opens an STL as the only object of a new plate, under the loading screen.
void openMesh(App& app, const std::string& path);
// Installs a loaded model as the only plate object and starts its search.
void setMesh(App& app, const std::string& path, mesh::Mesh full, mesh::Mesh base);
// A document with its defaults (no layer preview; the caller sets pv).
meshDocPtr newMeshDoc(App& app, const std::string& path, mesh::Mesh full, mesh::Mesh base);
// Releases the whole plate.
void closeMesh(App& app);
// (Re)starts the background orientation search of a document.
void search(App& app, meshDoc& d);
// Asks for a path and writes the oriented model as STL.
void exportMesh(App& app, meshDoc& d);
// Takes a finished search of the current generation: busy ends, an error
// is shown unless the search was cancelled, candidates are ranked and the
// best applied while autoApply holds.
void searchDone(App& app, meshDoc& d, core::Result<std::vector<orient::Candidate>> res,
                bool cancelled);
// The model as exported: scaled, rotated, footprint centred on the plate
// centre, lowest point at z = 0.
mesh::Mesh orientedMesh(const meshDoc& d);
// Creates (or truncates) path and writes m as binary STL.
core::Status writeOriented(const mesh::Mesh& m, const std::string& path);
// Whether the document is still on the plate.
bool onPlate(const App& app, const meshDoc* d);
// Chains the plate's scripted start keywords ("dup", "fill") into the
// keyword handlers; safe to call again.
void installPlateKeywords();

}  // namespace ui
