// The About dialog's body: the logo, name, version, toolchain and a one-line
// description. Drawn by the dialog host (modal.h) as dialog kind 7.
#pragma once

#include <string>

namespace ui {

// The version row's text: the host's version, or "dev" when it is empty.
std::string versionText(const std::string& hostVersion);
// The compiler that built the program, as it names itself.
std::string toolchainText();

}  // namespace ui
