/*
 * Runs Check against small hand-made profiles and against catalogue profiles, and pins the exact
 * wording, severity and order of the findings. The cases start from matching(), which agrees with
 * the common 0.05 mm preset, and change a few fields, so a finding can be traced to the field that
 * was changed. Range rules are tested on a profile without presets; preset rules need a catalogue
 * profile and a printer name that matches it. A reworded message in the checker has to be changed
 * here as well.
 */
#include "resin/check.h"

#include <gtest/gtest.h>

#include <utility>

namespace resin {
namespace {

const Profile& catalogProfile(const std::string& name) {
  // Parsed once and kept for the whole run, so the references handed out stay valid and several
  // tests share the same records; the const return keeps them from editing one.
  static auto cat = Catalog();
  for (const ProfilePtr& p : *cat) {
    if (p->Name == name) return *p;
  }
  static Profile none;
  // A fatal gtest macro cannot be used in a function that returns a value, so a wrong name is
  // recorded as a failure and an empty profile lets the test go on.
  ADD_FAILURE() << "no catalogue profile " << name;
  return none;
}

// The printer the catalogue's presets are for, as files name it.
constexpr const char* kM7 = "Anycubic Photon Mono M7";

// Settings that match the common 0.05 mm preset exactly.
slice::Settings matching() { return {4, 25, 2.0, 0.05, 8, 6}; }

// Joins the findings into one text with a line for each, so a single comparison covers severity,
// setting, message and order, and also fails on a finding that was not expected.
std::string summary(const std::vector<Finding>& fs) {
  std::string s;
  for (const Finding& f : fs)
    s += std::string(SeverityName(f.Severity)) + " " + f.Setting + ": " + f.Message + "\n";
  return s;
}

TEST(Check, RangesJudgeOnlyWhatIsSetAndNonZero) {
  Profile p;
  p.Name = "Mine";
  EXPECT_TRUE(Check(p, matching(), "").empty());
  p.LayerHeight = {0.03, 0.05};
  p.Exposure = {2, 3};
  p.BottomExposure = {0, 20};
  p.BottomLayers = {5, 8};
  p.LiftSpeed = {1, 4};
  auto fs = Check(p, matching(), "");
  // The size is asserted before indexing, so a missing finding ends the test with the summary
  // printed instead of reading past the vector.
  ASSERT_EQ(fs.size(), 3u) << summary(fs);
  EXPECT_EQ(fs[0].Message, "Bottom exposure 25.0 s is above Mine's maximum 20.0 s");
  EXPECT_EQ(fs[1].Message, "Bottom layers 4 is below Mine's minimum 5");
  EXPECT_EQ(fs[2].Message, "Lift speed 6.0 mm/s is above Mine's maximum 4.0 mm/s");
  for (const Finding& f : fs) EXPECT_EQ(f.Severity, Severity::Warn);

  slice::Settings s = matching();
  s.Exposure = 1.5;
  s.LayerHeight = 0.07;
  // A bottom exposure of 0 counts as not given, so its range stays silent. Bottom layers and lift
  // speed are still out of range, which is why the count below is a lower bound.
  s.BottomExposure = 0;
  fs = Check(p, s, "");
  ASSERT_GE(fs.size(), 2u);
  EXPECT_EQ(fs[0].Setting, "Layer height");
  EXPECT_EQ(fs[0].Message, "Layer height 0.070 mm is above Mine's maximum 0.050 mm");
  EXPECT_EQ(fs[1].Message, "Exposure 1.50 s is below Mine's minimum 2.00 s");

  // No bottom layers is a value the range judges; an empty file is not.
  s = matching();
  s.BottomLayers = 0;
  s.BottomExposure = 0;
  EXPECT_EQ(summary(Check(p, s, "")),
            "warn Lift speed: Lift speed 6.0 mm/s is above Mine's maximum 4.0 mm/s\n");
  // The layer count tells the two cases apart: with it left unset, 0 bottom layers is taken as
  // missing data, and with 400 layers it is a real value below the minimum of 5.
  s.Layers = 400;
  EXPECT_EQ(summary(Check(p, s, "")),
            "warn Bottom layers: Bottom layers 0 is below Mine's minimum 5\n"
            "warn Lift speed: Lift speed 6.0 mm/s is above Mine's maximum 4.0 mm/s\n");
}

// The other height has half as many layers for the same model, 1 - 0.05 / 0.10 = 50%. The speeds
// come from the preset time model: 3600 * 0.1 / 3.9 s is about 92 mm/h. The second profile has
// only the 0.05 mm preset, so there is nothing faster to suggest.
TEST(Check, MatchingCataloguePresetOnlySuggestsTheFasterHeight) {
  auto fs = Check(catalogProfile("Standard Resin"), matching(), "Anycubic Photon Mono M7");
  ASSERT_EQ(fs.size(), 1u) << summary(fs);
  EXPECT_EQ(fs[0].Severity, Severity::Tip);
  EXPECT_EQ(fs[0].Message,
            "Standard Resin has a 0.10 mm preset (~92 mm/h vs ~25 mm/h at 0.05 mm): 50% fewer "
            "layers if the detail is not needed.");
  EXPECT_TRUE(Check(catalogProfile("ABS-Like Resin 2.0"), matching(), kM7).empty());
}

// With a 2.0 s preset, 1.6 s is 80% and 2.6 s is 130%, and both pass; 1.5 s and 3.0 s do not. Too
// short is a warning because the print may fail, too long only an info. An exposure of 0 is not
// compared.
TEST(Check, ExposureAgainstThePresetHasInclusiveBounds) {
  const Profile& p = catalogProfile("ABS-Like Resin 2.0");  // 2.0 s preset
  struct Case {
    double exposure;
    const char* want;
  } cases[] = {
      {0, ""},
      {1.6, ""},
      {2.6, ""},
      {1.5,
       "warn Exposure: Exposure 1.50 s is well under the 2.0 s preset: risk of under-cure and "
       "failed supports.\n"},
      {3.0,
       "info Exposure: Exposure 3.00 s is over the 2.0 s preset: softer detail and 1.0 s more "
       "per layer.\n"},
  };
  for (const Case& c : cases) {
    slice::Settings s = matching();
    s.Exposure = c.exposure;
    EXPECT_EQ(summary(Check(p, s, kM7)), c.want) << c.exposure;
  }
}

// Too few bottom layers warn, too many only give a tip, and a count inside the range is silent.
// The cases also hold the singular "1 bottom layer", a preset with one number instead of a range,
// and the separate message for none at all.
TEST(Check, BottomLayersAgainstThePreset) {
  struct Case {
    const char* profile;
    int64_t layers;
    const char* want;
  } cases[] = {
      {"ABS-Like Resin 2.0", 3, ""},
      {"ABS-Like Resin 2.0", 2, "warn Bottom layers: 2 bottom layers, the preset wants 3–4.\n"},
      {"ABS-Like Resin 2.0", 1, "warn Bottom layers: 1 bottom layer, the preset wants 3–4.\n"},
      {"ABS-Like Resin 2.0", 8, "tip Bottom layers: 8 bottom layers, the preset needs only 3–4.\n"},
      {"BJD Wear-Resistant Resin", 4, ""},
      {"16K Standard Resin (Orange Red)", 4,
       "warn Bottom layers: 4 bottom layers, the preset wants 15.\n"},
      // Every layer has one exposure: a file with no bottom layers says so.
      {"ABS-Like Resin 2.0", 0,
       "warn Bottom layers: No bottom layers: every layer is exposed 2.00 s and the preset wants "
       "3–4 bottom layers of 25 s. The print may not hold to the plate.\n"},
  };
  for (const Case& c : cases) {
    const Profile& p = catalogProfile(c.profile);
    slice::Settings s = matching();
    s.Layers = 400;
    s.BottomLayers = c.layers;
    // Both exposures are taken from the profile's own first preset, so the layer count is the one
    // value that can differ and the expected text needs no other finding.
    s.BottomExposure = c.layers > 0 ? p.Presets[0].BottomExposure : 0;
    s.Exposure = p.Presets[0].Exposure;
    EXPECT_EQ(summary(Check(p, s, kM7)), c.want) << c.profile << " " << c.layers;
  }
}

// 19 s against 25 s and 8 mm/s against 6 mm/s are reported together, exposure first. Far too much
// bottom exposure, 41 s, is only a tip.
TEST(Check, BottomExposureAndLiftSpeedAgainstThePreset) {
  const Profile& p = catalogProfile("ABS-Like Resin 2.0");
  slice::Settings s = matching();
  s.BottomExposure = 19;
  s.LiftSpeed = 8;
  auto fs = Check(p, s, kM7);
  ASSERT_EQ(fs.size(), 2u) << summary(fs);
  EXPECT_EQ(fs[0].Message,
            "Bottom exposure 19 s is under the 25 s preset: the raft may not stick.");
  EXPECT_EQ(
      fs[1].Message,
      "Lift 8.0 mm/s is faster than the 6 mm/s preset: suction and layer-separation risk with "
      "this resin's viscosity.");
  s = matching();
  s.BottomExposure = 41;
  fs = Check(p, s, kM7);
  ASSERT_EQ(fs.size(), 1u);
  EXPECT_EQ(fs[0].Severity, Severity::Tip);
  EXPECT_EQ(fs[0].Setting, "Bottom exposure");
}

TEST(Check, OtherPrinterOrMissingHeightSkipsThePresets) {
  const Profile& p = catalogProfile("ABS-Like Resin 2.0");
  slice::Settings s = matching();
  // 9 s is far over the 2.0 s preset, so if exposure were compared it would add a finding; a lone
  // "Printer" finding proves the comparison was skipped.
  s.Exposure = 9;
  auto fs = Check(p, s, "Elegoo Saturn");
  ASSERT_EQ(fs.size(), 1u) << summary(fs);
  EXPECT_EQ(fs[0].Setting, "Printer");
  EXPECT_EQ(fs[0].Message,
            "ABS-Like Resin 2.0's presets are for the Anycubic Photon Mono M7 Pro; exposure is not "
            "compared on an Elegoo Saturn.");
  // The article follows the first letter of the printer name: "an" before a vowel, "a" otherwise.
  for (auto [printer, article] :
       {std::pair{"Anycubic Photon Mono X", "an Anycubic"}, {"Photon Mono X", "a Photon"}}) {
    auto other = Check(p, s, printer);
    ASSERT_EQ(other.size(), 1u) << printer;
    EXPECT_NE(other[0].Message.find(std::string("not compared on ") + article), std::string::npos)
        << other[0].Message;
  }
  // The nearest preset, 0.05 mm, is too far from 0.07 mm to judge by, so the check says so and
  // lists the heights it has. A height of 0 gives no finding, not even this one.
  s.LayerHeight = 0.07;
  fs = Check(p, s, kM7);
  ASSERT_EQ(fs.size(), 1u) << summary(fs);
  EXPECT_EQ(fs[0].Message,
            "No ABS-Like Resin 2.0 preset for 0.070 mm layers (it has 0.05 mm); exposure is not "
            "compared.");
  s.LayerHeight = 0;
  EXPECT_TRUE(Check(p, s, kM7).empty());

  // A file that names no printer may come from any: the presets of one
  // printer say nothing of it.
  s = matching();
  s.Exposure = 9;
  fs = Check(p, s, "");
  ASSERT_EQ(fs.size(), 1u) << summary(fs);
  EXPECT_EQ(fs[0].Setting, "Printer");
  EXPECT_EQ(fs[0].Message,
            "ABS-Like Resin 2.0's presets are for the Anycubic Photon Mono M7 Pro; the file does "
            "not name its printer, so exposure is not compared.");
  EXPECT_EQ(PresetHeights(catalogProfile("Standard Resin")), "0.05 mm, 0.1 mm");
}

// Case, doubled spaces, the maker's prefix and the "Pro" ending are ignored, but a different model
// number is not. The last pair pins a limit: the bare short names, without the rest of the model
// name, stay different.
TEST(Check, SameMachineNormalisesNames) {
  struct Case {
    const char *a, *b;
    bool same;
  } cases[] = {
      {"Anycubic Photon Mono M7 Pro", "photon mono m7 pro", true},
      {"Anycubic Photon Mono M7 Pro", "Photon  Mono  M7", true},
      {"ANYCUBIC  Photon Mono M7", "Anycubic Photon Mono M7 Pro", true},
      {"Anycubic Photon Mono M5", "Anycubic Photon Mono M7", false},
      {"M7 Pro", "M7", false},
  };
  for (const Case& c : cases) EXPECT_EQ(SameMachine(c.a, c.b), c.same) << c.a << " / " << c.b;
}

}  // namespace
}  // namespace resin
