// The Prepare workspace of the shell: the tool rail, the tool panel with
// the Move & scale and Rotate panels, the tools' panels and the panel
// footer, and the viewport with the model canvas. The shell draws it in the Prepare tab
// while a model is open; the helpers below are the panels' computations.
#pragma once

#include <imgui.h>

#include <glm/vec3.hpp>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "orient/orient.h"

namespace ui {

struct App;
struct meshDoc;

// How far a placed model's box (plate coordinates, mm) reaches past the
// plate's edges along X and along Y; 0 where it stays on the plate.
std::array<float, 2> pastPlate(const std::array<glm::vec3, 2>& box, double plateW, double plateH);
// The Move panel's warning for a model past the plate edge; empty when it
// is on the plate.
std::string pastPlateText(const std::array<float, 2>& past);
// The Move panel's "Height (with lift)": the placed model's top, as the
// status bar's height figure shows it (the orientation's own height is
// measured on the simplified model and may round apart from it).
std::string heightWithLiftText(const meshDoc& d);
// What the orientation panel says of an orientation scored without
// supports that cannot print so: why, as a sentence; empty otherwise.
std::string noSupportsNote(const orient::Metrics& m);

// The workspace in its rectangle.
void prepareWorkspace(App& app, float x, float y, float w, float h);
// The model canvas of the selected model with the tools of the workspace
// (the 3D pane of the viewport); split: beside the Layers pane.
void workspaceCanvas(App& app, bool split, float x, float y, float w, float h);
// The panel of the chosen tool and its footer.
void toolPanel(App& app);
// A labelled number field in the axis colour; true when it changed the value.
bool axisInput(const std::string& label, float* value, const char* format, const ImVec4& colour,
               float width);
void movePanel(App& app, meshDoc& doc);
void rotatePanel(App& app, meshDoc& doc);
// The run's inline progress, its message and the button that opens the file
// a run saved, under every tool panel.
void prepFooter(App& app, meshDoc& doc);

}  // namespace ui
