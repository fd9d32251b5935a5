// The preparation workspace's part of the application object (App::work):
// what the workspace keeps across plate objects. Only the workspace's files
// and the application's maker include it, so a change here rebuilds no
// other room.
#pragma once

#include "ui/shell/app.h"
#include "ui/workspace/devreport.h"
#include "ui/workspace/meshview.h"
#include "ui/workspace/objmenu.h"
#include "ui/workspace/paint.h"

namespace ui {

struct workspaceState final : roomState {
  meshRenderer mr;   // the model view's shader program, shared by every plate object
  objMenu om;        // the object menu of the model canvas
  brushState brush;  // the paint brush's settings and circle
  devReport rep;     // the scripted report of the prepared model
};

inline workspaceState& workOf(App& app) { return roomPart<workspaceState>(app.work); }
inline const workspaceState& workOf(const App& app) { return roomPart<workspaceState>(app.work); }

}  // namespace ui
