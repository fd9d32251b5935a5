/*
 * Tests the profile record without a store: range text, slugs, cloning, import from a print file,
 * the YAML form, the built-in catalogue and the preset time model. Expected numbers are worked out
 * by hand from the formulas, so a change to the time model or the catalogue shows up here. Tests
 * that read the catalogue depend on its order, because they pick profiles by index.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "resin/resin.h"

namespace resin {
namespace {

// The trailing arguments default to unset, so a test spells out only the values it depends on.
Preset preset(double height, double exposure, double off = 0, double lift = 0, double speed = 0,
              double bottomExposure = 0, Range bottomLayers = {}) {
  return {height, exposure, off, lift, speed, bottomExposure, bottomLayers};
}

// A maximum of 0 means absent, so {0.05, 0} prints the minimum alone, while {0, 6} prints as an
// upper limit. The last case shows that very small and very large bounds switch to exponent form.
TEST(Range, TextShowsOneBoundBothOrAnUpperLimit) {
  struct Case {
    Range r;
    const char* want;
  } cases[] = {
      {{3, 4}, "3–4"},
      {{5, 5}, "5"},
      {{0.05, 0}, "0.05"},
      {{0, 6}, "<=6"},
      {{1e-5, 1e6}, "1e-05–1e+06"},
  };
  for (const Case& c : cases) EXPECT_EQ(c.r.String(), c.want);
  EXPECT_FALSE(Range{}.Set());
  EXPECT_TRUE((Range{0, 6}.Set()));
}

// The "ü" is two bytes in UTF-8, yet they form one run and give a single "-". Names with no usable
// character fall back to "resin", so a file name is never just an extension.
TEST(Profile, SlugKeepsLowerCaseLettersAndDigits) {
  struct Case {
    const char* name;
    const char* want;
  } cases[] = {
      {"16K Standard Resin (Orange Red)", "16k-standard-resin-orange-red"},
      {"My Resin!", "my-resin"},
      {"?!*", "resin"},
      {"", "resin"},
      {"Grün/Blau", "gr-n-blau"},
      {"../../etc", "etc"},
  };
  for (const Case& c : cases) EXPECT_EQ(Slug(c.name), c.want) << c.name;
}

TEST(Profile, CloneIsANewUserProfileAndCostNeedsABottle) {
  Profile p;
  p.Name = "A";
  p.Builtin = true;
  p.FileName = "a.yaml";
  p.Presets = {preset(0.05, 2)};
  p.Price = 20;
  p.BottleML = 1000;
  Profile c = p.Clone();
  EXPECT_FALSE(c.Builtin);
  EXPECT_EQ(c.FileName, "");
  ASSERT_EQ(c.Presets.size(), 1u);
  // Changing the copy must not reach the original, which shows that the presets are copied and not
  // shared.
  c.Presets[0].Exposure = 9;
  EXPECT_EQ(p.Presets[0].Exposure, 2);
  EXPECT_DOUBLE_EQ(p.CostPerML(), 0.02);
  p.BottleML = 0;
  EXPECT_EQ(p.CostPerML(), 0);
  // NaN is not greater than 0, so it takes the same path as a missing bottle size and the cost
  // does not turn into NaN.
  p.BottleML = NAN;
  EXPECT_EQ(p.CostPerML(), 0);
}

// The placeholder name is replaced by the file's base name without its directory; a real name such
// as "Grey" is kept. The note names the source file, and the result is a user profile.
TEST(Profile, FromFileNamesPlaceholderResinsAfterTheFile) {
  slice::File f;
  f.Path = "/prints/cube.pm7";
  f.Resin = {"default_resin", 1.1, 30, 500, "$"};
  Profile p = FromFile(f);
  EXPECT_EQ(p.Name, "Resin from cube.pm7");
  EXPECT_EQ(p.Notes, "Imported from cube.pm7");
  EXPECT_EQ(p.Density, 1.1);
  EXPECT_EQ(p.BottleML, 500);
  EXPECT_EQ(p.Currency, "$");
  EXPECT_FALSE(p.Builtin);
  f.Resin.Name = "Grey";
  EXPECT_EQ(FromFile(f).Name, "Grey");
}

// The values are chosen to be hard to write: quotes and a colon in the name, a brand whose text is
// the word null, a line break in the notes, and ranges with only one bound set. The second preset
// leaves most fields at 0 and must still come back equal.
TEST(Profile, YamlRoundTripKeepsEveryField) {
  Profile p;
  p.Name = "Name \"quoted\": null";
  p.Brand = "null";
  p.Type = "tough";
  p.Density = 1.125;
  p.Price = 30.59;
  p.BottleML = 889;
  p.Currency = "€";
  p.LayerHeight = {0.03, 0.1};
  p.Exposure = {0, 3};
  p.BottomExposure = {20, 0};
  p.BottomLayers = {3, 5};
  p.LiftSpeed = {1, 6};
  p.Printer = "Photon";
  p.Presets = {preset(0.05, 2, 0.5, 8, 6, 25, {3, 4}), preset(0.1, 2.2)};
  p.Viscosity = {283, 283};
  p.Hardness = {82, 84};
  p.Elongation = {60, 72};
  p.Shrinkage = {5.1, 6.2};
  p.Wash = "IPA";
  p.VatTemp = {28, 30};
  p.Notes = "line one\nline two: 50%";
  auto text = EncodeYAML(p);
  ASSERT_TRUE(text.ok()) << text.error().Message();
  // Checks the written text as well as the value read back, since a number padded with extra
  // digits could still read back equal.
  EXPECT_NE(text->find("density: 1.125\n"), std::string::npos) << *text;
  auto back = DecodeYAML(*text);
  ASSERT_TRUE(back.ok()) << back.error().Message();
  EXPECT_EQ(back->Name, p.Name);
  EXPECT_EQ(back->Brand, "null");
  EXPECT_EQ(back->Currency, "€");
  EXPECT_EQ(back->Notes, p.Notes);
  EXPECT_EQ(back->Price, 30.59);
  EXPECT_EQ(back->Exposure, p.Exposure);
  EXPECT_EQ(back->BottomExposure, p.BottomExposure);
  EXPECT_EQ(back->Viscosity, p.Viscosity);
  EXPECT_EQ(back->VatTemp, p.VatTemp);
  EXPECT_EQ(back->Presets, p.Presets);
}

TEST(Profile, YamlLeavesOutEmptyValuesAndRejectsWrongShapes) {
  Profile p;
  p.Name = "Bare";
  auto text = EncodeYAML(p);
  ASSERT_TRUE(text.ok());
  // Empty text, unset ranges and an empty preset list leave no key behind, whereas the name and
  // the three plain numbers are written even when they are 0.
  for (const char* key : {"brand", "presets", "layer_height_mm", "notes", "currency"}) {
    EXPECT_EQ(text->find(key), std::string::npos) << key;
  }
  for (const char* key : {"name", "density", "price", "bottle_ml"}) {
    EXPECT_NE(text->find(key), std::string::npos) << key;
  }
  // Errors say where and what in the program's words, never naming the
  // YAML library.
  const std::pair<const char*, const char*> bad[] = {
      {"name: [unclosed", "line 1, column 1: end of sequence flow not found"},
      {"- a\n- b\n", "expected a mapping of profile keys"},
      {"exposure_s: 5\n", "exposure_s: expected a mapping with min and max"},
      {"name: Mine\nprice: cheap\n", "line 2, column 8: price: expected a number"},
      {"presets: {a: 1}\n", "presets: expected a list"},
  };
  for (const auto& [text, want] : bad) {
    auto r = DecodeYAML(text);
    ASSERT_FALSE(r.ok()) << text;
    EXPECT_EQ(r.error().Message(), want) << text;
  }
  // An empty document is accepted as a profile with nothing set; the store then names it after its
  // file.
  EXPECT_TRUE(DecodeYAML("").ok());
}

TEST(Catalog, SeventeenBuiltinProfilesWithBottlesAndHeightRanges) {
  auto cat = Catalog();
  ASSERT_TRUE(cat.ok()) << cat.error().Message();
  ASSERT_EQ(cat->size(), 17u);
  for (const ProfilePtr& p : *cat) {
    EXPECT_TRUE(p->Builtin) << p->Name;
    // Density is in g/ml, so this is the volume in ml of 1000 g of resin, rounded to a whole
    // number.
    EXPECT_EQ(p->BottleML, std::round(1000 / p->Density)) << p->Name;
    EXPECT_TRUE(p->LayerHeight.Set()) << p->Name;
    // Built-in profiles give exposure only through their presets, so the settings check has no
    // exposure range to judge them by.
    EXPECT_FALSE(p->Exposure.Set()) << p->Name;
    EXPECT_EQ(p->Currency, "€");
    EXPECT_EQ(p->Printer, "Anycubic Photon Mono M7 Pro");
    EXPECT_FALSE(p->Notes.empty());
  }
  const Profile& std0 = *cat->front();
  EXPECT_EQ(std0.Name, "Standard Resin");
  EXPECT_EQ(std0.BottleML, 885);
  EXPECT_EQ(std0.LayerHeight, (Range{0.05, 0.1}));
  EXPECT_EQ(cat->back()->Name, "Plant-Based UV Resin 2.0");
  EXPECT_EQ((*cat)[2]->BottleML, 930);
  EXPECT_EQ((*cat)[2]->LayerHeight, (Range{0.05, 0.05}));
  EXPECT_EQ((*cat)[4]->Viscosity, (Range{283, 283}));
  // Every call gives new records.
  auto again = Catalog();
  ASSERT_TRUE(again.ok());
  // Both catalogues are still alive here, so different addresses mean separate records, and
  // editing one result cannot change the other.
  EXPECT_NE(again->front().get(), cat->front().get());
}

// The table covers both lift models, a lift speed of 0, which drops the lift and leaves 2.5 s, and
// a 2 mm lift. That one is shorter than the 3 mm peel, so the remainder is raised to 1 mm: 2.5 + 3
// + 2 * 1 / 6.
TEST(Preset, LayerTimeAndBuildSpeed) {
  Preset common{0.05, 2.0, 0.5, 8, 6, 25, {3, 4}};
  struct Case {
    Preset p;
    double seconds, mmPerHour;
  } cases[] = {
      {common, 7.1666667, 25.12},
      {preset(0.1, 2.2, 0.5, 4, 15), 3.9, 92.31},
      {preset(0.1, 1.4, 0.5, 4, 15), 3.1, 116.13},
      {preset(0.05, 1.5, 0.5, 4, 15), 3.2, 56.25},
      {preset(0.05, 2, 0.5, 8, 0), 2.5, 72},
      {preset(0.05, 2, 0.5, 2, 6), 2.5 + 3 + 2.0 / 6, 0},
      {preset(0, 0), 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_NEAR(c.p.LayerTime(), c.seconds, 1e-6) << c.p.LayerHeight;
    // An expected speed of 0 in the table means the speed is not compared for that case.
    if (c.mmPerHour != 0) {
      EXPECT_NEAR(c.p.MMPerHour(), c.mmPerHour, 0.01);
    }
  }
  EXPECT_EQ(preset(0.05, 0).MMPerHour(), 0);
}

TEST(Preset, NearestPresetTiesToTheEarlierAndFastestIsACopy) {
  auto cat = Catalog();
  ASSERT_TRUE(cat.ok());
  const Profile& standard = *cat->front();
  EXPECT_EQ(standard.PresetFor(0.07)->LayerHeight, 0.05);
  EXPECT_EQ(standard.PresetFor(0.08)->LayerHeight, 0.1);
  Profile tie;
  // 0.25, 0.5 and 0.75 are exact in binary, so both distances are exactly 0.25 and the case is a
  // true tie. Heights such as 0.05 and 0.1 could differ by a rounding error.
  tie.Presets = {preset(0.25, 1), preset(0.75, 2)};
  EXPECT_EQ(tie.PresetFor(0.5)->LayerHeight, 0.25);
  EXPECT_EQ(Profile{}.PresetFor(0.05), nullptr);
  EXPECT_FALSE(Profile{}.FastestPreset().has_value());

  const Profile& fast = *(*cat)[11];
  // Confirms that the index still points at the intended profile before its presets are judged.
  ASSERT_EQ(fast.Name, "High Speed Resin 2.0");
  EXPECT_EQ(fast.FastestPreset()->LayerHeight, 0.1);
  EXPECT_EQ((*cat)[2]->FastestPreset(), (*cat)[2]->Presets[0]);
}

}  // namespace
}  // namespace resin
