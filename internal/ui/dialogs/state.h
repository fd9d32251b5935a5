// The dialogs' part of the application object (App::dialogs): what they
// keep while closed. Only the dialogs, the rooms that open them with a
// profile and the application's maker include it.
#pragma once

#include "ui/dialogs/resins.h"

namespace ui {

struct dialogsState {
  resinEditor editor;  // the resin editor's working copy, kept between openings
};

}  // namespace ui
