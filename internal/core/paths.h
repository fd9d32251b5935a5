// The user's standard directories, from the environment of the platform:
// on Windows %AppData% and %LocalAppData%, elsewhere the XDG variables with
// their usual fall-backs under $HOME.
#pragma once

#include <filesystem>

#include "core/result.h"

namespace core {

// Where programs keep their configuration (the program adds its own folder).
Result<std::filesystem::path> UserConfigDir();
// Where programs keep caches.
Result<std::filesystem::path> UserCacheDir();
// The user's home folder.
Result<std::filesystem::path> UserHomeDir();

// The program's configuration folder: UserConfigDir() / "Quillomer".
Result<std::filesystem::path> AppConfigDir();

}  // namespace core
