/*
 * Satisfies RunWindow without any window: ignores the start values, prints a hint and returns 1.
 */
#include "window.h"

namespace cli {

int RunWindow(const WindowStart&, std::ostream& err) {
  err << "Quillomer: this build has no window; use -report, -orient or -slice\n";
  return 1;
}

}  // namespace cli
