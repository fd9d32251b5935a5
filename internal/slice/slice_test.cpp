/*
 * Checks the settings derived from layer tables, the layer access of an opened file and the
 * codec's runs and lit sums. Small images are encoded with PW0 and served from a memory store, so
 * no print file is needed. The last test compares PW0's combined pass with separate passes through
 * a codec, on whole and on damaged data.
 */
#include "slice/slice.h"

#include <gtest/gtest.h>

#include <cmath>

#include "format/pw0/pw0.h"

namespace slice {
namespace {

// One layer per exposure, stacked without gaps from Z 0, with a lift of 5 mm at 3 mm/s; the second
// lift stage stays 0.
std::vector<Layer> layersWith(std::vector<double> exposures, double thickness = 0.05) {
  std::vector<Layer> out;
  for (size_t i = 0; i < exposures.size(); ++i) {
    out.push_back({static_cast<int64_t>(i), i * thickness, thickness, exposures[i], 5, 3});
  }
  return out;
}

TEST(Settings, BottomLayersAreTheLeadingRunExposedApart) {
  struct Case {
    const char* name;
    std::vector<double> exposures;
    int64_t bottomLayers;
    double bottomExposure, exposure;
  } cases[] = {
      {"bottom run and modes of the rest", {25, 25, 25, 2, 2, 2.5}, 3, 25, 2},
      {"one bottom layer", {30, 2, 2, 2}, 1, 30, 2},
      // Nothing tells bottom layers apart: the layers are all normal ones.
      {"one exposure on every layer", {2.5, 2.5, 2.5, 2.5}, 0, 0, 2.5},
      {"one layer", {7}, 0, 0, 7},
  };
  // The first case has a run of three at 25, and of the rest 2, 2, 2.5 the mode is 2. Thickness
  // and lift are equal on all layers, so those expectations hold whichever layers are read.
  for (const Case& c : cases) {
    Settings s = ReadSettings(layersWith(c.exposures));
    EXPECT_EQ(s.BottomLayers, c.bottomLayers) << c.name;
    EXPECT_EQ(s.BottomExposure, c.bottomExposure) << c.name;
    EXPECT_EQ(s.Exposure, c.exposure) << c.name;
    EXPECT_EQ(s.LayerHeight, 0.05) << c.name;
    EXPECT_EQ(s.LiftHeight, 5) << c.name;
    EXPECT_EQ(s.LiftSpeed, 3) << c.name;
    EXPECT_EQ(s.Layers, static_cast<int64_t>(c.exposures.size())) << c.name;
    EXPECT_EQ(s.NoBottomLayers(), c.bottomLayers == 0) << c.name;
  }
  Settings none = ReadSettings({});
  EXPECT_EQ(none.BottomLayers, 0);
  EXPECT_EQ(none.LayerHeight, 0);
  // BottomLayers is 0 here too, but an empty table has no layers to speak about, so the answer is
  // false.
  EXPECT_FALSE(none.NoBottomLayers());
}

TEST(Settings, ModeRoundsToThreeDecimalsAndFirstToReachTheCountWins) {
  // The third layer brings 2 to a count of two; the fourth only draws level for 1, which is too
  // late.
  auto layers = layersWith({1, 2, 2, 1});
  EXPECT_EQ(Mode(layers, 0, &Layer::ExposureTime), 2);
  layers = layersWith({1, 1});
  // Rounds to 0.05 and is counted with the other layer.
  layers[0].Thickness = 0.0499;
  layers[1].Thickness = 0.05;
  EXPECT_EQ(Mode(layers, 0, &Layer::Thickness), 0.05);
  // A NaN from a damaged file is a value of its own, not a joker that
  // absorbs the counts of the others.
  layers = layersWith({NAN, 0.05, 0.05, 0.1});
  EXPECT_EQ(Mode(layers, 0, &Layer::ExposureTime), 0.05);
}

// Pixels of 50 by 50 µm, each 0.0025 mm², and one table row per encoded layer.
File fileOf(std::vector<std::string> encoded, int64_t w, int64_t h) {
  File f;
  f.Printer.ResX = w;
  f.Printer.ResY = h;
  f.Printer.PixelX = 50;
  f.Printer.PixelY = 50;
  // Must come before the move below, which takes the layers out of encoded.
  f.Layers = layersWith(std::vector<double>(encoded.size(), 2));
  f.Codec = std::make_unique<MemCodec>(std::move(encoded));
  return f;
}

TEST(File, DecodeLayerChecksIndexThenBufferBeforeReading) {
  std::vector<uint8_t> img(12, 0);
  // One layer of 4 by 3 pixels, hence the range [0,1) and the 12 bytes in the messages below.
  File f = fileOf({pw0::Encode(img)}, 4, 3);
  std::vector<uint8_t> dst(12);
  auto s = f.DecodeLayer(-1, dst);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "layer -1 out of range [0,1)");
  std::vector<uint8_t> shortBuf(11);
  s = f.DecodeLayer(0, shortBuf);
  ASSERT_FALSE(s.ok());
  EXPECT_EQ(s.error().Message(), "layer buffer is 11 bytes, want 12");
  EXPECT_TRUE(f.DecodeLayer(0, dst).ok());
}

TEST(File, LayerAreaCountsGreyInProportion) {
  File f = fileOf(
      {pw0::Encode(std::vector<uint8_t>(30, 255)), pw0::Encode(std::vector<uint8_t>(30, 17))}, 6,
      5);
  // 30 pixels of 0.0025 mm² make 0.075 mm². A grey of 17 is 17/255, a fifteenth, so the second
  // layer has 0.005 mm².
  double full = 30 * f.Printer.PixelAreaMM2();
  EXPECT_DOUBLE_EQ(*f.LayerArea(0), full);
  EXPECT_DOUBLE_EQ(*f.LayerArea(1), full / 15);
  // The second layer starts at 0.05 and is 0.05 thick.
  EXPECT_DOUBLE_EQ(f.HeightMM(), 0.1);
  EXPECT_EQ(File{}.HeightMM(), 0);
  EXPECT_TRUE(File{}.Close().ok());
}

}  // namespace
}  // namespace slice

