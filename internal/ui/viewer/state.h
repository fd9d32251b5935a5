// The sliced-file viewer's part of the application object (App::viewer):
// the open sliced file and what the viewer keeps across documents. Only the
// viewer's files and the application's maker include it, so a change here
// rebuilds no other room.
#pragma once

#include <memory>

#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/view3d.h"

namespace ui {

struct viewerState final : roomState {
  std::shared_ptr<document> doc;  // the open sliced file; none when none is open
  renderer3D r3d;                 // the voxel view's shader program, shared by every document
  // Cancels the open file's analysis and decodes.
  void stop() override;
};

inline viewerState& viewerOf(App& app) { return roomPart<viewerState>(app.viewer); }
inline const viewerState& viewerOf(const App& app) { return roomPart<viewerState>(app.viewer); }

}  // namespace ui
