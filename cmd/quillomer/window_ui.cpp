/*
 * Passes the command line's start values to the windowed interface and returns its exit status;
 * the error stream stays unused.
 */
#include <limits>

#include "cli.h"
#include "ui/rooms.h"
#include "ui/shell/window.h"
#include "window.h"

namespace cli {

namespace {
// Saturates instead of wrapping: with a 32-bit int, 3000000000 becomes 2147483647.
int toInt(int64_t v) {
  if (v > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (v < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(v);
}
}  // namespace

int RunWindow(const WindowStart& start, std::ostream&) {
  ui::WindowOptions opt;
  opt.File = start.File;
  opt.Layer = toInt(start.Layer);
  opt.Island = toInt(start.Island);
  opt.Version = kVersion;
  opt.MakeApp = ui::NewApp;
  return ui::RunWindow(opt);
}

}  // namespace cli
