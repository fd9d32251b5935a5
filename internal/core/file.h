// Writing files safely: the bytes go to a new temporary file beside the
// target, with a short name of its own (kTempPrefix, ten random letters and
// digits, then ".tmp" or ".part"). It is made exclusively, so nothing that
// is already there (another writer's temporary, a planted link, a folder) is
// ever opened or followed. Only when every byte is written and on the disk
// does it replace the target by renaming, and a writer whose file another
// one replaced at the same moment fails: a write succeeds only when its own
// bytes are in place. On any failure the temporary is removed and an
// existing target stays untouched. Errors name the target, never the
// temporary.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/osfile.h"
#include "core/result.h"

namespace core {

// How every temporary's name starts (hidden where a leading dot hides).
inline constexpr std::string_view kTempPrefix = ".quillomer-";

class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();  // removes the temporary when Commit was not reached

  // Makes a new temporary beside target, its name ending in suffix.
  Status Open(const std::filesystem::path& target, std::string_view suffix = ".tmp");
  Status Write(const void* data, size_t n);
  Status Write(std::string_view s) { return Write(s.data(), s.size()); }
  // Bytes written so far.
  uint64_t Size() const { return size_; }
  // Writes the temporary to the disk, closes it and renames it over the
  // target; fails when another writer's file took its place at once.
  Status Commit();
  // Closes and removes the temporary, leaving the target as it was.
  void Abandon();

  const std::filesystem::path& TempPath() const { return temp_; }

 private:
  std::unique_ptr<char[]> buffer_;  // the stream's buffer, freed after it closes
  std::FILE* f_ = nullptr;
  std::filesystem::path target_, temp_;
  std::optional<os::FileId> id_;  // of the temporary, to tell it from another writer's file
  uint64_t size_ = 0;
  int slot_ = -1;  // entry in the table of temporaries a signal removes
};

// Writes the whole content through an AtomicFile.
Status WriteFileAtomic(const std::filesystem::path& target, std::string_view content,
                       std::string_view suffix = ".tmp");

// Writes the content straight to the target, without a temporary (test
// fixtures only: a failure leaves a partial file).
Status WriteFileDirect(const std::filesystem::path& target, std::string_view content);

// Checks, before any work, that a file can be written to target: its name
// is one the system takes and its folder takes a new file (a temporary is
// made there and removed). Errors: "cannot write <target>: <reason>".
Status CheckWritable(const std::filesystem::path& target);

// Checks that path names a regular file that can be opened for reading,
// without blocking on a pipe or a device. Errors: "open <path>: <reason>",
// with ErrorKind::NotFound for a missing file.
Status CheckReadableFile(const std::filesystem::path& path);

// Reads a whole regular file (a pipe, a device or a folder is refused before
// it is opened); a missing file gives ErrorKind::NotFound.
Result<std::string> ReadFile(const std::filesystem::path& path);

// ReadFile for files that are small by nature (settings, profiles): one
// larger than maxBytes is refused before it is read, and reading stops
// there should it grow meanwhile. Error: "<path>: too large (<size>;
// at most <maxBytes>)".
Result<std::string> ReadFileAtMost(const std::filesystem::path& path, uint64_t maxBytes);

// The limit for settings and profile files (settings.yaml, resin profiles,
// print profiles): real ones hold a few kilobytes.
inline constexpr uint64_t kMaxSettingsFileBytes = uint64_t(1) << 20;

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
