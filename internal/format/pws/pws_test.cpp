/*
 * Drives the reader through files made up on the spot: a test fills in the fields of a TestFile,
 * BuildTestFile turns them into bytes, and OpenMemory reads those back, or WriteTestFile and Open
 * do the same through a real path. The small helpers at the top give the usual starting point, so
 * a test states only the field it changes. Refusals are compared by their message text, which
 * fixes the wording as well as the order in which the reader makes its checks. The tables of cases
 * build a fresh TestFile for each row, so that one row's change cannot leak into the next.
 */
#include "format/pws/pws.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <thread>

#include "core/testdir.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws_testfile.h"
#include "format/pws/records.h"

namespace pws {
namespace {

namespace fs = std::filesystem;

// A 16 × 8 image with the first `lit` pixels at 255.
std::string image(int lit) {
  std::vector<uint8_t> px(16 * 8, 0);
  // There is no bounds check here, so lit has to stay within 0 to 128, the pixel count of the
  // buffer; the largest values used are 128 and, in the thread test, 39 × 3 = 117.
  for (int i = 0; i < lit; ++i) px[static_cast<size_t>(i)] = 255;
  return pw0::Encode(px);
}

// The lift and exposure defaults are exact in binary, so tests can compare them with plain double
// literals. The thickness 0.05f is not, and has to be compared with double{0.05f}, the value the
// reader gets by widening the stored float.
TestLayer layer(std::string img, float lift = 6, float speed = 3, float exposure = 2.5f,
                float thickness = 0.05f) {
  TestLayer l;
  l.Image = std::move(img);
  l.LiftHeightMM = lift;
  l.LiftSpeedMMPerS = speed;
  l.ExposureS = exposure;
  l.ThicknessMM = thickness;
  return l;
}

// The three images differ in their lit pixels, and all other fields keep the TestFile defaults.
// Most tests start here and then spoil one thing.
TestFile threeLayers() {
  TestFile f;
  f.Layers = {layer(image(10)), layer(image(20)), layer(image(30))};
  return f;
}

// One folder per process, so copies of this binary running at once (other
// build trees, parallel test runs) never rewrite each other's files.
fs::path tempPath(const std::string& name) {
  // Made on the first call and shared by the tests of this process, so each test needs file names
  // of its own.
  static core::TestDir dir("pws_test");
  return dir / name;
}

// Success gives the word "opened", so that a table can hold accepted and refused values in one
// column and compare a single string.
std::string openError(const TestFile& f) {
  auto r = OpenMemory(BuildTestFile(f));
  return r.ok() ? "opened" : r.error().Message();
}

TEST(Pws, EveryExtensionOfTheFamilyOpens) {
  // Spelled out instead of taken from Extensions(), so a dropped, added or reordered entry shows
  // up; the comparison covers the order too.
  const std::vector<std::string> want = {".pm3",  ".pm3m", ".pm3r", ".pm4n", ".pm5",
                                         ".pm5s", ".pwma", ".pwmb", ".pwmo", ".pwms",
                                         ".pwmx", ".pmsq", ".pwc"};
  ASSERT_EQ(Extensions(), want);
  for (const std::string& ext : Extensions()) {
    fs::path path = tempPath("every" + ext);
    ASSERT_TRUE(WriteTestFile(path, threeLayers()).ok());
    auto f = Open(path);
    ASSERT_TRUE(f.ok()) << ext << ": " << f.error().Message();
    EXPECT_EQ(f->Path, path.string());
    EXPECT_EQ(f->Format, "Anycubic Photon Workshop v516");
    EXPECT_EQ(f->LayerCount(), 3);
    EXPECT_TRUE(f->Close().ok());
  }
}

// Version 515 files have no MACHINE section; an extension that belongs to
// one printer names it, and a file's own MACHINE name always wins.
TEST(Pws, AFileWithoutMachineSectionIsNamedByAnExtensionOfOnePrinter) {
  // The upper case ".PWMX" works because Open lowers the extension before it asks
  // PrinterOfExtension, which compares exactly. An empty name stands for an extension without a
  // single owner.
  const std::pair<const char*, const char*> cases[] = {
      {".pwmo", "Anycubic Photon Mono"},
      {".PWMX", "Anycubic Photon Mono X"},
      {".pwms", "Anycubic Photon Mono SE"},
      {".pmsq", "Anycubic Photon Mono SQ"},
      {".pwma", "Anycubic Photon Mono 4K"},
      {".pm3m", "Anycubic Photon M3 Max"},
      {".pm3r", "Anycubic Photon M3 Premium"},
      {".pwmb", ""},
      {".pm3", ""},
      {".pwc", ""},
  };
  for (const auto& [ext, printer] : cases) {
    TestFile t = threeLayers();
    t.Version = 515;
    // With MACHINE left out of the order, applyMachine returns before it sets a name, and the
    // empty name is what sends Open to the extension.
    t.Order = {"HEADER", "PREVIEW", "LAYERDEF"};
    fs::path path = tempPath(std::string("nomachine") + ext);
    ASSERT_TRUE(WriteTestFile(path, t).ok());
    auto f = Open(path);
    ASSERT_TRUE(f.ok()) << ext << ": " << f.error().Message();
    EXPECT_EQ(f->Printer.Name, printer) << ext;
    EXPECT_TRUE(f->Close().ok());
  }
  // The extension alone would give "Anycubic Photon Mono", so reading "Test printer" shows that it
  // is consulted only when the name is empty.
  fs::path named = tempPath("named.pwmo");
  ASSERT_TRUE(WriteTestFile(named, threeLayers()).ok());
  auto f = Open(named);
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Printer.Name, "Test printer");
  EXPECT_TRUE(f->Close().ok());
}

TEST(Pws, VersionsFrom515AreRead) {
  // 515 is the lowest version accepted, and 1000 shows that there is no upper limit. Only the
  // lower bound can refuse a file by its version, as 514 does below.
  for (uint32_t v : {515u, 516u, 517u, 1000u}) {
    TestFile t = threeLayers();
    t.Version = v;
    auto f = OpenMemory(BuildTestFile(t));
    ASSERT_TRUE(f.ok()) << v << ": " << f.error().Message();
    EXPECT_EQ(f->Format, "Anycubic Photon Workshop v" + std::to_string(v));
  }
  TestFile old = threeLayers();
  old.Version = 514;
  EXPECT_EQ(openError(old), "pws: file version 514 not supported (need 515+)");
}

TEST(Pws, FieldsComeFromTheirSections) {
  TestFile t;
  t.PixelSizeUM = 50;
  // Volume and weight are picked for an exact quotient: 15.625 / 12.5 = 1.25, the density expected
  // further down.
  t.VolumeML = 12.5f;
  t.WeightG = 15.625f;
  t.Price = 3.5f;
  t.Currency = 36;
  t.PrintTimeS = 5400;
  t.MachineName = "Photon Test";
  t.MachineZMM = 200;
  t.PreviewW = 3;
  t.PreviewH = 2;
  t.PreviewRGB565 = {0xFFFF, 0xF800, 0x07E0, 0x001F, 0x8410, 0x0000};
  // The lifts 5, 6 and 7 let the loop below expect 5 + i, and the different speeds would reveal
  // rows that were swapped.
  t.Layers = {layer(image(128), 5, 3, 30, 0.05f), layer(image(64), 6, 2, 2.5f, 0.05f),
              layer(image(0), 7, 1.5f, 2, 0.1f)};
  auto f = OpenMemory(BuildTestFile(t));
  ASSERT_TRUE(f.ok()) << f.error().Message();

  EXPECT_EQ(f->Printer.Name, "Photon Test");
  EXPECT_EQ(f->Printer.ResX, 16);
  EXPECT_EQ(f->Printer.ResY, 8);
  EXPECT_EQ(f->Printer.PixelX, 50);
  EXPECT_EQ(f->Printer.PixelY, 50);
  EXPECT_EQ(f->Printer.BuildZ, 200);
  EXPECT_EQ(f->Summary.PrintTime, std::chrono::seconds(5400));
  EXPECT_EQ(f->Summary.VolumeML, 12.5);
  EXPECT_EQ(f->Summary.Cost, 3.5);
  EXPECT_EQ(f->Summary.Currency, "$");
  EXPECT_EQ(f->Summary.Software, "");
  EXPECT_EQ(f->Resin.Density, 1.25);
  // No second stage was given for the normal layers, so applyExtra never sets Lift2.
  EXPECT_EQ(f->Lift2.Height, 0);

  ASSERT_EQ(f->LayerCount(), 3);
  // Z is the sum of the thicknesses below a layer, so the first sits at 0 and the 0.1 of the last
  // enters no Z. The sums are built from widened floats in the reader's own order, as the
  // comparison is exact and a literal 0.05 or 0.1 would differ in the last digits.
  const double z1 = double{0.05f}, z2 = z1 + double{0.05f};
  const double zs[] = {0, z1, z2};
  const double speeds[] = {3, 2, 1.5};
  for (int i = 0; i < 3; ++i) {
    const slice::Layer& l = f->Layers[static_cast<size_t>(i)];
    EXPECT_EQ(l.Index, i);
    EXPECT_EQ(l.Z, zs[i]) << i;
    EXPECT_EQ(l.LiftHeight, 5 + i);
    EXPECT_EQ(l.LiftSpeed, speeds[i]);
  }
  EXPECT_EQ(f->Layers[0].ExposureTime, 30);
  EXPECT_EQ(f->Layers[2].Thickness, double{0.1f});

  // Layers decode from their byte ranges; areas follow the lit pixels.
  std::vector<uint8_t> px(128);
  // The buffer must hold the whole grid, 16 × 8 = 128 pixels. Layer 1 was made with 64 of them
  // lit.
  ASSERT_TRUE(f->DecodeLayer(1, px).ok());
  EXPECT_EQ(std::count(px.begin(), px.end(), 255), 64);
  auto area = f->LayerArea(0);
  ASSERT_TRUE(area.ok());
  // A pixel of 50 µm by 50 µm covers 0.05 × 0.05 = 0.0025 mm², so the fully lit layer covers 0.32
  // mm². The comparison allows for rounding, since the product may be formed in another order.
  EXPECT_DOUBLE_EQ(*area, 128 * 0.0025);

  ASSERT_EQ(f->Previews.size(), 1u);
  const slice::Image& p = f->Previews[0];
  ASSERT_EQ(p.W, 3);
  ASSERT_EQ(p.H, 2);
  // Five and six bit channels are stretched to the full 0 to 255 and alpha is 255. For 0x8410 the
  // channels are 16, 32 and 16: 16 of 31 becomes 132, and 32 of 63 becomes 130.
  const std::vector<uint8_t> rgba = {255, 255, 255, 255, 255, 0,   0,   255, 0, 255, 0, 255,
                                     0,   0,   255, 255, 132, 130, 132, 255, 0, 0,   0, 255};
  EXPECT_EQ(p.Pix, rgba);
}

// Printers' slicers store each layer's lift speed in mm/s, the same unit and
// value as the header's; the layer table keeps it as it stands.
TEST(Pws, LayerLiftSpeedIsInMillimetresPerSecondLikeTheHeaders) {
  TestFile t = threeLayers();
  t.LiftSpeedMMPerS = 3;
  t.Layers[0].ExposureS = 30;  // a bottom layer
  // One row differs from the header's 3 to show that the table's own value is kept. A conversion
  // to mm per minute would turn 3 into 180 and fail all of the checks below.
  t.Layers[2].LiftSpeedMMPerS = 1.5f;
  auto f = OpenMemory(BuildTestFile(t));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Layers[0].LiftSpeed, 3);
  EXPECT_EQ(f->Layers[1].LiftSpeed, 3);
  EXPECT_EQ(f->Layers[2].LiftSpeed, 1.5);
  EXPECT_EQ(f->Settings().LiftSpeed, 3);
}

