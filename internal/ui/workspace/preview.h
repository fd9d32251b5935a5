// The layer preview of the build plate: the whole plate sliced in the
// background at a quarter of the printer's resolution into an in-memory
// file, opened as an ordinary document so that the sliced-file viewer shows,
// analyses and advises on the plate like on any opened file. One state per
// plate, shared by its model documents (`pv`); the frame calls updatePreview.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/parallel.h"
#include "ui/shell/services.h"

namespace ui {

struct App;
struct document;
struct meshDoc;

struct previewState {
  std::shared_ptr<document> d;                    // the shown preview document, or none
  std::string key;                                // preview key d was made for
  std::string want;                               // latest key seen, waiting for the debounce
  std::chrono::steady_clock::time_point since{};  // when want last changed
  std::string running;                            // key of the run in flight
  bool busy = false;
  std::function<void()> cancel;  // cancels the run in flight; empty when none
  std::shared_ptr<core::Progress> prog = std::make_shared<core::Progress>();
  std::string err;     // message of the last refusal or failure
  std::string failed;  // key whose run failed; not tried again
  float bottom = 0;    // height of the model's underside in the preview, mm
  int gen = 0;
};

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
// Cancels the run in flight and releases the preview document.
void releasePreview(App& app, previewState& pv);
// The plate's layers are visible: Preview or Analyze, or Prepare with the
// Layers or Split view.
bool previewShown(const App& app);

// The viewer's side of the plate's preview (layerprep.cpp).
// Markers of support points that the prepared plate left without a support:
// only in Prepare, for the model's current layer preview, while its
// prepared result with supports is current.
std::vector<layerMark> dropMarks(App& app, const document& d);
// The short text of a support drop reason (0 to 4; empty for others).
const char* dropShortText(int why);
// The preview layer at model height z (mm), or -1 without a preview or past
// its last layer.
int previewLayerAt(const App& app, const meshDoc& md, float z);
// Whether d is the model's layer preview and the prepared result is missing
// or no longer matches the plate.
bool previewWithoutSupports(App& app, const document& d);
// The island markers over the model view of the plate's layer preview, the
// view's screen origin at (ox, oy); hover allowed: a tooltip and a click
// visits the island.
void islandMarkersModel(App& app, meshDoc& md, bool hover, float ox, float oy);
// Points the model view's camera at an island of the preview document d
// (only in Prepare, for the model's preview).
void aimModelAtIsland(App& app, const document& d, const analysis::Island& is);

}  // namespace ui