namespace slice {
namespace {

TEST(Codec, ForEachRunTakesNamedAndTemporaryCallables) {
  // Row 0 is lit from 1 to 3, row 1 from 1 to 2. The faint 9 counts as lit, as anything but 0
  // does.
  File f = fileOf({pw0::Encode(std::vector<uint8_t>{0, 255, 255, 0, 9, 0})}, 3, 2);
  auto enc = f.Codec->ReadLayer(0);
  int64_t lit = 0;
  // Adds span lengths, 2 + 1 = 3. The temporary below adds one per span, 2 more.
  auto count = [&](int64_t, int64_t x0, int64_t x1) { lit += x1 - x0; };
  ASSERT_TRUE(f.Codec->ForEachRun(*enc, 3, 2, count).ok());
  ASSERT_TRUE(f.Codec->ForEachRun(*enc, 3, 2, [&](int64_t, int64_t, int64_t) { ++lit; }).ok());
  EXPECT_EQ(lit, 3 + 2);
}

// A codec other than PW0's, which reads its lit sum and its runs in two
// passes (here with the PW0 operations, so both ways must agree).
class twoPassCodec : public Codec {
 public:
  Status Close() override { return core::Ok(); }
  Status Decode(std::string_view enc, std::span<uint8_t> dst) const override {
    return pw0::Decode(enc, dst);
  }
  Result<int64_t> LitSum(std::string_view enc, int64_t n) const override {
    return pw0::LitSum(enc, n);
  }
  // The tests hand encoded bytes in directly, so nothing reads a layer from this codec.
  Result<std::string> ReadLayer(int64_t) const override { return core::Error("no layers"); }
  Status Runs(std::string_view enc, int64_t w, int64_t h, RunFunc fn, void* ctx) const override {
    return pw0::Runs(enc, w, h, [&](int64_t y, int64_t x0, int64_t x1) { fn(ctx, y, x0, x1); });
  }
};

// Each span ends in a space, so spans and the closing sum join without further separators: "0:1-3
// 1:1-3 sum 663".
std::string spanText(int64_t y, int64_t x0, int64_t x1) {
  return std::to_string(y) + ":" + std::to_string(x0) + "-" + std::to_string(x1) + " ";
}

// The spans and the sum as text, or the error (spans given before an error
// are not to be used): in PW0's one pass, and as the lit sum and then the
// runs of a codec.
std::string onePass(std::string_view enc, int64_t w, int64_t h) {
  std::string out;
  int64_t sum = 0;
  core::Status st = pw0::RunsAndLitSum(
      enc, w, h, [&](int64_t y, int64_t x0, int64_t x1) { out += spanText(y, x0, x1); }, sum);
  // On an error the spans gathered so far are dropped and only the message counts.
  return st.ok() ? out + "sum " + std::to_string(sum) : st.error().Message();
}

std::string twoPasses(const Codec& c, std::string_view enc, int64_t w, int64_t h) {
  // The sum is asked for first, so damage shows up here before any span is given. It takes the
  // pixel count where Runs takes width and height.
  auto sum = c.LitSum(enc, w * h);
  if (!sum.ok()) return sum.error().Message();
  std::string out;
  core::Status st = c.ForEachRun(
      enc, w, h, [&](int64_t y, int64_t x0, int64_t x1) { out += spanText(y, x0, x1); });
  return st.ok() ? out + "sum " + std::to_string(*sum) : st.error().Message();
}

// The one pass of PW0 gives what the two passes give, on good images and on
// every kind of damaged one.
TEST(Codec, RunsAndLitSumInOnePassAgreeWithTheTwoPasses) {
  // Takes ints because byte values above 127 would be narrowing in a list of char.
  auto bytes = [](std::initializer_list<int> b) {
    std::string s;
    for (int v : b) s += static_cast<char>(v);
    return s;
  };
  struct Case {
    const char* name;
    std::string enc;
    int64_t w, h;
    std::string want;
  };
  // In the first case the greys add up as 255 + 255 + 136 + 17 = 663. In the second, a dark run of
  // length 0 must not split the span: three pixels of 17 and two of 255 give 0 to 5 and 51 + 510 =
  // 561. The run past the image covers 10 pixels where 8 fit and is cut there, 8 * 255 = 2040,
  // without an error, while 10 of 12 pixels is one.
  const std::vector<Case> cases = {
      {"grey and lit across a row end", pw0::Encode(std::vector<uint8_t>{0, 255, 255, 0, 136, 17}),
       3, 2, "0:1-3 1:1-3 sum 663"},
      {"zero-length dark run inside a span", bytes({0x13, 0x00, 0x00, 0xF0, 0x02, 0x00, 0x03}), 8,
       1, "0:0-5 sum 561"},
      {"bytes after the image", bytes({0xF0, 0x02, 0xF0}), 2, 1, "0:0-2 sum 510"},
      {"truncated run", bytes({0x81, 0xF0}), 2, 2, "pw0: truncated run"},
      {"short cover", bytes({0xF0, 0x0A}), 4, 3, "pw0: runs cover 10 of 12 pixels"},
      {"run past the image", bytes({0xF0, 0x0A}), 4, 2, "0:0-4 1:0-4 sum 2040"},
      {"empty image", "", 0, 0, "sum 0"},
  };
  const twoPassCodec codec;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both ways are held to the written-out text and not just to each other, so a mistake they
    // share shows as well.
    EXPECT_EQ(onePass(c.enc, c.w, c.h), c.want);
    EXPECT_EQ(twoPasses(codec, c.enc, c.w, c.h), c.want);
  }
}

}  // namespace
}  // namespace slice
