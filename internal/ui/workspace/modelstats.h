// The status bar's side of a model on the build plate: the figures of the
// selected model (height, model and support volume, cost) and the progress
// of its background jobs. The shell reaches these through its services on
// the interface thread.
#pragma once

#include <vector>

#include "ui/shell/services.h"

namespace ui {

struct App;

// The selected model's figures; none without a model.
std::vector<figure> modelFigures(const App& app);
// The selected model's preparation while its job window is not showing,
// else its orientation search; inactive otherwise.
progressReport modelJobProgress(const App& app);

}  // namespace ui
