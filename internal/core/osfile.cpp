/*
 * Each platform branch implements the same operations: a file is created exclusively and handed
 * back as a stdio stream together with its identity, an entry can be identified again by name, and
 * a stream can be pushed out to the disk. Ids from CreateNew and IdOf are built the same way
 * within a branch, so they can be compared directly. ReadAtFile keeps one handle that Open sets
 * and Close resets; ReadAt leaves it unchanged and advances only its own copies of offset, pointer
 * and remaining length.
 */
#include "core/osfile.h"

#include <cerrno>
#include <cstring>
#include <cwchar>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <share.h>
#include <sys/stat.h>
#define NOMINMAX
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace core::os {

namespace {

NewFile failed(int err) {
  NewFile out;
  out.Taken = err == EEXIST;
  out.Reason = std::strerror(err);
  return out;
}

}  // namespace

#ifdef _WIN32

namespace {

std::optional<FileId> idOfHandle(HANDLE h) {
  BY_HANDLE_FILE_INFORMATION info;
  if (!GetFileInformationByHandle(h, &info)) return std::nullopt;
  // Joins the two 32-bit halves: high 1 and low 2 give 0x100000002.
  return FileId{info.dwVolumeSerialNumber,
                (uint64_t(info.nFileIndexHigh) << 32) | uint64_t(info.nFileIndexLow)};
}

// NTFS and ReFS keep a file's index through a rename; FAT and exFAT derive
// it from the file's place in its folder, which a rename changes.
bool keepsIdOnRename(HANDLE h) {
  wchar_t fs[MAX_PATH + 1] = {};
  if (!GetVolumeInformationByHandleW(h, nullptr, 0, nullptr, nullptr, nullptr, fs, MAX_PATH + 1)) {
    return false;
  }
  return std::wcscmp(fs, L"NTFS") == 0 || std::wcscmp(fs, L"ReFS") == 0;
}

}  // namespace

NewFile CreateNew(const std::filesystem::path& path) {
  // _O_CREAT | _O_EXCL asks for CREATE_NEW, which fails on any existing
  // name, a reparse point (link) included, without following it.
  int fd = -1;
  const errno_t e =
      _wsopen_s(&fd, path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY | _O_NOINHERIT,
                _SH_DENYNO, _S_IREAD | _S_IWRITE);
  if (e != 0) return failed(e);
  // h still belongs to fd, so it is only queried here, never closed.
  const HANDLE h = reinterpret_cast<HANDLE>(_get_osfhandle(fd));
  NewFile out;
  if (keepsIdOnRename(h)) out.Id = idOfHandle(h);
  std::FILE* f = _fdopen(fd, "wb");
  if (f == nullptr) {
    // Saved first because the cleanup calls may overwrite errno; the file was made by this call,
    // so removing it leaves no empty leftover.
    const int err = errno;
    _close(fd);
    _wunlink(path.c_str());
    return failed(err);
  }
  out.Stream = f;
  return out;
}

std::optional<FileId> IdOf(const std::filesystem::path& path) {
  // Access 0 asks for attributes only, backup semantics lets a folder be opened, and the reparse
  // flag opens a link itself, not its target.
  HANDLE h = CreateFileW(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::nullopt;
  auto id = idOfHandle(h);
  CloseHandle(h);
  return id;
}

bool FlushToDisk(std::FILE* stream) {
  return std::fflush(stream) == 0 && _commit(_fileno(stream)) == 0;
}

bool ReadAtFile::Open(const std::filesystem::path& path) {
  Close();
  HANDLE h = CreateFileW(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return false;
  handle_ = reinterpret_cast<intptr_t>(h);
  return true;
}

bool ReadAtFile::ReadAt(uint64_t offset, void* dst, size_t n) const {
  if (handle_ == kNone) return false;
  HANDLE h = reinterpret_cast<HANDLE>(handle_);
  auto* at = static_cast<char*>(dst);
  while (n > 0) {
    // An offset given with the read leaves nothing shared between threads.
    OVERLAPPED ov{};
    ov.Offset = static_cast<DWORD>(offset);
    ov.OffsetHigh = static_cast<DWORD>(offset >> 32);
    // ReadFile takes a 32-bit count, so large reads go in pieces of at most 1 GiB: 2.5 GiB asks
    // for 1, 1 and 0.5 when each is filled.
    const DWORD want = static_cast<DWORD>(n < 0x40000000u ? n : 0x40000000u);
    DWORD got = 0;
    if (!ReadFile(h, at, want, &got, &ov) || got == 0) return false;
    at += got;
    offset += got;
    n -= got;
  }
  return true;
}

void ReadAtFile::Close() {
  if (handle_ == kNone) return;
  CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = kNone;
}

#else

NewFile CreateNew(const std::filesystem::path& path) {
  // O_EXCL fails on any existing name, a dangling link included; O_NOFOLLOW
  // says the same for the last element of the path.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return failed(errno);
  struct stat st {};
  std::FILE* f = ::fstat(fd, &st) == 0 ? ::fdopen(fd, "wb") : nullptr;
  if (f == nullptr) {
    const int err = errno;
    ::close(fd);
    ::unlink(path.c_str());
    return failed(err);
  }
  NewFile out;
  out.Stream = f;
  out.Id = {uint64_t(st.st_dev), uint64_t(st.st_ino)};
  return out;
}

std::optional<FileId> IdOf(const std::filesystem::path& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return std::nullopt;
  return FileId{uint64_t(st.st_dev), uint64_t(st.st_ino)};
}

bool FlushToDisk(std::FILE* stream) {
  // fflush comes first: fsync covers only what the stream has already handed to the system.
  return std::fflush(stream) == 0 && ::fsync(::fileno(stream)) == 0;
}

bool ReadAtFile::Open(const std::filesystem::path& path) {
  Close();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  handle_ = fd;
  return true;
}

bool ReadAtFile::ReadAt(uint64_t offset, void* dst, size_t n) const {
  if (handle_ == kNone) return false;
  const int fd = static_cast<int>(handle_);
  auto* at = static_cast<char*>(dst);
  while (n > 0) {
    const ssize_t got = ::pread(fd, at, n, static_cast<off_t>(offset));
    // A signal before any byte arrived changes nothing, so the same read is repeated.
    if (got < 0 && errno == EINTR) continue;
    // Zero means the file ended early; bytes from earlier rounds stay in dst even though the call
    // fails.
    if (got <= 0) return false;
    at += got;
    offset += static_cast<uint64_t>(got);
    n -= static_cast<size_t>(got);
  }
  return true;
}

void ReadAtFile::Close() {
  if (handle_ == kNone) return;
  ::close(static_cast<int>(handle_));
  // Makes a repeated Close, such as the destructor's, do nothing; the system may have reused the
  // number for another file.
  handle_ = kNone;
}

#endif

}  // namespace core::os
