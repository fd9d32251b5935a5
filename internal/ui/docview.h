// The plain views of an opened sliced file that the Preview and Analyze
// workspaces show: the current layer as an image with a layer slider, and
// the analysis summary as text. Drawn by the shell's workspace seams on the
// interface thread.
#pragma once

namespace ui {

struct App;

// The current document's layer image fitted into the area, with the layer
// slider under it; Up/Down and Page Up/Page Down step through the layers.
void layerView(App& app, const char* id, float x, float y, float w, float h);

// The analysis figures of the current document: islands, cavities, volume.
void analysisSummary(App& app, float x, float y, float w, float h);

}  // namespace ui
