// The viewport: the view area of the Preview and Prepare workspaces. A header
// strip with the view-mode switch ("3D", "Layers", "Split") and the status of
// the plate's layer preview, over the 3D pane, the Layers pane or both side
// by side. The 3D pane shows the model canvas for a model in the Prepare
// workspace, else the voxel canvas of the current document, else a message.
// What belongs to the model (its canvas, the layer preview's status) comes
// through the shell's services.
// Called by the shell (id "main") and the Prepare workspace (id "prep").
#pragma once

#include <array>
#include <string>

namespace ui {

struct App;

// Which view modes are available: all without a model; with one, "Layers"
// and "Split" only for a printer the preparation can slice for.
std::array<bool, 3> modesFor(bool hasModel, const std::string& printer);
std::array<bool, 3> modesEnabled(const App& app);

// The widths of the 3D and Layers panes of Split view.
struct splitWidths {
  float left = 0, right = 0;
};
splitWidths splitOf(float w);

// The message of a pane without content.
std::string emptyPaneText(bool hasModel, const std::string& previewErr, float fraction);

void viewport(App& app, const char* id, float x, float y, float w, float h);
void pane3D(App& app, const std::string& id, bool split, float x, float y, float w, float h);
void emptyPane(App& app, float x, float y, float w, float h);

}  // namespace ui
