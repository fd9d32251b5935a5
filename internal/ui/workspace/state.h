// The preparation workspace's part of the application object (App::work):
// the plate and its selection, the chosen tool and what the tools keep
// across plate objects. Only the workspace's files and the application's
// maker include it, so a change here rebuilds no other room.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "mesh/mesh.h"
#include "prep/profile.h"
#include "ui/shell/app.h"
#include "ui/workspace/devreport.h"
#include "ui/workspace/meshview.h"
#include "ui/workspace/objmenu.h"
#include "ui/workspace/paint.h"

namespace ui {

struct meshDoc;

// The tools of the Prepare workspace's rail.
enum class prepTool { move, rotate, supports, hollow, holes };

struct workspaceState final : roomState {
  // The plate.
  std::vector<std::shared_ptr<meshDoc>> plate;     // every model on the plate, in plate order
  std::shared_ptr<meshDoc> mdoc;                   // the selected model; none when no model is open
  std::vector<std::shared_ptr<meshDoc>> othersOf;  // the plate objects other than mdoc
  std::vector<mesh::Mesh> othersM;                 // and the meshes a click selects them by

  // The tools.
  prepTool tool = prepTool::move;            // the tool chosen on the rail
  int tiltStep = 0;                          // rotate step of the Rotate tool (kTiltSteps)
  bool uniform = true;                       // "Keep proportions" of the Move tool
  bool brushOn = false, brushErase = false;  // the paint brush is on; its strokes erase
  brushState brush;                          // the paint brush's settings and circle
  bool holeNums = false;                     // the holes' numbers show on the model view
  int supHL = -1;   // support-size row highlighted in the support sizes dialog
  objMenu om;       // the object menu of the model canvas
  meshRenderer mr;  // the model view's shader program, shared by every plate object

  // The print profiles: the user's (profiles.yaml), the text of the name
  // field, and the "Adjust" section to open once.
  std::vector<prep::Profile> userProfs;
  std::string profName;
  bool profAdj = false;

  // The scripted aids: the one-shot requests of the scripted start (the
  // next island, the middle layer, the tour of the dropped points) and the
  // scripted report.
  bool devIsl = false, devMid = false, devDrops = false;
  devReport rep;
};

inline workspaceState& workOf(App& app) { return roomPart<workspaceState>(app.work); }
inline const workspaceState& workOf(const App& app) { return roomPart<workspaceState>(app.work); }

}  // namespace ui
