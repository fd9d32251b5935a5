// The bars' side of an open sliced file: the figures of the status bar, the
// layer height and exposure chip of the top bar, the progress of its
// analysis and 3D view, why its check failed, and what it prints for the
// Resin & cost dialog. The shell and the dialogs reach these through the
// shell's services on the interface thread.
#pragma once

#include <string>
#include <vector>

#include "ui/shell/services.h"

namespace ui {

struct App;

// The open sliced file's figures (print time, resin and its cost, layers);
// none without one.
std::vector<figure> docFigures(const App& app);
// "0.05 mm · 2.5 s": the layer height and exposure of the open sliced file.
std::string docSettingsChip(const App& app);
// The analysis of the open sliced file while it runs, then the building of
// its 3D view; inactive otherwise.
progressReport docProgress(const App& app);
// Why the open sliced file's check failed; empty when it did not (or runs).
std::string docFailure(const App& app);
// What the open sliced file prints: its resin, height and layer height;
// `any` is clear without a file or without a volume.
modelPrint docPrintOf(const App& app);

}  // namespace ui
