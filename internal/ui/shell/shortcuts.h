// Keyboard shortcuts of the window: which action a key press means in the
// current state of the interface. Kept apart from the GUI so that the rules
// can be checked without a window.
#pragma once

#include "ui/shell/commands.h"

namespace ui {

// The keys pressed this frame (repeats included) and the modifiers held.
struct keyInput {
  bool ctrl = false, shift = false;
  bool o = false, e = false, s = false, d = false, z = false, q = false, del = false;
  bool plus = false;   // "=" or keypad "+"
  bool minus = false;  // "-" or keypad "-"
  bool zero = false;   // "0" or keypad "0"
};

// The interface-size steps of the size keys, smallest first.
inline constexpr float kSizeKeySteps[] = {0.90f, 1.00f, 1.15f, 1.30f, 1.50f, 1.75f};

enum class sizeKey { none, up, down, reset };

// The size key pressed with Ctrl held and no text field; up wins over down,
// down over reset.
sizeKey pickSizeKey(const keyInput& k, bool textField);

// The size one step up (dir > 0) or down from scale: from the first step at
// least scale - 0.001 (the last when none is), clamped to the steps.
float nextUISize(float scale, int dir);

// What the interface is showing.
struct keyContext {
  bool textField = false;  // a text field has the keyboard
  bool popupOpen = false;
  bool sliced = false;   // a sliced file is open
  bool model = false;    // a model is open (selected)
  bool prepare = false;  // the Prepare workspace is shown
  bool rotateTool = false;
  bool brushOn = false;
  bool paintUndo = false;  // the selected model has a paint stroke to undo
};

// The command of the keys pressed: Ctrl+O open, Ctrl+E export the report
// (with a sliced file), Ctrl+S and Ctrl+Shift+S save the project, Ctrl+D
// duplicate, Ctrl+Z undo the paint stroke (brush on, a stroke to undo) or
// else the last change (all three with a model), Ctrl+Q quit; without Ctrl,
// E toggles erasing (brush on in the Rotate tool of Prepare) and Delete
// removes the selected model in Prepare with no popup open.
command pickShortcut(const keyInput& k, const keyContext& c);

}  // namespace ui
