// Raw deflate and inflate of whole buffers, and CRC-32, with libdeflate.
// Members are always held whole in memory, so no stream interface is needed.
#include "zip/deflate.h"

#include <libdeflate.h>

#include <array>
#include <memory>

#include "core/text.h"
#include "zip/zip.h"

namespace zip {

namespace {

struct freeCompressor {
  void operator()(libdeflate_compressor* c) const { libdeflate_free_compressor(c); }
};

struct freeDecompressor {
  void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Each thread keeps one compressor per level it used and one decompressor:
// making one costs about as much as deflating a small member, and layers
// are deflated and inflated on the same pool threads all the time.
libdeflate_compressor* compressor(int level) {
  thread_local std::array<std::unique_ptr<libdeflate_compressor, freeCompressor>, kMaxLevel + 1>
      cache;
  auto& c = cache[static_cast<size_t>(level)];
  if (!c) c.reset(libdeflate_alloc_compressor(level));
  return c.get();
}

libdeflate_decompressor* decompressor() {
  thread_local std::unique_ptr<libdeflate_decompressor, freeDecompressor> d(
      libdeflate_alloc_decompressor());
  return d.get();
}

}  // namespace

core::Result<std::string> deflateBytes(std::string_view data, int level) {
  if (level < 0 || level > kMaxLevel) {
    return core::Error(core::Sprintf("deflate level %d is outside 0 to %d", level, kMaxLevel));
  }
  libdeflate_compressor* c = compressor(level);
  if (c == nullptr) return core::Error("no memory to deflate");
  std::string out(libdeflate_deflate_compress_bound(c, data.size()), '\0');
  size_t n = libdeflate_deflate_compress(c, data.data(), data.size(), out.data(), out.size());
  if (n == 0) return core::Error("deflate failed");
  // The output was sized for the worst case; members wait in memory until
  // they are written, so they keep only what they use.
  out.resize(n);
  out.shrink_to_fit();
  return out;
}

core::Result<std::string> inflateBytes(std::string_view in, uint64_t size) {
  // Deflate cannot expand more than about 1032:1, so a small stream that
  // claims a huge size never gets a huge buffer.
  if (size > uint64_t(in.size()) * 1040 + 64) {
    return core::Error("member states more than its bytes can inflate to");
  }
  libdeflate_decompressor* d = decompressor();
  if (d == nullptr) return core::Error("no memory to inflate");
  std::string out(static_cast<size_t>(size), '\0');
  switch (libdeflate_deflate_decompress(d, in.data(), in.size(), out.data(), out.size(), nullptr)) {
    case LIBDEFLATE_SUCCESS:
      return out;
    case LIBDEFLATE_SHORT_OUTPUT:
      return core::Error("member inflates short of its stated size");
    case LIBDEFLATE_INSUFFICIENT_SPACE:
      return core::Error("member inflates past its stated size");
    default:
      return core::Error("corrupt or truncated deflate data");
  }
}

core::Result<std::string> unpack(uint16_t method, std::string stored, uint64_t size, uint32_t crc) {
  std::string out;
  if (method == static_cast<uint16_t>(Method::Store)) {
    if (stored.size() != size) return core::Error("member size mismatch");
    out = std::move(stored);
  } else {
    auto r = inflateBytes(stored, size);
    if (!r.ok()) return r.error();
    out = std::move(*r);
  }
  if (CRC32(out) != crc) return core::Error("checksum mismatch");
  return out;
}

uint32_t CRC32(std::string_view data) { return libdeflate_crc32(0, data.data(), data.size()); }

Result<std::string> Decompress(const Compressed& member) {
  auto r = unpack(static_cast<uint16_t>(member.Method), member.Data, member.Size, member.CRC);
  if (!r.ok()) return r.error().Prefixed("zip: " + member.Name);
  return r;
}

}  // namespace zip
