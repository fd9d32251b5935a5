// The commands of the window: one value per thing a user can ask for from
// the main menu, the top bar, a keyboard shortcut or a scripted start
// keyword, so that each of them names the same command rather than a label.
// The shell runs its own (App::run); the others go to the rooms above it
// through the shell's services (services.h).
#pragma once

namespace ui {

enum class command {
  none,
  open,               // ask for a file to open
  quit,               // close the window
  toggleErase,        // the paint brush paints or erases
  exportReport,       // save the HTML report of the sliced file
  saveProject,        // save the plate to its project file (asks when it has none)
  saveProjectAs,      // save the plate to a project file asked for
  closeFile,          // close the sliced file and the plate
  addModel,           // add an STL to the plate
  duplicate,          // duplicate the selected object
  exportOrientedStl,  // save the selected object as placed
  undoLast,           // undo the last change of the selected object
  undoPaint,          // undo the last paint stroke
  removeObject,       // remove the selected object from the plate
  slice,              // slice the plate, check it and save a .pm7
  addSupports,        // supports on for the selected object, then prepare it
  holesTool,          // the Holes tool of the Prepare workspace
};

}  // namespace ui
