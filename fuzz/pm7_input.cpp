/*
 * Writes the archive bytes to a temporary file, exercises it if it opens, and removes it whether
 * or not writing or opening worked.
 */
#include "pm7_input.h"

#include <filesystem>
#include <random>
#include <string>
#include <system_error>

#include "core/file.h"
#include "exercise.h"
#include "format/pm7/pm7.h"

namespace fuzz {

namespace {

// Chosen once per process, so later inputs overwrite the same file; the random number keeps
// parallel processes apart.
const std::filesystem::path& inputPath() {
  static const std::filesystem::path p =
      std::filesystem::temp_directory_path() /
      ("quillomer_pm7_fuzz_" + std::to_string(std::random_device{}()) + ".pm7");
  return p;
}

}  // namespace

void OpenPM7(std::string_view archive) {
  const auto& path = inputPath();
  if (core::WriteFileDirect(path, archive).ok()) {
    auto f = pm7::Open(path);
    if (f.ok()) Exercise(*f);
  }
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

}  // namespace fuzz
