// The status bar's side of a model on the build plate: the figures of the
// selected model (height, model and support volume, cost) and the progress
// of its background jobs. The shell reaches these through its services on
// the interface thread.
#pragma once

#include <vector>

#include "ui/shell/services.h"

namespace ui {

struct App;
struct meshDoc;

// The resin a model takes: the model itself (less what hollowing saves) and
// its supports, the generated ones once a current result has them, none
// while they are switched off, else the estimate of the orientation.
struct modelVolumes {
  double modelML = 0, supportML = 0;
  bool estimated = true;  // supportML is the orientation's estimate
};
modelVolumes modelVolumesOf(const App& app, const meshDoc& d);
// How tall the model stands on the plate as the canvas places it: its top
// above the plate, with the lift of its supports and their raft once a
// prepared result places it. The status bar, the height ruler and the
// Resin & cost dialog all show this one value.
double printHeightMM(const meshDoc& d);
// The resin of every object on the plate, added up, and the tallest of them:
// what the plate prints. The support total is an estimate while any
// object's is.
struct plateVolumes {
  int objects = 0;
  double modelML = 0, supportML = 0, heightMM = 0;
  bool estimated = false;
};
plateVolumes plateVolumesOf(const App& app);
// What the plate prints: the resin of all its objects, the tallest height
// with the lift and the selected model's layer height; nothing without a
// model. The Resin & cost dialog prices this, the status bar shows the same
// volumes.
modelPrint modelPrintOf(const App& app);

// The plate's figures: the number of objects when there are several, the
// tallest height, and the resin and cost of all of them; none without a
// model. A plate of one object shows that object.
std::vector<figure> modelFigures(const App& app);
// The selected model's preparation while its job window is not showing,
// else its orientation search; inactive otherwise.
progressReport modelJobProgress(const App& app);

}  // namespace ui
