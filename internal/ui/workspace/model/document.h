// The model document of the Prepare workspace: one STL model on the build
// plate with its simplified copy, shape and scale, orientation candidates and
// current orientation, its placement on the plate, its preparation state,
// paint and undo history; and its life from loading through the background
// orientation search to release. The plate of several documents is plate.h;
// undo and transforms transform.h. What the rooms above keep for a document
// (its model view, the tools' state) they keep themselves (perobject.h).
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
#include "ui/shell/queue.h"
#include "ui/workspace/model/placement.h"
#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/transform.h"

namespace ui {

struct App;
struct paintReach;

// The triangle target of the simplified mesh that the search scores.
inline constexpr int kSimplifyTarget = 60000;

struct meshDoc {
  const uint64_t id;  // distinct for every document of the process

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
  int shapeGen = 0;   // raised whenever full changes shape

  // Orientation.
  orient::Options opt;
  orient::Weights weights;
  int preset = 0;  // orientation preset of the weights; -1 when edited by hand
  std::vector<orient::Candidate> cands;  // last finished search, best first
  std::vector<orient::Candidate> top;    // at most 8 of cands, > 20° apart
  std::vector<int> pareto;               // indices into cands
  int rankGen = 0;                       // raised whenever cands are ranked
  // Written by the running search, read by the interface.
  std::shared_ptr<orient::Progress> prog = std::make_shared<orient::Progress>();
  std::function<void()> cancel;  // cancels the running search; empty when none
  int gen = 0;                   // search generation
  bool busy = false;             // a search runs whose result has not landed
  bool autoApply = true;         // the best of a finished search becomes current
  orient::Candidate cur;         // the current orientation
  std::string curName;           // how it was chosen ("As loaded", "Best #1", ...)

  // Placement, editing and preparation state.
  // Where it stands as drawn and picked: placed by the current orientation
  // (apply), by a prepared result, or by a tool's drag while it runs.
  placement placed;
  std::vector<mdState> undo;   // oldest first, at most kUndoDepth
  prepState pp;                // preparation settings, plate position and result
  std::vector<uint8_t> paint;  // paint class per triangle of full0; empty: none
  int paintGen = 0;
  std::vector<std::vector<uint8_t>> paintUndo;
  std::vector<std::array<int32_t, 3>> adj;  // edge neighbours; empty until built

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

  // Ranks cands by weights and rebuilds top and pareto.
  void rerank();
  // rerank, then follows the new best while the current one is a "Best".
  void reranked();
  // Makes a candidate current and places the model by it.
  void apply(const std::string& name, const orient::Candidate& c);
  // The placement of the model turned by r and scaled by s, at its plate
  // point on the lift of its orientation options.
  placement placedBy(const mesh::Rot& r, float s) const;
  // Scores one down direction (normalised when not zero) and applies it.
  void evaluate(const std::string& name, mesh::Vec down);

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
  // Cancels the search and the preparation job.
  void release();
  // Width and depth of the placed model, mm.
  std::pair<float, float> footprint() const;
  // The footprint on the plate: x0, y0, x1, y1 in plate mm.
  std::array<float, 4> plateRect() const;

  // Paint (paint.cpp).
  // The edge neighbours of every triangle, built once into adj.
  const std::vector<std::array<int32_t, 3>>& adjacency();
  // Flood-fills class cls from triangle tri as far as the reach goes around
  // the hit point (mesh coordinates); true when anything changed.
  bool paintAt(const paintReach& b, int tri, uint8_t cls, mesh::Vec hit);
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
// A document with its defaults, not yet on the plate.
meshDocPtr newMeshDoc(App& app, const std::string& path, mesh::Mesh full, mesh::Mesh base);
// Releases the whole plate.
void closeMesh(App& app);
// Makes the objects the plate, with a new layer preview, selecting one.
void newPlate(App& app, std::vector<meshDocPtr> plate, meshDocPtr selected);
// The line the orientation searches of every document run on, a few at a
// time in the order they were asked for.
taskLine& searchLine();
// (Re)starts the background orientation search of a document.
void search(App& app, meshDoc& d);
// Asks for a path and writes the oriented model as STL.
void exportMesh(App& app, meshDoc& d);
// The chosen printer changed: the selected model takes its plate and its
// orientation search starts again.
void printerChanged(App& app);
// The scripted-start keywords of the plate: "dup" duplicates the selected
// object, "fill" fills the plate with copies of it. False for any other word
// or without a selection.
bool plateKeyword(App& app, const std::string& w);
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

}  // namespace ui
