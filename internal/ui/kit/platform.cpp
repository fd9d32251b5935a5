/*
 * Wraps environment lookups and process start for POSIX and Windows behind one interface. The
 * directory functions only compute a path and do not create it. runProgram blocks until the child
 * has closed its output and ended.
 */
#include "ui/kit/platform.h"

#include <cerrno>
#include <cstdlib>

#ifdef _WIN32
#include <cstdio>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace ui {
namespace {

// An unset variable and an empty one both come back as "", so callers need a single test.
std::string env(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

}  // namespace

core::Result<std::filesystem::path> userConfigDir() {
#ifdef _WIN32
  std::string d = env("APPDATA");
  if (d.empty()) return core::Error("%AppData% is not defined");
  return std::filesystem::path(d);
#else
  std::string d = env("XDG_CONFIG_HOME");
  // A relative value is ignored and falls through to HOME: "conf" with HOME=/home/u gives
  // /home/u/.config.
  if (!d.empty() && std::filesystem::path(d).is_absolute()) return std::filesystem::path(d);
  std::string home = env("HOME");
  if (home.empty()) return core::Error("neither $XDG_CONFIG_HOME nor $HOME are defined");
  return std::filesystem::path(home) / ".config";
#endif
}

core::Result<std::filesystem::path> userCacheDir() {
#ifdef _WIN32
  std::string d = env("LOCALAPPDATA");
  if (d.empty()) return core::Error("%LocalAppData% is not defined");
  return std::filesystem::path(d);
#else
  std::string d = env("XDG_CACHE_HOME");
  if (!d.empty() && std::filesystem::path(d).is_absolute()) return std::filesystem::path(d);
  std::string home = env("HOME");
  if (home.empty()) return core::Error("neither $XDG_CACHE_HOME nor $HOME are defined");
  return std::filesystem::path(home) / ".cache";
#endif
}

core::Result<std::string> runProgram(const std::string& program,
                                     const std::vector<std::string>& args) {
#ifdef _WIN32
  (void)program;
  (void)args;
  return core::Error("running programs is not supported here");
#else
  int fds[2];
  if (pipe(fds) != 0) return core::Error("pipe failed");
  posix_spawn_file_actions_t acts;
  posix_spawn_file_actions_init(&acts);
  posix_spawn_file_actions_adddup2(&acts, fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&acts, fds[0]);
  posix_spawn_file_actions_addopen(&acts, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  // The array borrows the strings' buffers, so program and args must stay unchanged until the
  // spawn returns.
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  int rc = posix_spawnp(&pid, program.c_str(), &acts, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&acts);
  // The parent must drop its write end, or read() would never report the end of the output.
  close(fds[1]);
  if (rc != 0) {
    close(fds[0]);
    return core::Error(program + ": cannot be started");
  }
  std::string out;
  char buf[4096];
  // The pipe is drained before waiting: a child blocked on a full pipe could not exit.
  for (;;) {
    ssize_t n = read(fds[0], buf, sizeof buf);
    if (n > 0) {
      out.append(buf, size_t(n));
    } else if (n == 0 || errno != EINTR) {
      break;
    }
  }
  close(fds[0]);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // Death by a signal counts as failure too, and the output read so far is dropped.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return core::Error(program + ": failed");
  return out;
#endif
}

void clearEnv(const char* name) {
#ifdef _WIN32
  // On Windows, setting an empty value removes the variable.
  _putenv_s(name, "");
#else
  unsetenv(name);
#endif
}

}  // namespace ui