// Four bottom layers and six normal ones, every layer lifting 8 mm at
// 1 mm/s in the layer table, as version 516 files give it besides EXTRA.
TestFile eightMillimetreLift() {
  // BottomLayers is what makes applyExtra treat the first four rows as bottom layers; the longer
  // exposure of those rows plays no part in that choice.
  TestFile t;
  t.LiftHeightMM = 8;
  t.LiftSpeedMMPerS = 1;
  t.BottomLayers = 4;
  for (int i = 0; i < 10; ++i) t.Layers.push_back(layer(image(10), 8, 1, i < 4 ? 30 : 2.5f));
  return t;
}

// n bytes of the little-endian 3.0f repeated (its count field a large one).
std::string threes(size_t n) {
  // The bytes 00 00 40 40 are 0x40400000, which is 3.0 as a float and 1077936128 as a count. The
  // explicit length of 4 matters: the text starts with a zero byte, so without it each piece would
  // be empty and the loop would never end.
  std::string s;
  while (s.size() < n) s += std::string("\0\0\x40\x40", 4);
  return s.substr(0, n);
}

TEST(Pws, TwoStageLiftsOfVersion516FilesComeFromExtra) {
  // The values run count, then height, speed and retract speed of stage one, then the same of
  // stage two. Both groups add up to the table's 8 mm: 2 + 6 for the normal layers and 3 + 5 for
  // the bottom ones.
  const TestLiftStages normal{2, 2, 1, 1.5f, 6, 1, 1.5f};
  const TestLiftStages bottom{2, 3, 0.5f, 1, 5, 1, 1};
  // Rows that expect 8 mm at 1 mm/s are those where the layer table's lift must survive. The last
  // column may be left out and then expects no second stage on the bottom layers. The rows of 56
  // and 55 bytes mark the record's size, two groups of seven values of four bytes: one byte less
  // and EXTRA is ignored as a whole.
  struct Case {
    const char* name;
    std::function<void(TestFile&)> change;
    double bottomLift, bottomSpeed, lift, speed, lift2, speed2;
    double bottomLift2 = 0;
  } cases[] = {
      {"two stages for both", [&](TestFile& t) { t.ExtraBottom = bottom, t.ExtraNormal = normal; },
       3, 0.5, 2, 1, 6, 1, 5},
      {"two normal stages, one bottom stage",
       [&](TestFile& t) {
         // The bottom group has a single stage, so its rows are passed over and keep the table's
         // lift, while the normal rows are still split.
         t.ExtraBottom = TestLiftStages{1, 8, 1, 1}, t.ExtraNormal = normal;
       },
       8, 1, 2, 1, 6, 1},
      // Files also count 2 stages with a second stage of 0 mm: one stage.
      {"second stage of 0 mm",
       [](TestFile& t) { t.ExtraNormal = TestLiftStages{2, 6, 3, 3, 0, 3, 3}; }, 8, 1, 8, 1, 0, 0},
      {"one stage counted", [&](TestFile& t) { t.ExtraNormal = normal, t.ExtraNormal->Count = 1; },
       8, 1, 8, 1, 0, 0},
      {"short", [](TestFile& t) { t.ExtraData = std::string(24, '\0'); }, 8, 1, 8, 1, 0, 0},
      {"every value 3", [](TestFile& t) { t.ExtraData = threes(56); }, 3, 3, 3, 3, 3, 3, 3},
      {"one byte short", [](TestFile& t) { t.ExtraData = threes(55); }, 8, 1, 8, 1, 0, 0},
      {"absent",
       [&](TestFile& t) {
         // The stages are set, yet the order below has no EXTRA, so the reader never finds them.
         t.ExtraNormal = normal;
         t.Order = {"HEADER", "PREVIEW", "LAYERDEF", "MACHINE"};
       },
       8, 1, 8, 1, 0, 0},
      {"version 515", [&](TestFile& t) { t.ExtraNormal = normal, t.Version = 515; }, 8, 1, 8, 1, 0,
       0},
  };
  for (const Case& c : cases) {
    TestFile t = eightMillimetreLift();
    c.change(t);
    auto f = OpenMemory(BuildTestFile(t));
    ASSERT_TRUE(f.ok()) << c.name << ": " << f.error().Message();
    for (size_t i = 0; i < 10; ++i) {
      const slice::Layer& l = f->Layers[i];
      EXPECT_EQ(l.LiftHeight, i < 4 ? c.bottomLift : c.lift) << c.name << " " << i;
      EXPECT_EQ(l.LiftSpeed, i < 4 ? c.bottomSpeed : c.speed) << c.name << " " << i;
      EXPECT_EQ(l.Lift2Height, i < 4 ? c.bottomLift2 : c.lift2) << c.name << " " << i;
    }
    // The file's own Lift2 follows the normal layers alone, whatever the bottom group holds, and
    // stays 0 when they lift in one stage.
    EXPECT_EQ(f->Lift2.Height, c.lift2) << c.name;
    EXPECT_EQ(f->Lift2.Speed, c.speed2) << c.name;
  }
}

