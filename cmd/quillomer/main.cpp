#include <exception>
#include <iostream>
#include <string>
#include <vector>

#include "cli.h"
#include "core/failure.h"
#include "core/tempfiles.h"

int main(int argc, char** argv) {
  // A stopped run leaves no temporary file behind, and a write past the
  // file-size limit is reported as an error instead of killing the process.
  core::RemoveTempsOnSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return cli::Main(args, std::cout, std::cerr);
  } catch (...) {
    // Out of memory on any thread (parallel loops carry it back here), or
    // threads that could not be started. Unwinding has removed the
    // temporaries of unfinished outputs.
    std::cerr << "Quillomer: " << core::DescribeException(std::current_exception()) << "\n";
    return 1;
  }
}
