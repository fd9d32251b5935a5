// The few operating-system services of the interface that the standard
// library does not cover: the user's configuration and cache directories and
// running an external program to read its output. All POSIX and Windows
// specifics of the interface live in platform.cpp.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "core/result.h"

namespace ui {

// The user's configuration directory (XDG_CONFIG_HOME, else ~/.config; on
// Windows %APPDATA%); an error when the platform cannot tell it.
core::Result<std::filesystem::path> userConfigDir();

// The user's cache directory (XDG_CACHE_HOME, else ~/.cache; on Windows
// %LOCALAPPDATA%); an error when the platform cannot tell it.
core::Result<std::filesystem::path> userCacheDir();

// Runs a program found on the search path with the given arguments (no
// shell) and returns its standard output; an error when it cannot be started
// or exits with a non-zero status.
core::Result<std::string> runProgram(const std::string& program,
                                     const std::vector<std::string>& args);

// Removes a variable from the process environment.
void clearEnv(const char* name);

}  // namespace ui
