#include "ui/shell/shortcuts.h"

#include <algorithm>
#include <iterator>

namespace ui {

sizeKey pickSizeKey(const keyInput& k, bool textField) {
  if (!k.ctrl || textField) return sizeKey::none;
  if (k.plus) return sizeKey::up;
  if (k.minus) return sizeKey::down;
  if (k.zero) return sizeKey::reset;
  return sizeKey::none;
}

float nextUISize(float scale, int dir) {
  const int n = int(std::size(kSizeKeySteps));
  int i = n - 1;
  for (int j = 0; j < n; j++)
    if (kSizeKeySteps[j] >= scale - 0.001f) {
      i = j;
      break;
    }
  i = std::clamp(i + (dir > 0 ? 1 : -1), 0, n - 1);
  return kSizeKeySteps[i];
}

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
  if (k.s && c.model) return k.shift ? shortcut::saveProjectAs : shortcut::saveProject;
  if (k.d && c.model && !c.textField) return shortcut::duplicate;
  if (k.z && c.model && !c.textField)
    return c.brushOn && c.paintUndo ? shortcut::undoPaint : shortcut::undoLast;
  if (k.q) return shortcut::quit;
  return shortcut::none;
}

}  // namespace ui
