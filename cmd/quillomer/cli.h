// The program's entry logic: parses the command line and runs one batch job
// (-report, -orient, -slice), prints the version, or starts the window.
// Kept apart from main() so tests can run it with their own streams.
#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace cli {

inline constexpr const char* kVersion = "v0.9.4";

// Runs the program with the arguments after its name; returns the exit status.
int Main(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The usage lines printed before the flag list.
std::string UsageText();

}  // namespace cli
