// The sliced-file viewer's part of the application object (App::viewer):
// what the viewer keeps across documents. Only the viewer's files and the
// application's maker include it, so a change here rebuilds no other room.
#pragma once

#include "ui/viewer/view3d.h"

namespace ui {

struct viewerState {
  renderer3D r3d;  // the voxel view's shader program, shared by every document
};

}  // namespace ui