TEST(Pws, ExtraValuesThatNoPrinterUsesAreRefusedByGroupStageAndName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    bool bottom;
    float TestLiftStages::*field;
    float value;
    std::string want;
  } cases[] = {
      {false, &TestLiftStages::Speed2MMPerS, nan,
       "pws: EXTRA: normal layers: stage 2: lift speed is not a number"},
      {true, &TestLiftStages::Height1MM, -2,
       "pws: EXTRA: bottom layers: stage 1: lift height -2 mm is outside 0 to 1000 mm"},
      {false, &TestLiftStages::Retract1MMPerS, 5000,
       "pws: EXTRA: normal layers: stage 1: retract speed 5000 mm/s is outside 0 to 1000 mm/s"},
      // Refused even where the count leaves the stage unused.
      {false, &TestLiftStages::Height2MM, 1e6f,
       "pws: EXTRA: normal layers: stage 2: lift height 1e+06 mm is outside 0 to 1000 mm"},
  };
  for (const Case& c : cases) {
    TestFile t = eightMillimetreLift();
    // The count is 1 although a second stage is filled in. checkStages runs before TwoStages is
    // asked, so a bad value in the unused stage is refused all the same.
    TestLiftStages g{1, 2, 1, 1.5f, 6, 1, 1.5f};
    g.*c.field = c.value;
    (c.bottom ? t.ExtraBottom : t.ExtraNormal) = g;
    EXPECT_EQ(openError(t), c.want);
  }
}

