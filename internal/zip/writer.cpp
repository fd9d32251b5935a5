/*
 * Builds a ZIP archive front to back and hands it to a sink in chunks. Compress turns raw bytes
 * into a prepared member; AddAs passes its local header, name and data through put, which buffers
 * them and calls flush when the buffer is full. AddAs also records what it wrote, and Finish turns
 * those records into the central directory and end record, so it must come last. A failure in
 * AddAs is kept and returned by later calls.
 */
#include <algorithm>

#include "core/bytes.h"
#include "core/text.h"
#include "zip/deflate.h"
#include "zip/zip.h"

namespace zip {

namespace {
constexpr uint64_t kMax32 = 0xFFFFFFFF;
// 0xFFFFFFFF marks zip64 records, so it is never written.
}  // namespace

// The sink captures the file by reference, so the file must outlive the writer that uses it. The
// same holds for the string in StringSink.
Sink FileSink(core::AtomicFile& file) {
  return [&file](std::string_view b) { return file.Write(b); };
}

Sink StringSink(std::string& out) {
  return [&out](std::string_view b) {
    out.append(b);
    return core::Ok();
  };
}

// CRC and Size come from the uncompressed bytes whatever the method, since unpacking is checked
// against them. The level has no effect on a stored member.
Result<Compressed> Compress(std::string name, std::string_view data, Method method, int level) {
  Compressed c;
  c.Name = std::move(name);
  c.Method = method;
  c.CRC = CRC32(data);
  c.Size = data.size();
  if (method == Method::Store) {
    c.Data = std::string(data);
    return c;
  }
  auto deflated = deflateBytes(data, level);
  if (!deflated.ok()) return deflated.error().Prefixed("zip: " + c.Name);
  c.Data = std::move(*deflated);
  return c;
}

Writer::Writer(Sink sink, WriterOptions options) : sink_(std::move(sink)), opt_(options) {
  buf_.reserve(opt_.BufferBytes);
}

// The buffer is emptied even when the sink fails, so those bytes are not offered again.
Status Writer::flush() {
  if (buf_.empty()) return core::Ok();
  Status s = sink_(buf_);
  buf_.clear();
  return s;
}

// offset_ moves on by the full length at once, so it also counts bytes still buffered. With
// 4096-byte chunks, a 31-byte header leaves room for 4065 bytes of data before the first flush.
Status Writer::put(std::string_view bytes) {
  offset_ += bytes.size();
  while (!bytes.empty()) {
    size_t n = std::min(bytes.size(), opt_.BufferBytes - buf_.size());
    buf_.append(bytes.substr(0, n));
    bytes.remove_prefix(n);
    if (buf_.size() >= opt_.BufferBytes) CORE_TRY(flush());
  }
  return core::Ok();
}

Status Writer::Add(std::string name, std::string_view data, Method method) {
  auto c = Compress(std::move(name), data, method);
  if (!c.ok()) return c.error();
  return Add(*c);
}

// Local header: sig | needed | flags | method | time | date | crc | csize |
// usize | name len | extra len (0), then the name and the data.
Status Writer::AddAs(std::string_view name, const Compressed& m) {
  if (failed_) return *failed_;
  if (finished_) return core::Error("zip: archive already finished");
  // Keeps the error for later calls: the sink may already have taken part of a member, and nothing
  // can follow that correctly.
  auto fail = [&](core::Error e) -> Status {
    failed_ = e;
    return e;
  };
  if (records_.size() >= kMaxMembers) return fail(core::Error("zip: too many members"));
  if (name.size() > 0xFFFF) return fail(core::Error("zip: member name too long"));
  if (offset_ >= kMax32 || m.Size >= kMax32 || m.Data.size() >= kMax32) {
    return fail(core::Error("zip: archive too large"));
  }
  Record r{std::string(name),
           static_cast<uint16_t>(m.Method),
           m.CRC,
           static_cast<uint32_t>(m.Data.size()),
           static_cast<uint32_t>(m.Size),
           static_cast<uint32_t>(offset_)};
  std::string h;
  h.reserve(30 + name.size());
  core::PutU32(h, 0x04034b50);
  core::PutU16(h, opt_.VersionNeeded);
  core::PutU16(h, 0);
  core::PutU16(h, r.Method);
  core::PutU16(h, opt_.ModTime);
  core::PutU16(h, opt_.ModDate);
  core::PutU32(h, r.CRC);
  core::PutU32(h, r.CompressedSize);
  core::PutU32(h, r.Size);
  core::PutU16(h, static_cast<uint16_t>(name.size()));
  core::PutU16(h, 0);
  h += name;
  Status s = put(h);
  if (s.ok()) s = put(m.Data);
  if (!s.ok()) return fail(s.error());
  // Recorded only once header and data went through, so the directory never lists a member that
  // put refused.
  records_.push_back(std::move(r));
  return core::Ok();
}

// Central entry: sig | made by | needed | flags | method | time | date | crc |
// csize | usize | name len | extra len | comment len | disk | internal attr |
// external attr | local header offset, then the name. End record: sig | disk |
// cd disk | entries here | entries | cd size | cd offset | comment len.
Status Writer::Finish() {
  if (failed_) return *failed_;
  if (finished_) return core::Error("zip: archive already finished");
  finished_ = true;
  // Taken before the first entry is put, when offset_ stands just past the last member's data.
  uint64_t cdOffset = offset_;
  std::string h;
  for (const Record& r : records_) {
    h.clear();
    core::PutU32(h, 0x02014b50);
    core::PutU16(h, opt_.VersionMadeBy);
    core::PutU16(h, opt_.VersionNeeded);
    core::PutU16(h, 0);
    core::PutU16(h, r.Method);
    core::PutU16(h, opt_.ModTime);
    core::PutU16(h, opt_.ModDate);
    core::PutU32(h, r.CRC);
    core::PutU32(h, r.CompressedSize);
    core::PutU32(h, r.Size);
    core::PutU16(h, static_cast<uint16_t>(r.Name.size()));
    core::PutU16(h, 0);
    core::PutU16(h, 0);
    core::PutU16(h, 0);
    core::PutU16(h, 0);
    core::PutU32(h, 0);
    core::PutU32(h, r.Offset);
    h += r.Name;
    CORE_TRY(put(h));
  }
  uint64_t cdSize = offset_ - cdOffset;
  if (cdOffset >= kMax32 || cdSize >= kMax32) return core::Error("zip: archive too large");
  h.clear();
  core::PutU32(h, 0x06054b50);
  core::PutU16(h, 0);
  core::PutU16(h, 0);
  core::PutU16(h, static_cast<uint16_t>(records_.size()));
  core::PutU16(h, static_cast<uint16_t>(records_.size()));
  core::PutU32(h, static_cast<uint32_t>(cdSize));
  core::PutU32(h, static_cast<uint32_t>(cdOffset));
  core::PutU16(h, 0);
  CORE_TRY(put(h));
  return flush();
}

}  // namespace zip
