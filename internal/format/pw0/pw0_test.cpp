/*
 * Checks the codec first on hand-computed bytes, then on random input. The fixed cases pin the run
 * forms, the error texts and the merging rules, and the round trips compare Encode, Decode, Runs
 * and LitSum with the source pixels. The last test gives arbitrary bytes both to RunsAndLitSum and
 * to a plain reader built on Next, each rendered as text so that a mismatch is readable. The
 * generators have constant seeds, so a failing trial can be repeated.
 */
#include "format/pw0/pw0.h"

#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

namespace pw0 {
namespace {

// Appends value by value because a zero byte is ordinary data here and would end a C string.
std::string bytes(std::initializer_list<int> b) {
  std::string s;
  for (int v : b) s += static_cast<char>(v);
  return s;
}

std::vector<uint8_t> decoded(const std::string& enc, size_t n) {
  // Prefilled with 170, so that a pixel left unwritten is not mistaken for an expected 0 or 255.
  std::vector<uint8_t> dst(n, 0xAA);
  auto s = Decode(enc, dst);
  EXPECT_TRUE(s.ok()) << s.error().Message();
  return dst;
}

TEST(Pw0, DecodesTheThreeRunForms) {
  EXPECT_EQ(decoded(bytes({0xF0, 0x05}), 5), std::vector<uint8_t>(5, 255));
  EXPECT_EQ(decoded(bytes({0x00, 0x05}), 5), std::vector<uint8_t>(5, 0));
  EXPECT_EQ(decoded(bytes({0x8F}), 15), std::vector<uint8_t>(15, 136));
  // An empty destination is already full, so the zero-length run is not even read.
  EXPECT_EQ(decoded(bytes({0x80}), 0), std::vector<uint8_t>());
  // Bytes after the image are ignored.
  EXPECT_EQ(decoded(bytes({0xF0, 0x02, 0xF0}), 2), std::vector<uint8_t>(2, 255));
}

TEST(Pw0, ReportsTruncationOverflowAndShortCover) {
  std::vector<uint8_t> dst(4);
  EXPECT_EQ(Decode(bytes({0xF0}), dst).error().Message(), "pw0: truncated run");
  auto sum = LitSum(bytes({0xF0}), 4);
  ASSERT_FALSE(sum.ok());
  EXPECT_EQ(sum.error().Message(), "pw0: truncated run");

  std::string ten = bytes({0xF0, 0x0A});
  std::vector<uint8_t> twelve(12), eight(8);
  EXPECT_EQ(Decode(ten, twelve).error().Message(), "pw0: runs cover 10 of 12 pixels");
  EXPECT_EQ(Decode(ten, eight).error().Message(), "pw0: runs overflow 8-pixel layer");
  // LitSum accepts what Decode refuses: short data gives the sum of its ten pixels, and a smaller
  // n cuts the run.
  EXPECT_EQ(*LitSum(ten, 12), 10 * 255);
  EXPECT_EQ(*LitSum(ten, 3), 3 * 255);
}

std::vector<std::tuple<int64_t, int64_t, int64_t>> spans(const std::string& enc, int64_t w,
                                                         int64_t h) {
  std::vector<std::tuple<int64_t, int64_t, int64_t>> out;
  auto s = Runs(enc, w, h, [&](int64_t y, int64_t a, int64_t b) { out.emplace_back(y, a, b); });
  EXPECT_TRUE(s.ok()) << s.error().Message();
  return out;
}

TEST(Pw0, RunsSplitAtRowEndsAndMergeAcrossGreyLevels) {
  Builder b;
  b.Add(0, 2);
  b.Add(255, 4);
  b.Add(0, 2);
  using T = std::tuple<int64_t, int64_t, int64_t>;
  // The lit run covers flat pixels 2 to 5; with rows of 4 it splits into 2-4 on row 0 and 0-2 on
  // row 1.
  EXPECT_EQ(spans(b.Bytes(), 4, 2), (std::vector<T>{{0, 2, 4}, {1, 0, 2}}));
  // Grey 17 beside 255 is one span; a zero-length dark run does not split it.
  std::string enc = bytes({0x13, 0x00, 0x00, 0xF0, 0x02, 0x00, 0x03});
  // Three pixels of 17 and two of 255 give 0-5; the last three dark ones are needed to cover the
  // width of 8.
  EXPECT_EQ(spans(enc, 8, 1), (std::vector<T>{{0, 0, 5}}));
}

TEST(Pw0, BuilderWritesMaximalRunsAndResets) {
  Builder b;
  // 5000 is 4095 + 905, and 905 is 3 * 256 + 137, hence FF FF and F3 89.
  b.Add(255, 5000);
  EXPECT_EQ(b.Bytes(), bytes({0xFF, 0xFF, 0xF3, 0x89}));
  // Grey 100 has code (100 + 8) / 17 = 6, whose runs hold at most 15 pixels, so 20 splits into 15
  // and 5.
  b.Add(100, 20);
  EXPECT_EQ(b.Bytes(), bytes({0x6F, 0x65}));
  b.Add(0, 3);
  // Grey 5 rounds to code 0 and joins the three dark pixels before it.
  b.Add(5, 2);
  EXPECT_EQ(b.Bytes(), bytes({0x00, 0x05}));
  b.Add(9, 0);
  EXPECT_EQ(b.Bytes(), "");
  EXPECT_TRUE(Decode("", std::span<uint8_t>()).ok());
}

TEST(Pw0, RandomImagesRoundTripAndAgreeWithPixels) {
  std::mt19937 rng(7);
  for (int trial = 0; trial < 50; ++trial) {
    int64_t w = 1 + rng() % 40, h = 1 + rng() % 20;
    std::vector<uint8_t> img(static_cast<size_t>(w * h));
    uint8_t g = 0;
    for (auto& p : img) {
      if (rng() % 6 == 0)
        g = static_cast<uint8_t>((rng() % 3 == 0) ? (rng() % 16) * 17 : (rng() % 2) * 255);
      p = g;
    }
    std::string enc = Encode(img);
    EXPECT_EQ(decoded(enc, img.size()), img);
    int64_t sum = 0;
    for (auto p : img) sum += p;
    EXPECT_EQ(*LitSum(enc, w * h), sum);
    std::vector<uint8_t> lit(img.size(), 0);
    for (auto [y, a, bb] : spans(enc, w, h)) {
      for (int64_t x = a; x < bb; ++x) lit[static_cast<size_t>(y * w + x)] = 1;
    }
    // Compares in both directions: a missed lit pixel fails as much as a dark one inside a span.
    for (size_t i = 0; i < img.size(); ++i) EXPECT_EQ(lit[i], img[i] != 0);
  }
}

// Spans and sum read run by run with Next, the plain way: lit runs join a
// span, a dark run of some length ends it, empty runs change nothing.
std::string runByRun(std::string_view enc, int64_t w, int64_t h) {
  const int64_t total = w * h;
  int64_t covered = 0, sum = 0, start = -1;
  std::string out;
  auto span = [&](int64_t a, int64_t b) {
    for (int64_t i = a; i < b;) {
      // Cuts at the end of the row holding i: with w = 4, span 2 to 6 is written as 0:2-4 and
      // 1:0-2.
      const int64_t end = std::min(b, (i / w + 1) * w);
      out += std::to_string(i / w) + ":" + std::to_string(i % w) + "-" +
             std::to_string(end - (i / w) * w) + " ";
      i = end;
    }
  };
  for (size_t pos = 0; pos < enc.size() && covered < total;) {
    Run r;
    size_t next;
    if (!Next(enc, pos, r, next)) return "truncated";
    pos = next;
    const int64_t len = std::min(r.Length, total - covered);
    // Must come before the grey tests, or an empty dark run would close the open span.
    if (len == 0) continue;
    sum += int64_t(r.Grey) * len;
    if (r.Grey != 0 && start < 0) start = covered;
    if (r.Grey == 0 && start >= 0) span(start, covered), start = -1;
    covered += len;
  }
  // A span still open when the data or the image ends has had no dark run to close it.
  if (start >= 0) span(start, covered);
  if (covered != total) return "short";
  return out + "sum " + std::to_string(sum);
}

std::string runsAndSum(std::string_view enc, int64_t w, int64_t h) {
  std::string out;
  int64_t sum = 0;
  auto s = RunsAndLitSum(
      enc, w, h,
      [&](int64_t y, int64_t a, int64_t b) {
        out += std::to_string(y) + ":" + std::to_string(a) + "-" + std::to_string(b) + " ";
      },
      sum);
  // Failures are reduced to their kind and the spans already collected are dropped, matching what
  // runByRun returns.
  if (!s.ok()) return s.error().Message() == TruncatedRun().Message() ? "truncated" : "short";
  return out + "sum " + std::to_string(sum);
}

// Random byte strings hold every run form, runs of length 0 of each kind,
// long runs that skip rows, runs past the image and cut-off two-byte runs.
TEST(Pw0, RunsAndLitSumAgreeWithARunByRunReadingOfAnyBytes) {
  std::mt19937 rng(5);
  const uint8_t firsts[] = {0x00, 0x01, 0x0F, 0x10, 0x13, 0x80, 0x8F, 0xE5, 0xF0, 0xF1, 0xFF};
  for (int trial = 0; trial < 3000; ++trial) {
    const int64_t w = 1 + rng() % 300, h = 1 + rng() % 12;
    std::string enc;
    const int runs = int(rng() % 24);
    for (int k = 0; k < runs; ++k) {
      const uint8_t b = firsts[rng() % std::size(firsts)];
      enc += static_cast<char>(b);
      // Only the two-byte forms take a second byte; forcing it to 0 in about a quarter of cases
      // makes 00 00 and F0 00, the empty runs, common.
      if ((b >> 4) == 0 || (b >> 4) == 15) enc += static_cast<char>(rng() % 4 == 0 ? 0 : rng());
    }
    // Cuts a closing two-byte run in half, which matters only if the image is not covered before
    // it.
    if (rng() % 5 == 0 && !enc.empty()) enc.pop_back();
    ASSERT_EQ(runsAndSum(enc, w, h), runByRun(enc, w, h)) << w << "x" << h << " trial " << trial;
  }
}

}  // namespace
}  // namespace pw0
