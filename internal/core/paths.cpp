/*
 * Derives the user's home, configuration and cache folders from environment variables alone,
 * without checking that the folders exist or creating them.
 */
#include "core/paths.h"

#include <cstdlib>
#include <string>

namespace core {

namespace {

// An unset variable and one set to nothing both come back as an empty string, so callers need only
// test for empty.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v == nullptr ? std::string() : std::string(v);
}

// With xdg set to /x the result is /x. With it unset and $HOME at /home/u, a rel of ".config"
// gives /home/u/.config.
Result<std::filesystem::path> underHome(const char* xdg, const char* rel) {
  // A relative path in an XDG variable is invalid and, as the XDG rules
  // ask, ignored: the fall-back under $HOME is used instead.
  std::filesystem::path dir(env(xdg));
  if (!dir.empty() && dir.is_absolute()) return dir;
  auto home = UserHomeDir();
  if (!home.ok()) return Error(std::string("neither $") + xdg + " nor $HOME are defined");
  return *home / rel;
}

}  // namespace

Result<std::filesystem::path> UserHomeDir() {
#ifdef _WIN32
  std::string h = env("USERPROFILE");
  if (h.empty()) return Error("%userprofile% is not defined");
#else
  std::string h = env("HOME");
  if (h.empty()) return Error("$HOME is not defined");
  // A relative home would make every path built on it depend on the current working directory.
  if (!std::filesystem::path(h).is_absolute()) return Error("$HOME is not an absolute path");
#endif
  return std::filesystem::path(h);
}

Result<std::filesystem::path> UserConfigDir() {
#ifdef _WIN32
  std::string d = env("AppData");
  if (d.empty()) return Error("%AppData% is not defined");
  return std::filesystem::path(d);
#else
  return underHome("XDG_CONFIG_HOME", ".config");
#endif
}

Result<std::filesystem::path> UserCacheDir() {
#ifdef _WIN32
  std::string d = env("LocalAppData");
  if (d.empty()) return Error("%LocalAppData% is not defined");
  return std::filesystem::path(d);
#else
  return underHome("XDG_CACHE_HOME", ".cache");
#endif
}

Result<std::filesystem::path> AppConfigDir() {
  auto d = UserConfigDir();
  if (!d.ok()) return d.error();
  return *d / "Quillomer";
}

}  // namespace core
