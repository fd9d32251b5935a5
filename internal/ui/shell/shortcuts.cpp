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

command pickShortcut(const keyInput& k, const keyContext& c) {
  if (!k.ctrl) {
    if (k.e && c.brushOn && c.prepare && c.rotateTool && !c.textField) return command::toggleErase;
    if (k.del && c.model && c.prepare && !c.textField && !c.popupOpen) return command::removeObject;
    return command::none;
  }
  // With Ctrl the first binding that applies wins.
  if (k.o) return command::open;
  if (k.e && c.sliced) return command::exportReport;
  if (k.s && c.model) return k.shift ? command::saveProjectAs : command::saveProject;
  if (k.d && c.model && !c.textField) return command::duplicate;
  if (k.z && c.model && !c.textField)
    return c.brushOn && c.paintUndo ? command::undoPaint : command::undoLast;
  if (k.q) return command::quit;
  return command::none;
}

}  // namespace ui
