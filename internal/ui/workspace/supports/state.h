// The supports tool's part of the workspace: the hand-edit mode of the
// selected object, the tour of each object's support problems (which
// points are shown and the view to go back to), the row of the support
// sizes dialog its diagram lights up, and the scripted start's request to
// start a tour.
#pragma once

#include <memory>

#include <glm/vec2.hpp>

#include "ui/shell/app.h"
#include "ui/viewer/orbit.h"
#include "ui/workspace/model/perobject.h"

namespace ui {

// Hand-edit mode of supports.
enum supEditMode : int { supEditOff = 0, supEditAdd = 1, supEditRemove = 2 };

// The view saved when a problem tour starts.
struct lookBack {
  orbit cam;                         // the model view's camera
  viewMode mode = viewMode::view3D;  // the Prepare view mode
  int layer = -1;                    // the preview's layer; −1 when none was saved
  float zoom = 1;                    // the preview's layer viewer zoom
  glm::vec2 pan{0, 0};               // and pan
  bool cut = false;                  // layer, zoom and pan were saved (the preview existed)
};

// The tour of one object's support problems.
struct problemTour {
  int shown = 0;  // 0 no tour, else the drop reason + 1
  int sel = 0;    // the point turned to
  std::shared_ptr<lookBack> back;
};

struct supportsState final : roomState {
  selectedOnly<int> edit;        // the supEditMode of the selected object
  perObject<problemTour> tours;  // by object
  int highlight = -1;            // support-size row lit in the support sizes dialog
  bool devDrops = false;         // the scripted start's tour waits for a result
};

supportsState& supportsOf(App& app);
const supportsState& supportsOf(const App& app);

}  // namespace ui
