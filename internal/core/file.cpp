#include "core/file.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <system_error>

#include "core/parallel.h"
#include "core/tempfiles.h"
#include "core/text.h"

namespace core {

namespace {

Error errnoError(std::string_view what, const std::filesystem::path& path) {
  int e = errno;
  return Error(std::string(what) + " " + path.string() + ": " + std::strerror(e),
               e == ENOENT ? ErrorKind::NotFound : ErrorKind::Generic);
}

Error cannotWrite(const std::filesystem::path& target, std::string_view reason) {
  return Error("cannot write " + target.string() + ": " + std::string(reason));
}

Error cannotWriteErrno(const std::filesystem::path& target) {
  return cannotWrite(target, std::strerror(errno));
}

// Ten letters and digits from a generator seeded once from the system's
// random source: names no other writer, and no one guessing, is likely to
// hold.
std::string randomName() {
  static constexpr char kAlphabet[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  static std::mutex mu;
  static std::mt19937_64 gen{std::random_device{}()};
  std::lock_guard<std::mutex> lock(mu);
  std::string out(10, ' ');
  for (char& c : out) c = kAlphabet[gen() % (sizeof kAlphabet - 1)];
  return out;
}

// A new temporary in folder, made exclusively under a fresh random name;
// a name that is taken is passed over for the next.
os::NewFile createTemp(const std::filesystem::path& folder, std::string_view suffix,
                       std::filesystem::path& temp) {
  constexpr int kTries = 64;
  os::NewFile made;
  for (int i = 0; i < kTries; ++i) {
    temp = folder / (std::string(kTempPrefix) + randomName() + std::string(suffix));
    made = os::CreateNew(temp);
    if (!made.Taken) return made;
  }
  made.Reason = "no free name for a temporary file in its folder";
  return made;
}

std::filesystem::path folderOf(const std::filesystem::path& target) {
  std::filesystem::path dir = target.parent_path();
  return dir.empty() ? std::filesystem::path(".") : dir;
}

}  // namespace

AtomicFile::~AtomicFile() { Abandon(); }

Status AtomicFile::Open(const std::filesystem::path& target, std::string_view suffix) {
  Abandon();
  target_ = target;
  size_ = 0;
  // Only a regular file (or a link to one) is ever replaced: renaming over
  // a device or a pipe (/dev/stdout) would put a file in its place.
  std::error_code ec;
  const auto st = std::filesystem::status(target, ec);
  if (std::filesystem::is_directory(st)) return cannotWrite(target, "it is a folder");
  if (std::filesystem::exists(st) && !std::filesystem::is_regular_file(st)) {
    return cannotWrite(target, "it is not a regular file");
  }
  os::NewFile made = createTemp(folderOf(target), suffix, temp_);
  if (made.Stream == nullptr) {
    temp_.clear();
    return cannotWrite(target, made.Reason);
  }
  f_ = made.Stream;
  id_ = made.Id;
  slot_ = RegisterTemp(temp_.string());
  // Large writes (a print file is tens of megabytes, handed over in small
  // pieces) go to the system in blocks of a megabyte, not of a page.
  constexpr size_t kBuffer = size_t{1} << 20;
  buffer_ = std::make_unique<char[]>(kBuffer);
  std::setvbuf(f_, buffer_.get(), _IOFBF, kBuffer);
  return Ok();
}

Status AtomicFile::Write(const void* data, size_t n) {
  if (f_ == nullptr) return cannotWrite(target_, "the file is not open");
  if (n > 0 && std::fwrite(data, 1, n, f_) != n) return cannotWriteErrno(target_);
  size_ += n;
  return Ok();
}

Status AtomicFile::Commit() {
  if (f_ == nullptr) return cannotWrite(target_, "the file is not open");
  int err = 0;
  if (!os::FlushToDisk(f_)) err = errno;
  if (std::fclose(f_) != 0 && err == 0) err = errno;
  f_ = nullptr;
  if (err != 0) {
    Error e = cannotWrite(target_, std::strerror(err));
    Abandon();
    return e;
  }
  std::error_code ec;
  std::filesystem::rename(temp_, target_, ec);
  if (ec) {
    Error e = cannotWrite(target_, ec.message());
    Abandon();
    return e;
  }
  temp_.clear();
  UnregisterTemp(slot_);
  slot_ = -1;
  // Another writer of the same target may have renamed its file over this
  // one in the meantime: then the bytes in place are not these (told by
  // the file's identity, where the file system keeps one through a rename).
  if (id_ && os::IdOf(target_) != id_) {
    return cannotWrite(target_,
                       "another program replaced the file at the same moment, so it does not "
                       "hold what this run wrote");
  }
  return Ok();
}

void AtomicFile::Abandon() {
  if (f_ != nullptr) {
    std::fclose(f_);
    f_ = nullptr;
  }
  if (!temp_.empty()) {
    std::error_code ec;
    std::filesystem::remove(temp_, ec);
    temp_.clear();
  }
  UnregisterTemp(slot_);
  slot_ = -1;
}

Status WriteFileAtomic(const std::filesystem::path& target, std::string_view content,
                       std::string_view suffix) {
  AtomicFile f;
  CORE_TRY(f.Open(target, suffix));
  CORE_TRY(f.Write(content));
  return f.Commit();
}

Status WriteFileDirect(const std::filesystem::path& target, std::string_view content) {
  std::FILE* f = std::fopen(target.string().c_str(), "wb");
  if (f == nullptr) return errnoError("create", target);
  bool ok = content.empty() || std::fwrite(content.data(), 1, content.size(), f) == content.size();
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) return errnoError("write", target);
  return Ok();
}

Status CheckWritable(const std::filesystem::path& target) {
  // A name longer than the system takes is told by looking it up; a
  // missing file is what most outputs are.
  std::error_code ec;
  (void)std::filesystem::symlink_status(target, ec);
  if (ec && ec != std::errc::no_such_file_or_directory) return cannotWrite(target, ec.message());
  std::filesystem::path temp;
  os::NewFile probe = createTemp(folderOf(target), ".tmp", temp);
  if (probe.Stream == nullptr) return cannotWrite(target, probe.Reason);
  std::fclose(probe.Stream);
  std::filesystem::remove(temp, ec);
  return Ok();
}

Status CheckReadableFile(const std::filesystem::path& path) {
  std::error_code ec;
  auto st = std::filesystem::status(path, ec);
  if (st.type() == std::filesystem::file_type::not_found) {
    return Error("open " + path.string() + ": " + std::strerror(ENOENT), ErrorKind::NotFound);
  }
  if (ec) return Error("open " + path.string() + ": " + ec.message());
  if (st.type() == std::filesystem::file_type::directory) {
    return Error("open " + path.string() + ": is a folder, not a file");
  }
  if (st.type() != std::filesystem::file_type::regular) {
    return Error("open " + path.string() + ": not a regular file");
  }
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return errnoError("open", path);
  std::fclose(f);
  return Ok();
}

Result<std::string> ReadFile(const std::filesystem::path& path) {
  CORE_TRY(CheckReadableFile(path));
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return errnoError("open", path);
  // Read into one buffer of the file's size (growing a string by appending
  // copies it over and over); a file that changes size meanwhile is still
  // read to its end.
  std::error_code ec;
  uintmax_t expected = std::filesystem::file_size(path, ec);
  std::string out(ec ? 0 : static_cast<size_t>(expected), '\0');
  const size_t have = out.empty() ? 0 : std::fread(out.data(), 1, out.size(), f);
  const bool whole = have == out.size();  // else the end or an error came first
  out.resize(have);
  char buf[1 << 16];
  size_t n;
  while (whole && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
  bool err = std::ferror(f) != 0;
  std::fclose(f);
  if (err) return errnoError("read", path);
  return out;
}

Result<std::string> ReadFileAtMost(const std::filesystem::path& path, uint64_t maxBytes) {
  CORE_TRY(CheckReadableFile(path));
  auto tooLarge = [&](uint64_t size) {
    return Error(path.string() + ": too large (" + FormatBytes(size) + "; at most " +
                 FormatBytes(maxBytes) + ")");
  };
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (!ec && size > maxBytes) return tooLarge(size);
  std::FILE* f = std::fopen(path.string().c_str(), "rb");
  if (f == nullptr) return errnoError("open", path);
  // One byte past the limit tells a file that grew since it was measured.
  std::string out(static_cast<size_t>(maxBytes) + 1, '\0');
  const size_t have = std::fread(out.data(), 1, out.size(), f);
  const bool err = std::ferror(f) != 0;
  std::fclose(f);
  if (err) return errnoError("read", path);
  if (have > maxBytes) return tooLarge(have);
  out.resize(have);
  return out;
}

namespace {

// Reads [offset, offset + n) of the file into dst with a stream of its own;
// true when all n bytes came.
bool readPiece(const std::filesystem::path& path, uint64_t offset, char* dst, size_t n) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(dst, static_cast<std::streamsize>(n));
  return static_cast<size_t>(in.gcount()) == n;
}

}  // namespace

Result<FileBytes> ReadFileBytes(const std::filesystem::path& path) {
  CORE_TRY(CheckReadableFile(path));
  std::error_code ec;
  const uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec) return Error("open " + path.string() + ": " + ec.message());
  constexpr size_t kPiece = size_t{4} << 20;
  FileBytes out;
  out.Size = static_cast<size_t>(size);
  out.Data.reset(new char[std::max<size_t>(out.Size, 1)]);  // not cleared: every byte is read
  std::vector<uint8_t> whole(static_cast<size_t>(ChunkCount(out.Size, kPiece)), 0);
  ParallelForChunks(out.Size, kPiece, 0, [&](size_t i, size_t from, size_t to) {
    whole[i] = readPiece(path, from, out.Data.get() + from, to - from);
  });
  if (std::all_of(whole.begin(), whole.end(), [](uint8_t w) { return w != 0; })) {
    // A file that grew meanwhile is read whole by one stream instead.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (in && static_cast<uintmax_t>(in.tellg()) == size) return out;
  }
  auto text = ReadFile(path);  // it changed while it was read, or a read failed
  if (!text.ok()) return text.error();
  out.Size = text->size();
  out.Data.reset(new char[std::max<size_t>(out.Size, 1)]);
  std::copy(text->begin(), text->end(), out.Data.get());
  return out;
}

}  // namespace core
