// The preparation workspace's part of the application object (App::work):
// the plate and its selection, its layer preview and the chosen tool, and
// the slots of the parts that the workspace's rooms keep themselves (each
// room's own state header makes its part on first use). Only the
// workspace's files and the application's maker include it, so a change
// here rebuilds no other room.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ui/shell/app.h"

namespace ui {

struct meshDoc;
struct previewState;

// The tools of the Prepare workspace's rail.
enum class prepTool { move, rotate, supports, hollow, holes };

struct workspaceState final : roomState {
  // The plate.
  std::vector<std::shared_ptr<meshDoc>> plate;  // every model on the plate, in plate order
  std::shared_ptr<meshDoc> mdoc;                // the selected model; none when no model is open
  std::shared_ptr<previewState> preview;        // the plate's layer preview; none without a plate
  int plateGen = 0;                             // raised whenever a new plate replaces the last
  uint64_t selection = 0;                       // raised whenever mdoc changes
  prepTool tool = prepTool::move;               // the tool chosen on the rail

  // The parts of the rooms above the model documents: the model view, the
  // prepare job, the paint brush, the holes and supports tools, the print
  // settings, the orientation suggestions, the scripted aids and the panels.
  std::unique_ptr<roomState> view, job, paint, holes, supports, print, orient, scripted, panels;
};

inline workspaceState& workOf(App& app) { return roomPart<workspaceState>(app.work); }
inline const workspaceState& workOf(const App& app) { return roomPart<workspaceState>(app.work); }

}  // namespace ui
