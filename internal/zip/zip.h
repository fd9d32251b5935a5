// A small ZIP archive reader and writer (stored and deflate members; deflate
// by libdeflate, on whole members in memory). Used by the .pm7 print-file
// family and by project files.
//
// The reader parses the central directory once and then reads members on
// demand; several threads may read members at once (only the file read is
// serialised, inflating runs in parallel). Member names are data, never paths.
// The writer controls every header byte and streams to a caller's sink.
#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "core/file.h"
#include "core/osfile.h"
#include "core/result.h"

namespace zip {

using core::Result;
using core::Status;

// Compression methods of a member.
enum class Method : uint16_t { Store = 0, Deflate = 8 };

// One member as the central directory describes it.
struct Entry {
  std::string Name;
  uint16_t Flags = 0;
  uint16_t Method = 0;          // raw method number
  uint32_t CRC = 0;             // CRC-32 of the uncompressed bytes
  uint64_t CompressedSize = 0;  // bytes stored in the archive
  uint64_t Size = 0;            // uncompressed bytes
  uint64_t HeaderOffset = 0;    // offset of the local header
};

// Reads members of one archive file. Read may be called from several threads
// at once; Close must not race with reads.
class Reader {
 public:
  // Opens the file and parses its central directory. Errors: the file cannot
  // be read, or it is not a well-formed archive (bounds are checked).
  static Result<std::unique_ptr<Reader>> Open(const std::filesystem::path& path);

  const std::vector<Entry>& Entries() const { return entries_; }
  // Member names in central-directory order.
  std::vector<std::string> Names() const;
  // Index of the member with this exact name, or -1.
  int64_t Find(std::string_view name) const;
  bool Has(std::string_view name) const { return Find(name) >= 0; }

  // Reads and inflates one member fully, checking its size and CRC. A member
  // whose uncompressed size exceeds maxSize, or more than its stored bytes
  // can inflate to, fails before anything is inflated; the output buffer is
  // the stated size and a stream that would go past it fails, so a
  // decompression bomb costs at most maxSize bytes.
  Result<std::string> Read(int64_t index, uint64_t maxSize = kDefaultMaxSize) const;
  Result<std::string> Read(std::string_view name, uint64_t maxSize = kDefaultMaxSize) const;

  // Closes the file; later reads fail.
  void Close();

  static constexpr uint64_t kDefaultMaxSize = uint64_t(1) << 30;

  Reader(const Reader&) = delete;
  Reader& operator=(const Reader&) = delete;
  ~Reader() = default;

 private:
  Reader() = default;
  Status readAt(uint64_t offset, void* dst, size_t n) const;
  Status parse();
  Status checkOverlap() const;
  Status notArchive() const;  // the error of a file without an end record

  std::filesystem::path path_;
  // Reads share the lock and go on at once (each names its offset); Close
  // takes it alone, so the file never closes under a read.
  mutable std::shared_mutex mu_;
  core::os::ReadAtFile file_;
  bool open_ = false;
  uint64_t fileSize_ = 0;
  std::vector<Entry> entries_;
  std::unordered_map<std::string, size_t> index_;
};

// Where a writer's bytes go.
using Sink = std::function<Status(std::string_view)>;

// A sink that appends to a temporary file that the caller commits.
Sink FileSink(core::AtomicFile& file);
// A sink that appends to a string.
Sink StringSink(std::string& out);

// A member ready to be stored: its bytes as they go into the archive.
struct Compressed {
  std::string Name;
  zip::Method Method = zip::Method::Deflate;
  std::string Data;   // stored bytes (deflated or as they are)
  uint32_t CRC = 0;   // CRC-32 of the uncompressed bytes
  uint64_t Size = 0;  // uncompressed length
};

// CRC-32 (IEEE) of the bytes.
uint32_t CRC32(std::string_view data);

// Deflate levels (libdeflate's: 0 stores in deflate blocks, 12 is the
// smallest and slowest). The default is the one layer members are written
// with, chosen by measuring full-plate prints (the deflate and inflate rows
// of stages_bench): 6 deflates them 1.7 to 2.2 times as fast as zlib did
// at its level 6, with files from 5 % smaller to 5 % larger; 5 and below
// save a few seconds of CPU at most but make files up to 29 % larger, 7
// costs half as much again for at most 5 %, and every layer travels to the
// printer on a USB stick or over the network.
inline constexpr int kMaxLevel = 12;
inline constexpr int kDefaultLevel = 6;

// Prepares a member; deflate is a raw stream at the given level. The bytes
// depend only on the data and the level (and libdeflate's version).
Result<Compressed> Compress(std::string name, std::string_view data,
                            Method method = Method::Deflate, int level = kDefaultLevel);

// The bytes of a prepared member, inflated and checked against its size
// and CRC as the reader checks a stored one.
Result<std::string> Decompress(const Compressed& member);

// The most members the writer puts in one archive: 0xFFFF marks a zip64
// record in the classic end record, so it is never written.
inline constexpr size_t kMaxMembers = 0xFFFE;

// Header fields the writer puts in every member.
struct WriterOptions {
  uint16_t VersionNeeded = 20;
  uint16_t VersionMadeBy = 0;
  uint16_t ModTime = 0;       // MS-DOS time
  uint16_t ModDate = 0x0020;  // MS-DOS date (1980-01-00)
  size_t BufferBytes = 4096;  // output is passed to the sink in chunks of this size
};

// Writes an archive member by member: each member's CRC and sizes are known
// before it is written, so local headers carry them and no data descriptor
// follows. Archives beyond the classic limits (65535 members, 4 GiB offsets
// or sizes) are refused with an error rather than written corrupt.
class Writer {
 public:
  explicit Writer(Sink sink, WriterOptions options = {});

  // Compresses and adds a member on the calling thread.
  Status Add(std::string name, std::string_view data, Method method = Method::Deflate);
  // Adds a member prepared by Compress.
  Status Add(const Compressed& member) { return AddAs(member.Name, member); }
  // Adds a member prepared by Compress under another name (the same bytes
  // stored for several members).
  Status AddAs(std::string_view name, const Compressed& member);
  // Writes the central directory and flushes the buffer.
  Status Finish();

  // Bytes produced so far (including buffered ones).
  uint64_t Offset() const { return offset_; }

 private:
  struct Record {
    std::string Name;
    uint16_t Method;
    uint32_t CRC;
    uint32_t CompressedSize, Size, Offset;
  };
  Status put(std::string_view bytes);
  Status flush();

  Sink sink_;
  WriterOptions opt_;
  std::string buf_;
  uint64_t offset_ = 0;
  std::vector<Record> records_;
  bool finished_ = false;
  std::optional<core::Error> failed_;
};

}  // namespace zip
