// The snapshot of the tool settings the preferences remember: the selected
// model's preparation settings and orientation options with the shell's
// brush, rotate step and scaling mode, in the form of the stored record
// (toolprefs.h). The shell stores it every frame through syncToolPrefs.
#pragma once

#include "ui/workspace/model/prepstate.h"
#include "ui/workspace/model/toolprefs.h"

namespace ui {

struct App;
struct meshDoc;

// The record for model d under the shell state of app; defaults are stored
// as 0 or left absent where the record says so.
toolPrefs toolPrefsNow(const App& app, const meshDoc& d);
// The custom support sizes of a preparation state; all zero unless it uses
// custom sizes.
supportCustom customPrefs(const prepState& p);
// Applies the stored record to the tools at start: the brush, the rotate
// step and the scaling mode.
void applyToolSettings(App& app);

}  // namespace ui
