// The dialogs' part of the application object (App::dialogs): what they
// keep while closed. Only the dialogs, the rooms that open them with a
// profile and the application's maker include it.
#pragma once

#include "ui/dialogs/resins.h"
#include "ui/shell/app.h"

namespace ui {

struct dialogsState final : roomState {
  resinEditor editor;  // the resin editor's working copy, kept between openings
};

inline dialogsState& dialogsOf(App& app) { return roomPart<dialogsState>(app.dialogs); }

}  // namespace ui
