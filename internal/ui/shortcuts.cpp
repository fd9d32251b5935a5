/*
 * Turns one frame's keys and the interface state into a single action or none, keeping nothing
 * between calls; test order settles simultaneous keys.
 */
#include "ui/shortcuts.h"

namespace ui {

shortcut pickShortcut(const keyInput& k, const keyContext& c) {
  if (!k.ctrl) {
    if (k.e && c.brushOn && c.prepare && c.rotateTool && !c.textField) return shortcut::toggleErase;
    if (k.del && c.model && c.prepare && !c.textField && !c.popupOpen)
      return shortcut::removeObject;
    return shortcut::none;
  }
  // With Ctrl the first binding that applies wins.
  if (k.o) return shortcut::open;
  if (k.e && c.sliced) return shortcut::exportReport;
  // Still applies while a text field has the keyboard, unlike duplicate and undo below.
  if (k.s && c.model) return k.shift ? shortcut::saveProjectAs : shortcut::saveProject;
  if (k.d && c.model && !c.textField) return shortcut::duplicate;
  // While a text field is edited, Ctrl+Z alone gives none.
  if (k.z && c.model && !c.textField)
    return c.brushOn && c.paintUndo ? shortcut::undoPaint : shortcut::undoLast;
  if (k.q) return shortcut::quit;
  return shortcut::none;
}

}  // namespace ui
