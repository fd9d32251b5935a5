// The scripted input on the model view (QUILLOMER_DRAG): each mode's
// schedule of pointer moves, clicks and keys over the selected model, and
// the lines it prints of what the gesture did. The input itself is the
// shell's (devdrag.h); this is the part that aims at the model.
#pragma once

namespace ui {

struct App;
struct meshDoc;

// One frame of the schedule, called by the model view with its model and
// the canvas's top left corner before it reads input; nothing unless
// QUILLOMER_DRAG is set and a model is given. Counts the frame, lets the
// pointer in at frame 110 and runs the mode's schedule.
void devDragStep(App& app, meshDoc* md, float canvasX, float canvasY);

}  // namespace ui