TEST(Pws, LayerValuesThatNoPrinterUsesAreRefusedByLayerAndName) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  // The zeros with an empty want pin the lower end of each range as accepted. NaN has a message of
  // its own, as it can't be placed inside or outside a range.
  struct Case {
    float TestLayer::*field;
    float value;
    std::string want;  // after "pws: "; empty: the file opens
  } cases[] = {
      {&TestLayer::ThicknessMM, nan, "layer 1: thickness is not a number"},
      {&TestLayer::ThicknessMM, -0.5f, "layer 1: thickness -0.5 mm is outside 0 to 10 mm"},
      {&TestLayer::ThicknessMM, 20, "layer 1: thickness 20 mm is outside 0 to 10 mm"},
      {&TestLayer::ThicknessMM, 0, ""},
      {&TestLayer::ExposureS, inf, "layer 1: exposure +Inf s is outside 0 to 3600 s"},
      {&TestLayer::ExposureS, -2, "layer 1: exposure -2 s is outside 0 to 3600 s"},
      {&TestLayer::ExposureS, 0, ""},
      {&TestLayer::LiftHeightMM, -1e9f, "layer 1: lift height -1e+09 mm is outside 0 to 1000 mm"},
      {&TestLayer::LiftHeightMM, nan, "layer 1: lift height is not a number"},
      {&TestLayer::LiftHeightMM, 0, ""},
  };
  for (const Case& c : cases) {
    TestFile t = threeLayers();
    // Only the middle row is changed, so the index in the message proves that the right row was
    // blamed; rows are counted from 0.
    t.Layers[1].*c.field = c.value;
    EXPECT_EQ(openError(t), c.want.empty() ? "opened" : "pws: " + c.want) << c.want;
  }
  const std::pair<float, std::string> speeds[] = {
      {nan, "pws: layer 2: lift speed is not a number"},
      {-3, "pws: layer 2: lift speed -3 mm/s is outside 0 to 1000 mm/s"},
      {0, "opened"},
  };
  for (const auto& [speed, want] : speeds) {
    TestFile t = threeLayers();
    t.Layers[2].LiftSpeedMMPerS = speed;
    EXPECT_EQ(openError(t), want);
  }
}

