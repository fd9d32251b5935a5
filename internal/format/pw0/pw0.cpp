/*
 * Converts between flat grey pixels and the run-length bytes. Encode groups equal neighbouring
 * pixels and hands them to a Builder, which merges groups sharing a 4-bit code and writes a run
 * only when the code changes or Bytes ends the image. Decode and LitSum walk the bytes through
 * Next and stop once enough pixels are counted. Encoding rounds: a grey comes back as the nearest
 * multiple of 17.
 */
#include "format/pw0/pw0.h"

#include <algorithm>
#include <cstring>

#include "core/text.h"

namespace pw0 {

const core::Error& TruncatedRun() {
  static const core::Error e("pw0: truncated run");
  return e;
}

core::Error coverError(int64_t covered, int64_t total) {
  return core::Error(core::Sprintf("pw0: runs cover %lld of %lld pixels",
                                   static_cast<long long>(covered), static_cast<long long>(total)));
}

Status Decode(std::string_view enc, std::span<uint8_t> dst) {
  const auto total = static_cast<int64_t>(dst.size());
  int64_t filled = 0;
  size_t pos = 0;
  while (pos < enc.size() && filled < total) {
    Run run;
    size_t next;
    if (!Next(enc, pos, run, next)) return TruncatedRun();
    pos = next;
    // Tested before the memset, as a two-byte run can hold 4095 pixels and would write past dst.
    if (run.Length > total - filled) {
      return core::Error(
          core::Sprintf("pw0: runs overflow %lld-pixel layer", static_cast<long long>(total)));
    }
    std::memset(dst.data() + filled, run.Grey, static_cast<size_t>(run.Length));
    filled += run.Length;
  }
  if (filled != total) return coverError(filled, total);
  return core::Ok();
}

Result<int64_t> LitSum(std::string_view enc, int64_t n) {
  int64_t sum = 0, counted = 0;
  size_t pos = 0;
  while (pos < enc.size() && counted < n) {
    Run run;
    size_t next;
    if (!Next(enc, pos, run, next)) return TruncatedRun();
    pos = next;
    // Unlike Decode, a run reaching past n is clipped, and data that ends early just gives the
    // smaller sum.
    int64_t len = std::min(run.Length, n - counted);
    sum += int64_t(run.Grey) * len;
    counted += len;
  }
  return sum;
}

// Leaves n_ as it was; Add and Bytes zero it afterwards, or the same run would be written again.
void Builder::flush() {
  if (n_ <= 0) return;
  // Most runs take one code: they go straight to the output.
  if (code_ != 0 && code_ != 15) {
    if (n_ <= 15) {
      out_.push_back(static_cast<char>(code_ * 16 + n_));
      return;
    }
  } else if (n_ <= 4095) {
    const char two[2] = {static_cast<char>(code_ * 16 + n_ / 256), static_cast<char>(n_ % 256)};
    out_.append(two, 2);
    return;
  }
  // Longer runs: bytes are gathered in a small local buffer and appended in
  // blocks.
  char buf[256];
  size_t used = 0;
  int64_t m = n_;
  // Full codes first, then the rest: 20 pixels of code 6 become 6F 65.
  while (m > 0) {
    // Two bytes is the longest form, so either branch below fits after this test.
    if (used + 2 > sizeof buf) {
      out_.append(buf, used);
      used = 0;
    }
    if (code_ != 0 && code_ != 15) {
      int64_t k = std::min<int64_t>(m, 15);
      buf[used++] = static_cast<char>(code_ * 16 + k);
      m -= k;
    } else {
      int64_t k = std::min<int64_t>(m, 4095);
      buf[used++] = static_cast<char>(code_ * 16 + k / 256);
      buf[used++] = static_cast<char>(k % 256);
      m -= k;
    }
  }
  out_.append(buf, used);
}

std::string Builder::Bytes() {
  flush();
  // An exact-size copy: images are kept by the thousand, and the buffer
  // keeps its capacity for the next image.
  std::string out(out_);
  out_.clear();
  code_ = 0;
  n_ = 0;
  return out;
}

std::string Encode(std::span<const uint8_t> pixels) {
  Builder b;
  size_t i = 0;
  while (i < pixels.size()) {
    size_t j = i + 1;
    while (j < pixels.size() && pixels[j] == pixels[i]) ++j;
    b.Add(pixels[i], static_cast<int64_t>(j - i));
    i = j;
  }
  return b.Bytes();
}

}  // namespace pw0
