// Starting the windowed interface from the command line.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

namespace cli {

struct WindowStart {
  std::string File;    // first file argument, opened once the window runs
  int64_t Layer = 0;   // layer to show first
  int64_t Island = 0;  // island to go to once analysed (1-based)
};

// Runs the window until it is closed; returns the exit status.
int RunWindow(const WindowStart& start, std::ostream& err);

}  // namespace cli
