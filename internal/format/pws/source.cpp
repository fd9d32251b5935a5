/*
 * Implements exact-length reads from a file or from memory. Both kinds of source check the range
 * first and report a read past the end through ShortRead. File reads share one stream, so the seek
 * and the read happen together under the mutex.
 */
#include "format/pws/source.h"

#include <cerrno>
#include <cstring>

#include "core/text.h"

namespace pws {

core::Error ShortRead(uint64_t offset, uint64_t n, uint64_t size) {
  return core::Error(core::Sprintf("unexpected end of file reading %llu bytes at %llu (size %llu)",
                                   static_cast<unsigned long long>(n),
                                   static_cast<unsigned long long>(offset),
                                   static_cast<unsigned long long>(size)));
}

namespace {
bool fits(uint64_t offset, uint64_t n, uint64_t size) {
  // Subtracting avoids the wrap that offset + n could suffer; the first test has to come first, or
  // size - offset would itself wrap.
  return offset <= size && n <= size - offset;
}
}  // namespace

core::Result<std::unique_ptr<FileSource>> FileSource::Open(const std::filesystem::path& path) {
  auto src = std::make_unique<FileSource>();
  // Cleared so that an old errno value is not reported as the reason for this failure.
  errno = 0;
  src->in_.open(path, std::ios::binary);
  if (!src->in_.is_open()) {
    int e = errno;
    std::string reason = e != 0 ? std::strerror(e) : "cannot open file";
    return core::Error("open " + path.string() + ": " + reason,
                       e == ENOENT ? core::ErrorKind::NotFound : core::ErrorKind::Generic);
  }
  src->in_.seekg(0, std::ios::end);
  std::streamoff end = src->in_.tellg();
  if (!src->in_ || end < 0) return core::Error("size of " + path.string() + ": cannot seek");
  src->size_ = static_cast<uint64_t>(end);
  return src;
}

core::Result<std::string> FileSource::ReadAt(uint64_t offset, uint64_t n) const {
  if (!fits(offset, n, size_)) return ShortRead(offset, n, size_);
  std::string out(static_cast<size_t>(n), '\0');
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return core::Error("file is closed");
  // A stream left in a failed or end-of-file state would refuse the next read.
  in_.clear();
  in_.seekg(static_cast<std::streamoff>(offset), std::ios::beg);
  in_.read(out.data(), static_cast<std::streamsize>(n));
  // The size was taken at opening, so a file that has shrunk since is caught here.
  if (static_cast<uint64_t>(in_.gcount()) != n) {
    in_.clear();
    return ShortRead(offset, n, size_);
  }
  return out;
}

// Waits for a read in progress; repeated calls do nothing and succeed.
core::Status FileSource::Close() {
  std::lock_guard<std::mutex> lock(mu_);
  if (closed_) return core::Ok();
  closed_ = true;
  in_.close();
  return core::Ok();
}

core::Result<std::string> MemorySource::ReadAt(uint64_t offset, uint64_t n) const {
  // Without this check substr would throw past the end or quietly return fewer bytes.
  if (!fits(offset, n, data_.size())) return ShortRead(offset, n, data_.size());
  return data_.substr(static_cast<size_t>(offset), static_cast<size_t>(n));
}

}  // namespace pws