TEST(Pws, SummaryValuesMustBeNumbersAndNegativeOnesAreNotStated) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float TestFile::*field;
    float value;
    std::string want;
  } bad[] = {
      {&TestFile::VolumeML, nan, "pws: HEADER: volume NaN is not a finite number"},
      {&TestFile::WeightG, inf, "pws: HEADER: weight +Inf is not a finite number"},
      {&TestFile::Price, -inf, "pws: HEADER: price -Inf is not a finite number"},
  };
  // Each of the three values is checked by itself, weight included, although weight only serves to
  // work out the density.
  for (const Case& c : bad) {
    TestFile t = threeLayers();
    t.*c.field = c.value;
    EXPECT_EQ(openError(t), c.want);
  }
  TestFile t = threeLayers();
  // A negative volume becomes 0, and the density is formed only when volume and weight are both
  // above 0, so the valid weight of 2 yields none. The NaN build height is ignored instead of
  // failing the file, unlike a NaN in the summary.
  t.VolumeML = -1.4f;
  t.WeightG = 2;
  t.Price = -0.03f;
  t.MachineZMM = nan;
  auto f = OpenMemory(BuildTestFile(t));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Summary.VolumeML, 0);
  EXPECT_EQ(f->Summary.Cost, 0);
  EXPECT_EQ(f->Resin.Density, 0);
  EXPECT_EQ(f->Printer.BuildZ, 0);
}

