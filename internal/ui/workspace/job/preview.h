// The layer preview of the build plate: the whole plate sliced in the
// background at a quarter of the printer's resolution into an in-memory
// file, opened as an ordinary document so that the sliced-file viewer shows,
// analyses and advises on the plate like on any opened file. Its record is
// the plate's (model/platepreview.h); the frame calls updatePreview.
#pragma once

#include <chrono>
#include <string>

#include "ui/workspace/model/platepreview.h"

namespace ui {

struct App;
struct meshDoc;

// The preview's status at the right of the viewport's header strip, ending
// at right on the line cy: slicing, failed (its reason in a tooltip),
// checking or out of date; nothing when it is current.
void previewStatus(App& app, float right, float cy);

// The text that changes whenever the plate's preview would change.
std::string previewKey(const App& app, const meshDoc& d);
// The islands the plate's layer preview lists (those its island list shows),
// or -1 while the preview is missing, stale or not yet checked. Every island
// count of a prepared state is this one.
int previewIslands(const App& app, const meshDoc& d);
// Per-frame trigger: starts a run once the key has rested 350 ms.
void updatePreview(App& app);
// A changed key is resting before its run starts.
bool previewWaiting(const previewState& pv, std::chrono::steady_clock::time_point now);
// Starts a run for the selected document and the key.
void startPreview(App& app, meshDoc& d, const std::string& key);
// The plate's layers are visible: Preview or Analyze, or Prepare with the
// Layers or Split view.
bool previewShown(const App& app);

}  // namespace ui
