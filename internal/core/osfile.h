// The few operating-system calls that safe file writing needs beyond the
// standard library: making a new file exclusively without following a link,
// the identity of a file, and flushing a file to the disk; and reading a file
// at any offset from several threads at once. POSIX and Windows
// each have their branch in osfile.cpp; nothing else in the tree calls them
// directly.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

namespace core::os {

// Which file a name leads to: equal for two names of one file (hard links
// included), different for two files that exist at the same time.
struct FileId {
  uint64_t Device = 0;
  uint64_t Index = 0;
  bool operator==(const FileId&) const = default;
};

// A file made by CreateNew: its stream and identity, or why it was not made.
struct NewFile {
  std::FILE* Stream = nullptr;  // open for writing in binary mode; null on failure
  // None where the file system gives no identity that survives a rename
  // (FAT on Windows numbers a file by its place in the folder).
  std::optional<FileId> Id;
  bool Taken = false;  // the name already exists (as a file, a link, a folder, anything)
  std::string Reason;  // the system's words for a failure
};

// Makes path as a new, empty regular file for writing (permissions 0644
// less the process's mask). Fails, with Taken set, when anything already
// exists under the name: a symbolic link there is never followed, so the
// bytes cannot end up in a file the link points to. The file is not
// inherited by programs the process starts.
NewFile CreateNew(const std::filesystem::path& path);

// The identity of the entry path names itself (a symbolic link is not
// followed); none when nothing is there or it cannot be looked at.
std::optional<FileId> IdOf(const std::filesystem::path& path);

// Flushes the stream and has the system write its data to the disk; false
// (with errno set) when that fails.
bool FlushToDisk(std::FILE* stream);

// A file open for reading by offset. Reads carry their own offset, so any
// number of threads may read at once without a lock; Close must not run
// while a read is going on.
class ReadAtFile {
 public:
  ReadAtFile() = default;
  ~ReadAtFile() { Close(); }
  ReadAtFile(const ReadAtFile&) = delete;
  ReadAtFile& operator=(const ReadAtFile&) = delete;

  // Opens path for reading; false when it cannot be read.
  bool Open(const std::filesystem::path& path);
  // Reads exactly n bytes at offset into dst; false on a failure or when the
  // file ends first.
  bool ReadAt(uint64_t offset, void* dst, size_t n) const;
  void Close();
  bool IsOpen() const { return handle_ != kNone; }

 private:
  static constexpr intptr_t kNone = -1;
  intptr_t handle_ = kNone;  // a descriptor, or a HANDLE on Windows
};

}  // namespace core::os