TEST(Pws, MachineSectionSetsPitchAlongAndEncoding) {
  TestFile t;
  t.ResX = 1;
  t.ResY = 5120;
  // 126.48 mm over 5120 rows is 24.703125 µm, rounded to three decimals as 24.703. The pitch
  // across still comes from the header.
  t.DisplayHMM = 126.48f;
  auto f = OpenMemory(BuildTestFile(t));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Printer.PixelY, 24.703);
  EXPECT_EQ(f->Printer.PixelX, 50);

  // A display height giving no usable pitch leaves the header's.
  for (float bad : {std::numeric_limits<float>::infinity(), std::numeric_limits<float>::quiet_NaN(),
                    1e12f, -126.48f}) {
    // Infinity and 1e12 exceed the largest pitch, the negative height fails the test for being
    // above 0, and NaN fails both comparisons.
    t.DisplayHMM = bad;
    f = OpenMemory(BuildTestFile(t));
    ASSERT_TRUE(f.ok());
    EXPECT_EQ(f->Printer.PixelY, 50) << bad;
  }

  TestFile empty = threeLayers();
  empty.ImageFormat = "";
  EXPECT_EQ(openError(empty), "opened");

  TestFile other = threeLayers();
  // An encoding that MACHINE does name is binding: the file is refused before its layer table is
  // read.
  other.ImageFormat = "pwsImg";
  EXPECT_EQ(openError(other), "pws: layer encoding \"pwsImg\" not supported");

  TestFile none = threeLayers();
  none.Order = {"HEADER", "LAYERDEF"};
  f = OpenMemory(BuildTestFile(none));
  ASSERT_TRUE(f.ok());
  // Bytes in memory have no path, so there is no extension to take a name from.
  EXPECT_EQ(f->Printer.Name, "");
  EXPECT_TRUE(f->Previews.empty());

  // A MACHINE cut short by the end of the file is ignored, even with a bad
  // encoding in what is there.
  TestFile cut;
  cut.ImageFormat = "other";
  // MACHINE goes last so that the four bytes cut from the end fall within it. ReadMachine then
  // fails, and applyMachine falls back to "pw0Img" without seeing the other encoding.
  cut.Order = {"HEADER", "LAYERDEF", "MACHINE"};
  std::string bytes = BuildTestFile(cut);
  bytes.resize(bytes.size() - 4);
  f = OpenMemory(bytes);
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Printer.Name, "");
}

TEST(Pws, SectionTableSkipsBadAddressesAndFirstNameWins) {
  TestFile t = threeLayers();
  // 0 and 19 lie below the lowest address accepted, 20, and the third lies beyond the end of the
  // file. Each is skipped and the search goes on with the next slot, so the real sections behind
  // them are still found.
  t.LeadingAddresses = {0, 19, 0xFFFFFF00u};
  TestFile second = t;
  // The second HEADER differs only in its width, so a width of 16 shows that the first was used.
  second.ResX = 32;
  t.ExtraSections = {{"HEADER", TestHeaderData(second)}};
  auto f = OpenMemory(BuildTestFile(t));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(f->Printer.ResX, 16);
  EXPECT_EQ(f->LayerCount(), 3);
}

TEST(Pws, PreviewOfBadSizeIsSkipped) {
  for (auto [w, h] : {std::pair{4097u, 10u}, {10u, 4097u}, {0u, 5u}}) {
    TestFile t = threeLayers();
    t.PreviewW = w;
    t.PreviewH = h;
    auto f = OpenMemory(BuildTestFile(t));
    ASSERT_TRUE(f.ok()) << f.error().Message();
    EXPECT_TRUE(f->Previews.empty()) << w << "x" << h;
  }
  // Called directly because the opener drops a preview's error and the message would be lost. The
  // first four bytes are 0x1001 = 4097, little endian, and the last four are 10.
  auto p = ReadPreview(MemorySource(std::string("\x01\x10\0\0\0\0\0\0\x0a\0\0\0", 12)), 0);
  ASSERT_FALSE(p.ok());
  EXPECT_EQ(p.error().Message(), "bad preview size 4097x10");
}

