// The support sizes dialog of the Prepare workspace: the standard support
// of the selected object and what it stands on (pads or a raft), clearance
// and reach, beside a labelled side view of one support that lights up the
// part under the mouse. The view is also drawn small in the Supports panel.
#pragma once

#include <string>

#include "ui/workspace/model/prepstate.h"

namespace ui {

struct App;

// The rows of the dialog the diagram can light up (workspaceState::supHL).
enum supportRow : int {
  rowNone = 0,
  rowTip = 1,
  rowCone = 2,
  rowColumn = 3,
  rowPad = 4,
  rowThickness = 5,
};

// The dialog (kind 8 of the dialog host) in its rectangle; true to close.
bool supportAdvModal(App& app, float x, float y, float w, float h);

// The side view of one support in the rectangle (x0, y0)-(x1, y1), with or
// without labels, lighting up row hl.
void supportDiagram(const prepState& st, bool labels, int hl, float x0, float y0, float x1,
                    float y1);

// The measures of the diagram in pixels (see supportDiagram).
struct diagramLayout {
  float L = 0, R = 0, H = 0;  // label column width, right edge of the drawing, height
  float k = 0;                // pixels per mm
  float cx = 0;               // centre line
  float yT = 0, yC = 0, yP = 0, yB = 0,
        yF = 0;               // model bottom, cone foot, plate, base top, foot top
  float t = 0;                // base thickness
  float a = 0, b = 0, f = 0;  // half widths of tip, column and foot
  float p = 0;                // half width of a pad
};
diagramLayout layoutDiagram(const prepState& st, bool labels, float scale, float x0, float y0,
                            float x1, float y1);

// v rounded to the nearest multiple of step, halves away from zero.
float roundToStep(float v, float step);
// Whether "Reset to ..." can do anything.
bool resetEnabled(const prepState& st);
// Applies the size preset again and puts clearance and reach back to the
// support defaults; the base choice stays.
void resetSizes(prepState& st);
// The next-size hint ("Light" and "Middle" only; empty otherwise).
std::string nextSizeHint(int minSize);
// The clearance hint for a clearance.
std::string clearanceHint(float clearMM);
// The value text of the bent-support reach.
std::string reachText(float armMM);

}  // namespace ui
