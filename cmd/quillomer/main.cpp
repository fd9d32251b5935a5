#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "core/tempfiles.h"

int main(int argc, char** argv) {
  // A stopped run leaves no temporary file behind, and a write past the
  // file-size limit is reported as an error instead of killing the process.
  core::RemoveTempsOnSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  return cli::Main(args, std::cout, std::cerr);
}
