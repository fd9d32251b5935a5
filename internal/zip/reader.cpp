#include <algorithm>
#include <cstring>

#include "core/bytes.h"
#include "core/text.h"
#include "zip/deflate.h"
#include "zip/zip.h"

namespace zip {

namespace {

constexpr uint32_t kLocalSig = 0x04034b50;
constexpr uint32_t kCentralSig = 0x02014b50;
constexpr uint32_t kEndSig = 0x06054b50;
constexpr size_t kEndSize = 22;
constexpr size_t kCentralSize = 46;
constexpr size_t kLocalSize = 30;
constexpr size_t kMaxComment = 0xFFFF;

core::Error bad(std::string_view what) { return core::Error("zip: " + std::string(what)); }

core::Error memberError(const Entry& e, std::string_view what) {
  return core::Error("zip: " + e.Name + ": " + std::string(what));
}

}  // namespace

Result<std::unique_ptr<Reader>> Reader::Open(const std::filesystem::path& path) {
  std::unique_ptr<Reader> r(new Reader());
  r->path_ = path;
  std::error_code ec;
  auto size = std::filesystem::file_size(path, ec);
  if (ec) {
    return core::Error("zip: open " + path.string() + ": " + ec.message(),
                       ec == std::errc::no_such_file_or_directory ? core::ErrorKind::NotFound
                                                                  : core::ErrorKind::Generic);
  }
  r->fileSize_ = size;
  if (!r->file_.Open(path)) return core::Error("zip: open " + path.string() + ": cannot read");
  r->open_ = true;
  CORE_TRY(r->parse());
  return r;
}

Status Reader::readAt(uint64_t offset, void* dst, size_t n) const {
  if (offset > fileSize_ || n > fileSize_ - offset) return bad("read beyond end of file");
  std::shared_lock<std::shared_mutex> lock(mu_);
  if (!open_) return bad("archive is closed");
  if (!file_.ReadAt(offset, dst, n)) return bad("read failed");
  return core::Ok();
}

// The end record (22 bytes, then a comment of up to 64 KiB):
//   sig u32 | disk u16 | cd disk u16 | entries here u16 | entries u16 |
//   cd size u32 | cd offset u32 | comment length u16
// A central entry (46 bytes, then name, extra, comment):
//   sig u32 | made by u16 | needed u16 | flags u16 | method u16 | time u16 |
//   date u16 | crc u32 | csize u32 | usize u32 | name len u16 | extra len u16 |
//   comment len u16 | disk u16 | internal attr u16 | external attr u32 |
//   local header offset u32
Status Reader::parse() {
  if (fileSize_ == 0) return bad("the file is empty");
  if (fileSize_ < kEndSize) return notArchive();
  size_t tail = static_cast<size_t>(std::min<uint64_t>(fileSize_, kEndSize + kMaxComment));
  std::string buf(tail, '\0');
  CORE_TRY(readAt(fileSize_ - tail, buf.data(), tail));

  // The last end record whose comment fits inside the file.
  int64_t at = -1;
  for (int64_t i = static_cast<int64_t>(tail - kEndSize); i >= 0; --i) {
    core::ByteReader br(buf.data() + i, tail - static_cast<size_t>(i));
    uint32_t sig;
    uint16_t commentLen;
    if (!br.U32(sig) || sig != kEndSig || !br.Skip(16) || !br.U16(commentLen)) continue;
    if (commentLen <= br.Remaining()) {
      at = i;
      break;
    }
  }
  if (at < 0) return notArchive();
  core::ByteReader end(buf.data() + at, kEndSize);
  uint32_t sig, cdSize, cdOffset;
  uint16_t disk, cdDisk, hereCount, count;
  end.U32(sig);
  end.U16(disk);
  end.U16(cdDisk);
  end.U16(hereCount);
  end.U16(count);
  end.U32(cdSize);
  end.U32(cdOffset);
  if (count == 0xFFFF || cdSize == 0xFFFFFFFF || cdOffset == 0xFFFFFFFF) {
    return bad("zip64 archives are not supported");
  }
  if (disk != 0 || cdDisk != 0 || hereCount != count)
    return bad("multi-disk archives are not supported");
  uint64_t endOffset = fileSize_ - tail + static_cast<uint64_t>(at);
  if (uint64_t(cdOffset) + cdSize > endOffset) return bad("central directory out of bounds");
  if (uint64_t(count) * kCentralSize > cdSize) return bad("central directory too small");

  std::string cd(cdSize, '\0');
  CORE_TRY(readAt(cdOffset, cd.data(), cd.size()));
  core::ByteReader br(cd);
  entries_.reserve(count);
  // The directory is read to its end: its size (32 bits) tells where that
  // is, while the 16-bit member count wraps in archives of more than 65535
  // members written without zip64 records. The count must then agree
  // modulo 65536.
  for (uint32_t i = 0; br.Remaining() > 0; ++i) {
    Entry e;
    uint16_t madeBy, needed, time, date, nameLen, extraLen, commentLen, diskStart, internal;
    uint32_t csize, usize, external, offset;
    std::string_view name;
    bool ok = br.U32(sig) && sig == kCentralSig && br.U16(madeBy) && br.U16(needed) &&
              br.U16(e.Flags) && br.U16(e.Method) && br.U16(time) && br.U16(date) &&
              br.U32(e.CRC) && br.U32(csize) && br.U32(usize) && br.U16(nameLen) &&
              br.U16(extraLen) && br.U16(commentLen) && br.U16(diskStart) && br.U16(internal) &&
              br.U32(external) && br.U32(offset) && br.View(nameLen, name) && br.Skip(extraLen) &&
              br.Skip(commentLen);
    if (!ok) return bad(core::Sprintf("bad central directory entry %u", i));
    if (csize == 0xFFFFFFFF || usize == 0xFFFFFFFF || offset == 0xFFFFFFFF) {
      return bad("zip64 archives are not supported");
    }
    e.Name = std::string(name);
    e.CompressedSize = csize;
    e.Size = usize;
    e.HeaderOffset = offset;
    if (e.HeaderOffset + kLocalSize + e.CompressedSize > cdOffset) {
      return bad("member " + core::Quote(e.Name) + " out of bounds");
    }
    if (!index_.emplace(e.Name, entries_.size()).second) {
      return bad("duplicate member " + core::Quote(e.Name));
    }
    entries_.push_back(std::move(e));
  }
  if ((entries_.size() & 0xFFFF) != count) {
    return bad(core::Sprintf("the central directory holds %zu members, its end record counts %u",
                             entries_.size(), unsigned(count)));
  }
  return checkOverlap();
}

// Without an end record: a file that starts as an archive does, its first
// member's header, was cut short (a download or a copy that stopped);
// anything else is no archive at all.
Status Reader::notArchive() const {
  char head[4] = {};
  const size_t n = static_cast<size_t>(std::min<uint64_t>(fileSize_, sizeof head));
  if (n == sizeof head && readAt(0, head, n).ok()) {
    core::ByteReader br(head, n);
    uint32_t sig = 0;
    if (br.U32(sig) && sig == kLocalSig) {
      return bad("the file is truncated: the archive's directory at its end is missing");
    }
  }
  return bad("not a zip file");
}

// Members whose bytes overlap are refused: each stored byte then belongs to
// one member, so what all members inflate to is bounded by the file's size.
Status Reader::checkOverlap() const {
  std::vector<const Entry*> byOffset;
  byOffset.reserve(entries_.size());
  for (const Entry& e : entries_) byOffset.push_back(&e);
  std::sort(byOffset.begin(), byOffset.end(),
            [](const Entry* a, const Entry* b) { return a->HeaderOffset < b->HeaderOffset; });
  for (size_t i = 1; i < byOffset.size(); ++i) {
    const Entry& prev = *byOffset[i - 1];
    const Entry& cur = *byOffset[i];
    if (cur.HeaderOffset < prev.HeaderOffset + kLocalSize + prev.CompressedSize) {
      return bad("members " + core::Quote(prev.Name) + " and " + core::Quote(cur.Name) +
                 " overlap");
    }
  }
  return core::Ok();
}

std::vector<std::string> Reader::Names() const {
  std::vector<std::string> out;
  out.reserve(entries_.size());
  for (const auto& e : entries_) out.push_back(e.Name);
  return out;
}

int64_t Reader::Find(std::string_view name) const {
  auto it = index_.find(std::string(name));
  return it == index_.end() ? -1 : static_cast<int64_t>(it->second);
}

void Reader::Close() {
  std::unique_lock<std::shared_mutex> lock(mu_);
  if (open_) file_.Close();
  open_ = false;
}

Result<std::string> Reader::Read(std::string_view name, uint64_t maxSize) const {
  int64_t i = Find(name);
  if (i < 0) return core::Error("zip: no member " + core::Quote(name), core::ErrorKind::NotFound);
  return Read(i, maxSize);
}

// A local header (30 bytes, then name and extra):
//   sig u32 | needed u16 | flags u16 | method u16 | time u16 | date u16 |
//   crc u32 | csize u32 | usize u32 | name len u16 | extra len u16
Result<std::string> Reader::Read(int64_t index, uint64_t maxSize) const {
  if (index < 0 || index >= static_cast<int64_t>(entries_.size())) {
    return bad(core::Sprintf("member index %lld out of range", static_cast<long long>(index)));
  }
  const Entry& e = entries_[static_cast<size_t>(index)];
  if (e.Flags & 1) return memberError(e, "encrypted members are not supported");
  if (e.Method != 0 && e.Method != 8) {
    return memberError(e, core::Sprintf("unsupported compression method %u", e.Method));
  }
  if (e.Size > maxSize) {
    return memberError(e, core::Sprintf("member of %llu bytes exceeds the limit of %llu",
                                        static_cast<unsigned long long>(e.Size),
                                        static_cast<unsigned long long>(maxSize)));
  }
  uint8_t local[kLocalSize];
  CORE_TRY(readAt(e.HeaderOffset, local, sizeof local));
  core::ByteReader lr(local, sizeof local);
  uint32_t sig;
  uint16_t nameLen, extraLen;
  if (!lr.U32(sig) || sig != kLocalSig || !lr.Skip(22) || !lr.U16(nameLen) || !lr.U16(extraLen)) {
    return memberError(e, "bad local header");
  }
  uint64_t dataAt = e.HeaderOffset + kLocalSize + nameLen + extraLen;
  std::string data(static_cast<size_t>(std::min<uint64_t>(e.CompressedSize, fileSize_)), '\0');
  if (auto s = readAt(dataAt, data.data(), data.size()); !s.ok()) {
    return memberError(e, "member data out of bounds");
  }
  auto out = unpack(e.Method, std::move(data), e.Size, e.CRC);
  if (!out.ok()) return memberError(e, out.error().Message());
  return out;
}

}  // namespace zip
