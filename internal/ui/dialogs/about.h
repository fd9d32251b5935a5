// The About dialog's body: the logo, name, version, toolchain and a one-line
// description. Drawn by the dialog host (modal.h) as dialog kind 7.
#pragma once

#include <string>

namespace ui {

struct App;

// The version row's text: the host's version, or "dev" when it is empty.
std::string versionText(const std::string& hostVersion);
// The compiler that built the program, as it names itself.
std::string toolchainText();

// The About dialog (kind 7) in the dialog host's rectangle; true to close.
bool aboutModal(App& app, float x, float y, float w, float h);

}  // namespace ui
