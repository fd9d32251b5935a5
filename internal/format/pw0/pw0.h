// PW0, the run-length encoding of an 8-bit grey layer image used inside both
// print-file families, by the slicer's output and by the preparation's
// in-memory layers.
//
// A run is one or two bytes; h and l are the high and low nibble of the first:
//   h 1..14  one byte   grey h*17            length l (0..15)
//   h 0      two bytes  grey 0               length l*256 + second byte (0..4095)
//   h 15     two bytes  grey 255             length l*256 + second byte
// Runs follow the flat row-major pixel order and may cross row ends. There is
// no header and no terminator; bytes after the last needed run are ignored.
#pragma once

#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "core/result.h"

namespace pw0 {

using core::Result;
using core::Status;

// One decoded run.
struct Run {
  uint8_t Grey = 0;
  int64_t Length = 0;
};

// The error of a two-byte run cut off by the end of the data.
const core::Error& TruncatedRun();

// Reads the run starting at pos (< enc.size()); returns the next position, or
// 0 with the truncation error.
inline bool Next(std::string_view enc, size_t pos, Run& run, size_t& next) {
  auto b = static_cast<uint8_t>(enc[pos]);
  uint8_t h = b >> 4, l = b & 0x0F;
  if (h != 0 && h != 15) {
    run = {static_cast<uint8_t>(h * 17), l};
    next = pos + 1;
    return true;
  }
  if (pos + 1 >= enc.size()) return false;
  run = {static_cast<uint8_t>(h == 0 ? 0 : 255),
         int64_t(l) * 256 + static_cast<uint8_t>(enc[pos + 1])};
  next = pos + 2;
  return true;
}

// Expands enc into dst (one grey byte per pixel).
Status Decode(std::string_view enc, std::span<uint8_t> dst);

// Sum of the grey levels of the first n pixels, without expanding.
Result<int64_t> LitSum(std::string_view enc, int64_t n);

// Calls fn(y, x0, x1) for every maximal lit span of a w x h image, split at
// row ends, in increasing pixel order. Zero-length runs never split a span.
template <class F>
Status Runs(std::string_view enc, int64_t w, int64_t h, F&& fn);

// Runs and LitSum of all w x h pixels in one pass over the bytes: fn is
// called as Runs calls it and sum is set to what LitSum gives. A truncated
// run fails as both fail; runs that do not cover the image fail as Runs
// fails, with sum then the sum of what was covered.
template <class F>
Status RunsAndLitSum(std::string_view enc, int64_t w, int64_t h, F&& fn, int64_t& sum);

// The 4-bit code of a grey level: (grey + 8) / 17.
inline uint8_t Level(uint8_t grey) { return static_cast<uint8_t>((grey + 8) / 17); }

// Streaming encoder. Consecutive pixels whose greys share a code merge into
// one run however they were added.
class Builder {
 public:
  // Appends count pixels of one grey level; a count below 1 adds nothing.
  void Add(uint8_t grey, int64_t count) {
    if (count < 1) return;
    uint8_t c = Level(grey);
    if (c != code_ && n_ > 0) {
      flush();
      n_ = 0;
    }
    code_ = c;
    n_ += count;
  }
  // Ends the image, returns its encoding and resets the builder.
  std::string Bytes();
  // Reserves room for the output.
  void Reserve(size_t n) { out_.reserve(n); }

 private:
  void flush();

  std::string out_;
  uint8_t code_ = 0;
  int64_t n_ = 0;
};

// Encodes a whole grey image.
std::string Encode(std::span<const uint8_t> pixels);

core::Error coverError(int64_t covered, int64_t total);

template <class F>
Status Runs(std::string_view enc, int64_t w, int64_t h, F&& fn) {
  int64_t sum = 0;
  return RunsAndLitSum(enc, w, h, std::forward<F>(fn), sum);
}

template <class F>
Status RunsAndLitSum(std::string_view enc, int64_t w, int64_t h, F&& fn, int64_t& sum) {
  const int64_t total = w * h;
  sum = 0;
  int64_t covered = 0;
  // Spans come in pixel order, so the row of the last one is kept: a span
  // in the same row or the next needs no division.
  int64_t y = 0, rowStart = 0;
  auto report = [&](int64_t a, int64_t b) {
    while (a < b) {
      if (a - rowStart >= w) {
        if (a - rowStart < 2 * w) {
          rowStart += w;
          ++y;
        } else {
          y = a / w;
          rowStart = y * w;
        }
      }
      int64_t end = std::min(b, rowStart + w);
      fn(y, a - rowStart, end - rowStart);
      a = end;
    }
  };
  const auto* p = reinterpret_cast<const uint8_t*>(enc.data());
  const size_t n = enc.size();
  size_t pos = 0;
  // A stretch of dark runs, then a stretch of lit ones (one span), and so on;
  // a run of length 0 of either kind neither ends a stretch nor starts one.
  // The run forms are read in place rather than through Next, so that each
  // loop tests only what ends its stretch (a sixth fewer instructions).
  while (pos < n && covered < total) {
    for (; pos < n && covered < total;) {
      const uint8_t b = p[pos];
      const unsigned hi = b >> 4;
      if (hi != 0 && hi != 15) {
        if ((b & 15) != 0) break;
        ++pos;
        continue;
      }
      if (pos + 1 >= n) return TruncatedRun();
      const int64_t len = int64_t(b & 15) << 8 | p[pos + 1];
      if (hi == 15 && len != 0) break;
      covered += std::min(len, total - covered);
      pos += 2;
    }
    if (pos >= n || covered >= total) break;
    const int64_t start = covered;
    for (; pos < n && covered < total;) {
      const uint8_t b = p[pos];
      const unsigned hi = b >> 4;
      int64_t len, grey;
      if (hi != 0 && hi != 15) {
        len = b & 15;
        grey = int64_t(hi) * 17;
        ++pos;
      } else {
        if (pos + 1 >= n) return TruncatedRun();
        len = int64_t(b & 15) << 8 | p[pos + 1];
        if (hi == 0 && len != 0) break;
        grey = hi == 0 ? 0 : 255;
        pos += 2;
      }
      len = std::min(len, total - covered);
      sum += grey * len;
      covered += len;
    }
    report(start, covered);
  }
  if (covered != total) return coverError(covered, total);
  return core::Ok();
}

}  // namespace pw0
