#include <iostream>
#include <new>
#include <string>
#include <system_error>
#include <vector>

#include "cli.h"
#include "core/tempfiles.h"

int main(int argc, char** argv) {
  // A stopped run leaves no temporary file behind, and a write past the
  // file-size limit is reported as an error instead of killing the process.
  core::RemoveTempsOnSignal();
  std::vector<std::string> args(argv + 1, argv + argc);
  try {
    return cli::Main(args, std::cout, std::cerr);
  } catch (const std::bad_alloc&) {
    // Unwinding has removed the temporaries of unfinished outputs.
    std::cerr << "Quillomer: out of memory\n";
    return 1;
  } catch (const std::system_error& e) {
    // Threads could not be started (the system is out of resources).
    std::cerr << "Quillomer: " << e.what() << "\n";
    return 1;
  }
}
