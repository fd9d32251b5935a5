// The object menu: a right click on a plate object in the model canvas opens
// a popup with its commands (duplicate, copies, fill the plate, maximise,
// original size, centre, auto-orient, lay a face down, the tools, analyse,
// remove). objectMenuInput runs in the canvas; objectMenu after the main
// window every frame.
#pragma once

#include <memory>
#include <vector>

#include "orient/orient.h"
#include "ui/shell/app.h"

namespace ui {

struct meshDoc;

// The object menu's part of the workspace.
struct objMenu final : roomState {
  bool open = false;
  std::weak_ptr<meshDoc> md;
  int copies = 2;
};
objMenu& menuOf(App& app);

// The Copies field clamped.
int clampCopies(int n);

void objectMenuInput(App& app, meshDoc& md, bool hovered, float x, float y);
void objectMenu(App& app);

}  // namespace ui
