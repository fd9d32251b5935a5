// Keyboard shortcuts of the window: which action a key press means in the
// current state of the interface. Kept apart from the GUI so that the rules
// can be checked without a window.
#pragma once

namespace ui {

enum class shortcut {
  none,
  open,           // Ctrl+O
  exportReport,   // Ctrl+E with a sliced file
  saveProject,    // Ctrl+S with a model
  saveProjectAs,  // Ctrl+Shift+S with a model
  duplicate,      // Ctrl+D with a selected model
  undoPaint,      // Ctrl+Z with the brush on and a stroke to undo
  undoLast,       // Ctrl+Z otherwise, with a selected model
  quit,           // Ctrl+Q
  toggleErase,    // E with the brush on in the Rotate tool of Prepare
  removeObject,   // Delete with a selected model in Prepare, no popup open
};

// The keys pressed this frame (repeats included) and the modifiers held.
struct keyInput {
  bool ctrl = false, shift = false;
  bool o = false, e = false, s = false, d = false, z = false, q = false, del = false;
};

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

shortcut pickShortcut(const keyInput& k, const keyContext& c);

}  // namespace ui