TEST(Pws, DamagedFilesFailWithTheirReason) {
  using Edit = std::function<void(TestFile&)>;
  using Damage = std::function<void(std::string&)>;
  // Edits produce a well-formed file with odd contents; damage is for what the fields cannot
  // express, such as a broken magic or a missing tail. Either may be null.
  struct Case {
    const char* name;
    Edit edit;         // on the fields before writing
    Damage damage;     // on the written bytes
    std::string want;  // the message after "pws: " starts with this
  };
  // The copies are captured by value because the returned function is called long after this one
  // has ended.
  auto field = [](auto member, auto value) -> Edit {
    return [=](TestFile& t) { t.*member = value; };
  };
  // Resizing also lengthens: bytes shorter than n are filled up with zeros.
  auto cutTo = [](size_t n) -> Damage { return [=](std::string& b) { b.resize(n, '\0'); }; };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // The 40 byte case keeps its eight magic bytes and so gets as far as the size check, while the
  // six bytes "ANYCUB" already fail as another kind of file.
  const std::vector<Case> cases = {
      {"magic", nullptr, [](std::string& b) { b[0] = 'X'; }, "not a Photon Workshop file"},
      {"short", nullptr, cutTo(40), "the file is truncated"},
      {"short of other bytes", nullptr, [](std::string& b) { b = "ANYCUB"; },
       "not a Photon Workshop file"},
      {"no header", field(&TestFile::Order, std::vector<std::string>{"LAYERDEF"}), nullptr,
       "missing HEADER section"},
      {"no layerdef", field(&TestFile::Order, std::vector<std::string>{"HEADER", "MACHINE"}),
       nullptr, "missing LAYERDEF section"},
      {"width 0", field(&TestFile::ResX, 0u), nullptr, "bad geometry 0x8 @ 50µm"},
      {"height 0", field(&TestFile::ResY, 0u), nullptr, "bad geometry 16x0 @ 50µm"},
      {"pitch 0", field(&TestFile::PixelSizeUM, 0.0f), nullptr, "bad geometry 16x8 @ 0µm"},
      {"pitch negative", field(&TestFile::PixelSizeUM, -24.8f), nullptr,
       "bad geometry 16x8 @ -24.8µm"},
      {"pitch NaN", field(&TestFile::PixelSizeUM, nan), nullptr, "bad geometry 16x8 @ NaNµm"},
      {"pitch of a metre", field(&TestFile::PixelSizeUM, 1e6f), nullptr,
       "bad geometry 16x8 @ 1e+06µm"},
      {"side", field(&TestFile::ResX, 70000u), nullptr, "bad geometry 70000x8 @ 50µm"},
      {"pixels",
       [](TestFile& t) {
         // Each side is exactly at its limit of 65536, so only the pixel count can refuse it: 2^32
         // is over 2^30. Multiplied in 32 bits the product would be 0 and pass.
         t.ResX = 65536;
         t.ResY = 65536;
       },
       nullptr, "bad geometry 65536x65536 @ 50µm"},
      {"count", field(&TestFile::LayerCount, 1000u), cutTo(20000),
       "LAYERDEF: implausible layer count 1000"},
      {"count wraps 32 bits", field(&TestFile::LayerCount, 0x08000001u), nullptr,
       "LAYERDEF: implausible layer count 134217729"},
      {"records short",
       [](TestFile& t) {
         // LAYERDEF comes last and claims five records where one is written. Five are few enough
         // to pass the plausibility check, so it is the read past the end that fails.
         t.Order = {"HEADER", "LAYERDEF"};
         t.Layers = {layer("")};
         t.LayerCount = 5;
       },
       nullptr, "LAYERDEF: unexpected end of file"},
      {"header short",
       [](TestFile& t) {
         // HEADER is moved to the end and the layers are dropped so that cutting ten bytes
         // shortens the header itself.
         t.Order = {"LAYERDEF", "HEADER"};
         t.Layers.clear();
       },
       [](std::string& b) { b.resize(b.size() - 10); }, "HEADER: unexpected end of file"},
      {"layer past end", [](TestFile& t) { t.Layers[1].Length = 1u << 31; }, nullptr,
       "layer 1 data beyond end of file"},
      {"layer wraps 32 bits",
       [](TestFile& t) {
         // The sum is 0x100000010 in 64 bits, past the end of the file; in 32 bits it would wrap
         // to 0x10 and look valid.
         t.Layers[2].Address = 0xFFFFFFF0u;
         t.Layers[2].Length = 0x20;
       },
       nullptr, "layer 2 data beyond end of file"},
  };
  for (const Case& c : cases) {
    TestFile t = threeLayers();
    if (c.edit) c.edit(t);
    std::string bytes = BuildTestFile(t);
    if (c.damage) c.damage(bytes);
    auto r = OpenMemory(bytes);
    ASSERT_FALSE(r.ok()) << c.name;
    // rfind with position 0 matches only at the start, so this is a prefix test and the message
    // may go on after the wanted text.
    EXPECT_EQ(r.error().Message().rfind("pws: " + c.want, 0), 0u)
        << c.name << ": " << r.error().Message();
  }
}

