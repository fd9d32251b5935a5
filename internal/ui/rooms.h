// The whole interface: the application object made with every room above
// its shell. The entry point's window and the tests of the whole
// application make it here; the rooms below never include this.
#pragma once

#include <memory>

#include "ui/shell/app.h"

namespace ui {

// The application with the host's services and the viewer, the
// preparation workspace and the dialogs behind the shell's services.
std::unique_ptr<App> NewApp(Host host);

}  // namespace ui
