// Support problems and their fixes: the list under the Supports panel of the
// support points a run left without a support and of the islands the plate's
// layer preview still shows, each with one-click fix buttons; the tour that
// turns the model view to each problem point and back ("Show me" / "Done");
// and the rings and striped marker meshes of the model canvas. The supports
// panel, the hollow panel (fixRow) and the model canvas call it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include <glm/mat4x4.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

#include "mesh/mesh.h"
#include "support/support.h"
#include "ui/viewer/orbit.h"
#include "ui/workspace/supports/state.h"

namespace ui {

struct App;
struct meshDoc;

// One fix button.
struct fix {
  std::string label;          // button text; from "##" on only the identity
  std::string tip;            // tooltip; none when empty
  std::function<void()> run;  // what a click runs ("do" is a C++ keyword)
};

// Fix buttons in flowing rows. Also used by the hollow panel.
void fixRow(const std::vector<fix>& fixes);
// The problem list drawn by the supports panel under an installed result.
void supportFixes(App& app, meshDoc& doc);
// The island block at the end of the problem list.
void islandFixes(App& app, meshDoc& doc);
// The fixes for points whose support would stand past the plate's edge.
std::vector<fix> bedFixes(App& app, meshDoc& doc);
// The "Done##look" button that ends a tour.
fix doneFix(App& app, meshDoc& doc);
// "Show me" and "Next": turns the view to the next point of the reason.
void showDrops(App& app, meshDoc& doc, int reason);
// Turns the model view's camera to look at plate point p from dist mm.
void lookAt(App& app, meshDoc& doc, float dist, const glm::vec3& p);
// Ends a tour and puts the saved view back.
void lookDone(App& app, meshDoc& doc);
// Keeps the view's marker meshes current; once per frame from the canvas.
void syncProblem(App& app, meshDoc& doc, bool show);
// The rings and tooltips of the shown points over the canvas at (ox, oy).
void dropMarkers(App& app, meshDoc& doc, float ox, float oy);
// The canvas's "Done: back to the normal view" pill and Esc during a tour,
// over a canvas at (x, y) of width w; false (nothing drawn) without a tour.
bool lookDonePill(App& app, meshDoc& doc, float x, float y, float w);
// The scripted-start keyword "drops": the tour of the support points left
// out starts (QUILLOMER_DROPS=nomodel: those that found no place on the
// model). False for any other word.
bool dropsKeyword(App& app, const std::string& w);

// The computations behind the list, kept apart for their tests.
namespace supfixMath {

// The count message of a drop reason for c points.
std::string countMessage(int reason, int c);
// The label of the "Show me" / "Next" button of a reason with c points.
std::string showLabel(bool shown, int sel, int c);
// The order in which the reasons are listed.
inline constexpr int kReasonOrder[7] = {4, 3, 5, 6, 2, 0, 1};

// What the edge fixes offer.
enum bedKind : int { bedNone = 0, bedMove = 1, bedShrink = 2, bedCentre = 3 };
struct bedPlan {
  int kind = bedNone;
  float dx = 0, dy = 0;  // bedMove: the push, mm
  int pct = 100;         // bedShrink: the new size in percent of the old
  float w = 0, h = 0;    // bedShrink: footprint after shrinking, mm
};
// The edge fix for a plate of W × D mm, a placed model bounded by lo..hi,
// the points past the edge (plate x, y) and the object's offset (x, y).
bedPlan planBed(double W, double D, const mesh::Vec& lo, const mesh::Vec& hi,
                const std::vector<glm::vec2>& points, float x, float y);

// Where each fix button of the given pixel widths goes: its offset from the
// row start and its line, for an available width aw and spacing gap.
struct slot {
  float x = 0;
  int line = 0;
};
std::vector<slot> flowRow(const std::vector<float>& widths, float aw, float gap);

// A camera direction (yaw, pitch) from which plate point p is seen from
// dist mm, the first free one of the fixed search; false when none is.
bool freeDirection(const mesh::Mesh& full, const glm::mat4& model, float yaw0, float dist,
                   const glm::vec3& p, float& yaw, float& pitch);

// The marker meshes of points (plate coordinates): the model's triangles
// within 2.5 mm of a point (object space) and a cone under each point.
struct markerMeshes {
  mesh::Mesh onModel, inWorld;
};
markerMeshes buildMarkers(const mesh::Mesh& full, const glm::mat4& model,
                          const std::vector<glm::vec3>& points);

}  // namespace supfixMath

}  // namespace ui