TEST(Pws, OpenNamesThePathFirstInItsErrors) {
  fs::path missing = tempPath("missing.pwmb");
  fs::remove(missing);
  auto r = Open(missing);
  ASSERT_FALSE(r.ok());
  // This message lacks the ": pws" prefix because CheckReadableFile answers before Open adds it,
  // and the NotFound kind comes through for callers to test.
  EXPECT_EQ(r.error().Message(), "open " + missing.string() + ": No such file or directory");
  EXPECT_EQ(r.error().Kind(), core::ErrorKind::NotFound);

  fs::path bad = tempPath("bad.pwmb");
  TestFile t = threeLayers();
  t.Version = 300;
  ASSERT_TRUE(WriteTestFile(bad, t).ok());
  r = Open(bad);
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().Message(),
            bad.string() + ": pws: file version 300 not supported (need 515+)");
}

TEST(Pws, CurrencyIsTheCharacterOfItsCode) {
  // 0xD800 is a surrogate and 0x110000 lies just past the last code point, 0x10FFFF; neither is a
  // character, so both give the replacement character. Code 0 means no currency and gives no text.
  const std::pair<uint32_t, std::string> cases[] = {{0, ""},
                                                    {36, "$"},
                                                    {0xA5, "\u00a5"},
                                                    {0x20AC, "\u20ac"},
                                                    {0xD800, "\ufffd"},
                                                    {0x110000, "\ufffd"}};
  for (const auto& [code, want] : cases) EXPECT_EQ(Currency(code), want) << code;
}

TEST(Pws, LayersReadFromTheOpenFileOnEveryThread) {
  fs::path path = tempPath("threads.pwmx");
  TestFile t;
  // Each layer has a different number of lit pixels, so bytes taken from the wrong layer cannot
  // pass for the right ones.
  for (int i = 0; i < 40; ++i) t.Layers.push_back(layer(image(i * 3)));
  ASSERT_TRUE(WriteTestFile(path, t).ok());
  auto f = Open(path);
  ASSERT_TRUE(f.ok()) << f.error().Message();

  // One counter per thread, so the threads never write to the same element and need no lock. They
  // are read only after the joins.
  std::vector<int> bad(8, 0);
  std::vector<std::thread> threads;
  for (size_t w = 0; w < bad.size(); ++w) {
    threads.emplace_back([&, w] {
      for (int round = 0; round < 20; ++round) {
        for (int i = 0; i < 40; ++i) {
          // The threads start five layers apart, from 0 up to 35, so that they ask for different
          // parts of the file at the same time.
          auto enc = f->Codec->ReadLayer((i + static_cast<int>(w) * 5) % 40);
          if (!enc.ok() || *enc != t.Layers[static_cast<size_t>((i + w * 5) % 40)].Image) {
            ++bad[w];
          }
        }
      }
    });
  }
  for (auto& th : threads) th.join();
  for (int b : bad) EXPECT_EQ(b, 0);

  // These are the nearest indexes outside the valid 0 to 39; the codec checks both ends before it
  // looks up a row.
  for (int64_t i : {-1, 40}) {
    auto r = f->Codec->ReadLayer(i);
    ASSERT_FALSE(r.ok());
    EXPECT_EQ(r.error().Message(), "pws: layer " + std::to_string(i) + " out of range");
  }
  EXPECT_TRUE(f->Close().ok());
  // The codec object is still there after Close, but the source it reads from is closed, so a late
  // read comes back as an error.
  EXPECT_FALSE(f->Codec->ReadLayer(0).ok());
}

}  // namespace
}  // namespace pws
