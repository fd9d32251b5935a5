// The scripted report of QUILLOMER_REPORT: the supports and islands of the
// prepared model printed on standard output, optionally after fixing the
// islands (QUILLOMER_FIX). The shell calls devReportStep once per frame; it
// waits for the model's preparation and its layer preview.
#pragma once

#include <cmath>
#include <string>

#include "ui/shell/app.h"

namespace support {
struct Result;
}

namespace ui {

struct meshDoc;

// The scripted report's part of the workspace.
struct devReport final : roomState {
  int frame = 0;      // frames counted while waiting
  bool done = false;  // the report was printed
  int fix = 0;        // 0 no fix yet, 1 fixing started, 2 final line printed
};
devReport& reportOf(App& app);
const devReport& reportOf(const App& app);

// The report lines (each ending in a line feed).
std::string reportSupportsLine(int supports, int dropped, int blocked, int close, int low,
                               int nomodel);
std::string reportIslandsLine(int islands, bool hollow, double liftMM);
// dist is +Inf and why -1 without drops.
std::string reportIslandLine(int layer, double z, double areaMM2, double cx, double cy, double dist,
                             int why);

// The supports line of a support result (drops of the reason PastEdge count
// only in the dropped total).
std::string reportSupports(const support::Result& sup);
// Every line of the report of a prepared model whose layer preview has
// statistics; empty when the model has no prepared result or no preview.
std::string reportText(const App& app, const meshDoc& md);

// The final line after the islands were fixed: the support points of the
// prepared result, the islands left and the preparation's message. The
// count is the fix's own (the one its message speaks of) once it finished,
// else the preview's.
std::string afterFixLine(const meshDoc& md, int previewIslands);

// One frame of the report; nothing unless QUILLOMER_REPORT is set and a
// model is selected.
void devReportStep(App& app);

}  // namespace ui
