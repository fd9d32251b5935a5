// Temporary files that must not outlive the process: every AtomicFile
// registers its temporary here while it is open, and a stopping signal
// (SIGINT, SIGTERM, SIGHUP) removes the registered files before the process
// ends the way the signal asks. A write past the file-size limit fails with
// an error (EFBIG) instead of killing the process, so it is reported and
// cleaned up like any other write error.
#pragma once

#include <string>

namespace core {

// Installs the signal handlers; called once by the program's entry point.
void RemoveTempsOnSignal();

// Removes every registered temporary now (for a process that ends without
// running destructors).
void RemoveRegisteredTemps();

// Registers a temporary file; returns its slot, or -1 when the table is full
// or the path too long (the file is then only removed by its owner).
int RegisterTemp(const std::string& path);
// Forgets a registered file (after it was renamed or removed).
void UnregisterTemp(int slot);

}  // namespace core
