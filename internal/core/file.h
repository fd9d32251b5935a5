// Writing files safely: the bytes go to a temporary name beside the target
// (".tmp" or ".part"), which then replaces the target by renaming. On any
// failure the temporary is removed and an existing target stays untouched.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace core {

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary when Commit was not reached

  // Opens target + suffix for writing.
  Status Open(const std::filesystem::path& target, std::string_view suffix = ".tmp");
  Status Write(const void* data, size_t n);
  Status Write(std::string_view s) { return Write(s.data(), s.size()); }
  // Bytes written so far.
  uint64_t Size() const { return size_; }
  // Flushes, closes and renames the temporary over the target.
  Status Commit();
  // Closes and removes the temporary, leaving the target as it was.
  void Abandon();

  const std::filesystem::path& TempPath() const { return temp_; }

 private:
  std::unique_ptr<char[]> buffer_;  // the stream's buffer, freed after it closes
  std::FILE* f_ = nullptr;
  std::filesystem::path target_, temp_;
  uint64_t size_ = 0;
  int slot_ = -1;  // entry in the table of temporaries a signal removes
};

// Writes the whole content under target + suffix, then renames it in place.
Status WriteFileAtomic(const std::filesystem::path& target, std::string_view content,
                       std::string_view suffix = ".tmp");

// Writes the content straight to the target, without a temporary (test
// fixtures only: a failure leaves a partial file).
Status WriteFileDirect(const std::filesystem::path& target, std::string_view content);

// Checks that path names a regular file that can be opened for reading,
// without blocking on a pipe or a device. Errors: "open <path>: <reason>",
// with ErrorKind::NotFound for a missing file.
Status CheckReadableFile(const std::filesystem::path& path);

// Reads a whole regular file (a pipe, a device or a folder is refused before
// it is opened); a missing file gives ErrorKind::NotFound.
Result<std::string> ReadFile(const std::filesystem::path& path);

// A whole file's bytes.
struct FileBytes {
  std::unique_ptr<char[]> Data;
  size_t Size = 0;
  std::string_view View() const { return {Data.get(), Size}; }
};

// ReadFile for large files (models of tens or hundreds of megabytes): read
// in pieces on all cores into memory that is not cleared first.
Result<FileBytes> ReadFileBytes(const std::filesystem::path& path);

}  // namespace core
