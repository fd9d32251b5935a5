/*
 * Compresses and expands whole in-memory buffers as raw deflate, and computes CRC-32 sums. Both
 * directions run a loop that hands zlib the next slice of input when the last one is used up,
 * until zlib reports the end of the stream. Raw streams carry no header or checksum, so inflating
 * checks only the stream's form and its exact length. The functions share no state.
 */
#include "zip/zlib_codec.h"

#include <zlib.h>

#include <algorithm>

namespace zip {

namespace {

// zlib counts in 32-bit units, so large buffers are passed in slices.
constexpr size_t kSlice = size_t(1) << 30;

// Clamps before the cast: 4 GiB cast straight to 32 bits would become 0.
uInt sliceOf(size_t n) { return static_cast<uInt>(std::min(n, kSlice)); }

}  // namespace

core::Result<std::string> ZlibDeflate(std::string_view data, int level) {
  z_stream zs{};
  if (deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK) {
    return core::Error("zlib: deflate init failed");
  }
  // The bound covers the first slice only; for longer input the loop grows the buffer.
  std::string out(
      deflateBound(&zs, static_cast<uLong>(sliceOf(data.size()))) + (data.size() >> 10) + 64, '\0');
  size_t consumed = 0, produced = 0;
  int rc = Z_OK;
  while (rc != Z_STREAM_END) {
    if (zs.avail_in == 0 && consumed < data.size()) {
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data() + consumed));
      zs.avail_in = sliceOf(data.size() - consumed);
      consumed += zs.avail_in;
    }
    // Growing can move the buffer, so next_out is set again on each pass.
    if (out.size() - produced < 64) out.resize(out.size() * 2);
    const uInt room = sliceOf(out.size() - produced);
    zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
    zs.avail_out = room;
    // consumed counts bytes handed over, not yet compressed, so Z_FINISH starts with the last
    // slice, or at once for empty data.
    rc = deflate(&zs, consumed == data.size() ? Z_FINISH : Z_NO_FLUSH);
    produced += room - zs.avail_out;
    if (rc == Z_STREAM_ERROR) {
      deflateEnd(&zs);
      return core::Error("zlib: deflate failed");
    }
  }
  deflateEnd(&zs);
  out.resize(produced);
  out.shrink_to_fit();  // as the archive's own members keep only what they use
  return out;
}

core::Result<std::string> ZlibInflate(std::string_view in, uint64_t size) {
  std::string out(static_cast<size_t>(size), '\0');
  z_stream zs{};
  if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) return core::Error("zlib: inflate init failed");
  zs.next_out = reinterpret_cast<Bytef*>(out.data());  // zlib refuses a null one, even for 0 bytes
  size_t consumed = 0, produced = 0;
  int rc = Z_OK;
  while (rc == Z_OK) {
    if (zs.avail_in == 0 && consumed < in.size()) {
      zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data() + consumed));
      zs.avail_in = sliceOf(in.size() - consumed);
      consumed += zs.avail_in;
    }
    if (zs.avail_out == 0 && produced < out.size()) {
      zs.next_out = reinterpret_cast<Bytef*>(out.data() + produced);
      zs.avail_out = sliceOf(out.size() - produced);
      // Counts room handed out, not bytes written, until the unused part is subtracted after the
      // loop: size 100 with 60 bytes inflated gives 100 - 40 = 60, an error.
      produced += zs.avail_out;
    }
    rc = inflate(&zs, Z_NO_FLUSH);
    // No progress is an error only when no more input or room is left.
    const bool moreIn = zs.avail_in > 0 || consumed < in.size();
    const bool moreOut = zs.avail_out > 0 || produced < out.size();
    if (rc == Z_BUF_ERROR && moreIn && moreOut) rc = Z_OK;
  }
  produced -= zs.avail_out;
  inflateEnd(&zs);
  if (rc != Z_STREAM_END) return core::Error("zlib: corrupt, truncated or oversized deflate data");
  if (produced != out.size()) return core::Error("zlib: inflates short of the stated size");
  return out;
}

uint32_t ZlibCRC32(std::string_view data) {
  uLong crc = crc32(0L, Z_NULL, 0);
  for (size_t at = 0; at < data.size(); at += kSlice) {
    crc = crc32(crc, reinterpret_cast<const Bytef*>(data.data() + at), sliceOf(data.size() - at));
  }
  return static_cast<uint32_t>(crc);
}

}  // namespace zip
