// The job window: the progress of the selected object's preparation run
// with its steps, drawn once per frame after the main window while the job
// is active.
#pragma once

struct ImDrawList;

namespace ui {

struct App;

// The selected model's job window.
void jobWindow(App& app);
// The mark of a step: 0 pending, 1 running, 2 done, 3 not needed, 4 failed.
void stepMark(ImDrawList* dl, int mark, float x, float y, unsigned col);
void line(ImDrawList* dl, unsigned col, float x0, float y0, float x1, float y1, float thick);

}  // namespace ui
