/*
 * Pins down how a resin profile and a layer height become print settings, how a lift is split into
 * a peel and a second stage and joined again, how long a layer takes, and which settings are
 * refused. Many tests start from SettingsFor(nullptr, 0.05), a valid single-stage set, and change
 * a field or pass it through TwoStage. The default numbers checked first therefore carry into the
 * sums expected later, and changing a default shifts several tests at once.
 */
#include "prep/settings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "prep/prep.h"
#include "prep/profile.h"

namespace prep {
namespace {

// The other preset fields keep their own defaults, so the interpolation cases depend on height and
// exposure alone.
resin::Preset preset(double h, double exposure) {
  resin::Preset p;
  p.LayerHeight = h;
  p.Exposure = exposure;
  return p;
}

TEST(SettingsFor, WithoutResinGivesTheSingleStageDefaults) {
  pm7::Settings s = SettingsFor(nullptr, 0.05);
  EXPECT_EQ(s.LayerHeight, 0.05);
  EXPECT_EQ(s.Exposure, 2.5);
  EXPECT_EQ(s.BottomExposure, 25);
  EXPECT_EQ(s.BottomLayers, 4);
  EXPECT_EQ(s.TransitionLayers, 6);
  EXPECT_EQ(s.LiftHeight, 6);
  EXPECT_EQ(s.LiftSpeed, 3);
  EXPECT_EQ(s.BottomLiftHeight, 6);
  EXPECT_EQ(s.BottomLiftSpeed, 2);
  EXPECT_EQ(s.RetractSpeed, 6);
  EXPECT_EQ(s.OffTime, 0.5);
  EXPECT_FALSE(s.TwoStage());
}

// Between two presets the exposure is linear in the height; outside them it follows the square
// root of the height ratio to the nearest preset. At 0.04, halfway between the presets, that is
// 2.5; at 0.1, twice the 0.05 preset, 3 * sqrt(2) or about 4.24; at 0.015, half the 0.03 preset, 2
// * sqrt(0.5) or about 1.41.
TEST(SettingsFor, ExposureInterpolatesBetweenPresetsAndGrowsBeyondThem) {
  resin::Profile r;
  r.Presets = {preset(0.03, 2), preset(0.05, 3)};
  struct Case {
    double h, exposure;
  };
  for (Case c : {Case{0.04, 2.5}, Case{0.05, 3}, Case{0.1, 3 * std::sqrt(2.0)},
                 Case{0.015, 2 * std::sqrt(0.5)}}) {
    EXPECT_NEAR(presetExposure(r.Presets, c.h), c.exposure, 1e-12) << c.h;
    EXPECT_NEAR(SettingsFor(&r, c.h).Exposure, c.exposure, 1e-12) << c.h;
  }
  EXPECT_EQ(presetExposure({}, 0.05), 2.5);
}

// A range with both ends set counts as its middle: 2 to 3 gives 2.5 s and 6 to 8 gives 7 layers. A
// lower end of 0 does not take part, so {0, 3} gives 3 and not 1.5. Even the empty profile yields
// two-stage settings, unlike a null one.
TEST(SettingsFor, RangesGiveExposureAndBottomLayers) {
  struct Case {
    resin::Range exposure, bottomLayers;
    double liftSpeed;
    double wantExposure;
    int64_t wantBottom, wantTransition;
  };
  for (Case c : {
           Case{{2, 3}, {6, 8}, 0, 2.5, 7, 10},
           Case{{0, 3}, {4, 5}, 0, 3, 5, 10},   // 4.5 rounds to 5, the slow count stays 5
           Case{{0, 3}, {4, 5}, 12, 3, 3, 15},  // fast motion: 3 bottom layers
           Case{{}, {}, 0, 2.5, 5, 10},         // 4 default bottom layers become 5
       }) {
    resin::Profile r;
    r.Exposure = c.exposure;
    r.BottomLayers = c.bottomLayers;
    // The preset sits at the requested height and carries the expected exposure, so its lift speed
    // alone makes the difference: 12 mm/s turns 5 bottom and 10 transition layers into 3 and 15.
    if (c.liftSpeed > 0) {
      resin::Preset p;
      p.LayerHeight = 0.05;
      p.Exposure = c.wantExposure;
      p.LiftSpeed = c.liftSpeed;
      r.Presets = {p};
    }
    pm7::Settings s = SettingsFor(&r, 0.05);
    EXPECT_NEAR(s.Exposure, c.wantExposure, 1e-12);
    EXPECT_EQ(s.BottomLayers, c.wantBottom);
    EXPECT_EQ(s.TransitionLayers, c.wantTransition);
    EXPECT_TRUE(s.TwoStage());
  }
}

// The peel is 3 mm at no more than 2 mm/s in the slower cases, and 2 mm at 6 mm/s when the lift
// runs at 15. The second stage keeps the original speed and does not shrink to 0: a 3 mm lift
// becomes 3 + 1, and 4 mm at 15 mm/s becomes 2 + 4, so the total can exceed the lift asked for. A
// lift at 1 mm/s keeps that speed for its peel.
TEST(TwoStage, SplitsTheLiftByTheMachineMotion) {
  struct Case {
    double h, v;
    double first, firstSpeed, second;
  };
  for (Case c : {Case{6, 3, 3, 2, 3}, Case{3, 3, 3, 2, 1}, Case{5, 3, 3, 2, 2},
                 Case{4, 15, 2, 6, 4}, Case{4, 1, 3, 1, 1}}) {
    pm7::Settings s = SettingsFor(nullptr, 0.05);
    s.LiftHeight = c.h;
    s.LiftSpeed = c.v;
    pm7::Settings t = TwoStage(s);
    EXPECT_EQ(t.LiftHeight, c.first) << c.h << " at " << c.v;
    EXPECT_EQ(t.LiftSpeed, c.firstSpeed);
    EXPECT_EQ(t.RetractSpeed, c.firstSpeed);
    EXPECT_EQ(t.Lift2Height, c.second);
    EXPECT_EQ(t.Lift2Speed, c.v);
    EXPECT_EQ(t.Retract2Speed, c.v);
    EXPECT_EQ(t.BottomLiftHeight, 5);
    EXPECT_EQ(t.BottomRetract2Speed, 4);
    EXPECT_EQ(TwoStage(t).Lift2Height, t.Lift2Height);  // already two-stage
  }
  // A lift that does not move is not split and stays single-stage.
  pm7::Settings still = SettingsFor(nullptr, 0.05);
  still.LiftSpeed = 0;
  EXPECT_FALSE(TwoStage(still).TwoStage());
}

// Joining adds both heights and takes the second stage's speed. The default 6 mm comes back from 3
// + 3 at 3 mm/s and from 2 + 4 at 15 mm/s; a 3 mm lift would return as 4, because it is split into
// 3 + 1.
TEST(OneStage, UndoesTwoStageForLiftsAboveThePeel) {
  for (double v : {3.0, 15.0}) {
    pm7::Settings s = SettingsFor(nullptr, 0.05);
    s.LiftSpeed = v;
    pm7::Settings back = OneStage(TwoStage(s));
    EXPECT_FALSE(back.TwoStage());
    EXPECT_EQ(back.LiftHeight, 6) << v;
    EXPECT_EQ(back.LiftSpeed, v);
    EXPECT_EQ(back.BottomLift2Height, 0);
    EXPECT_EQ(back.BottomRetractSpeed, 3);  // kept as TwoStage set it
  }
}

// The first argument is the layer index: 10 lies past the 4 bottom layers, 0 is one of them. The
// first sum is 2 exposure + 0.5 rest + 6/3 up + 6/6 down = 5.5.
TEST(LayerSeconds, SumsExposureRestLiftAndRetract) {
  pm7::Settings s = SettingsFor(nullptr, 0.05);  // rest 0.5, retract 6, single stage
  EXPECT_DOUBLE_EQ(LayerSeconds(10, 2, 6, 3, s), 5.5);
  // A bottom layer without its own retract speed retracts at RetractSpeed.
  EXPECT_DOUBLE_EQ(LayerSeconds(0, 25, 6, 2, s), 25 + 0.5 + 3 + 1);
  s.BottomRetractSpeed = 3;
  EXPECT_DOUBLE_EQ(LayerSeconds(0, 25, 6, 2, s), 25 + 0.5 + 3 + 2);

  // The height passed in is the first stage only; the second comes from the settings. The peel
  // costs 3/2 s each way and the second stage 3/3 s each way, 7.5 s in all.
  pm7::Settings t = TwoStage(SettingsFor(nullptr, 0.05));  // 3 at 2, then 3 at 3
  EXPECT_DOUBLE_EQ(LayerSeconds(10, 2, 3, 2, t), 2 + 0.5 + 1.5 + 1.5 + 1 + 1);
  // Bottom: 5 mm at 2 up, 3 down, then 3 mm at 3 up, 4 down.
  EXPECT_DOUBLE_EQ(LayerSeconds(0, 25, 5, 2, t), 25 + 0.5 + 2.5 + 5.0 / 3 + 1 + 0.75);
}

TEST(ResinFor, CopiesTheProfileOrGivesTheDefaultResin) {
  pm7::Resin d = ResinFor(nullptr);
  EXPECT_EQ(d.Name, "resin");
  EXPECT_EQ(d.Density, 1.1);
  EXPECT_EQ(d.Price, 30);
  EXPECT_EQ(d.BottleML, 1000);
  EXPECT_EQ(d.Currency, "€");
  resin::Profile r;
  r.Name = "Grey";
  r.Density = 1.2;
  r.Price = 25;
  r.BottleML = 500;
  r.Currency = "$";
  pm7::Resin g = ResinFor(&r);
  EXPECT_EQ(g.Name, "Grey");
  EXPECT_EQ(g.BottleML, 500);
  EXPECT_EQ(g.Currency, "$");
}

TEST(SettingFaults, ZeroExposuresHeightsAndSpeedsCannotPrint) {
  const pm7::Settings one = SettingsFor(nullptr, 0.05);
  const pm7::Settings two = TwoStage(one);
  ASSERT_TRUE(two.TwoStage());
  EXPECT_TRUE(SettingFaults(one).empty());
  EXPECT_TRUE(SettingFaults(two).empty());
  EXPECT_TRUE(CheckPrintable(two).ok());
  struct Case {
    const char* what;
    bool twoStage;
    // A member pointer lets each row name the field to overwrite, so one loop serves them all.
    double pm7::Settings::*field;
    double value;
    std::vector<std::string> want;  // the faulty settings, as the fields name them
  };
  const Case cases[] = {
      {"exposure", false, &pm7::Settings::Exposure, 0, {"Exposure"}},
      {"negative exposure", true, &pm7::Settings::Exposure, -1, {"Exposure"}},
      {"NaN exposure", false, &pm7::Settings::Exposure, std::nan(""), {"Exposure"}},
      {"an hour and more", false, &pm7::Settings::Exposure, 3601, {"Exposure"}},
      {"bottom exposure", false, &pm7::Settings::BottomExposure, 0, {"Bottom exposure"}},
      {"lift height", false, &pm7::Settings::LiftHeight, 0, {"Lift height"}},
      {"peel height", true, &pm7::Settings::LiftHeight, 0, {"Peel height"}},
      {"lift speed", false, &pm7::Settings::LiftSpeed, 0, {"Lift speed"}},
      {"peel speed", true, &pm7::Settings::LiftSpeed, 0, {"Peel speed"}},
      {"retract", false, &pm7::Settings::RetractSpeed, 0, {"Retract speed"}},
      {"last mm down", true, &pm7::Settings::RetractSpeed, 0, {"Last mm down at"}},
      {"second-stage retract", true, &pm7::Settings::Retract2Speed, 0, {"Retract speed"}},
      {"unused second-stage retract", false, &pm7::Settings::Retract2Speed, 0, {}},
      {"bottom lift height", false, &pm7::Settings::BottomLiftHeight, 0, {"Bottom lift height"}},
      {"bottom lift speed", true, &pm7::Settings::BottomLiftSpeed, 0, {"Bottom lift speed"}},
      {"a rest of 0 prints", false, &pm7::Settings::OffTime, 0, {}},
  };
  // Some fields are reported under another name once the lift has two stages: LiftHeight turns
  // from Lift height into Peel height, and the name Retract speed passes from RetractSpeed to
  // Retract2Speed. Each row starts from a fresh valid copy, so its fault cannot leak into the
  // next.
  for (const Case& c : cases) {
    pm7::Settings s = c.twoStage ? two : one;
    s.*c.field = c.value;
    std::vector<std::string> got;
    for (const SettingFault& f : SettingFaults(s)) got.push_back(f.Setting);
    EXPECT_EQ(got, c.want) << c.what;
    EXPECT_EQ(CheckPrintable(s).ok(), c.want.empty()) << c.what;
  }
}

TEST(SettingFaults, BottomValuesCountOnlyWithBottomLayersAndAllFaultsAreTold) {
  pm7::Settings s = SettingsFor(nullptr, 0.05);
  s.BottomExposure = s.BottomLiftHeight = s.BottomLiftSpeed = 0;
  s.BottomLayers = 0;
  // Transition layers bring the bottom exposure back into play, but not the bottom lift.
  s.TransitionLayers = 3;  // they step down from the bottom exposure
  ASSERT_EQ(SettingFaults(s).size(), 1u);
  EXPECT_EQ(SettingFaults(s)[0].Setting, "Bottom exposure");
  s.TransitionLayers = 0;
  EXPECT_TRUE(SettingFaults(s).empty());

  pm7::Settings peel = TwoStage(SettingsFor(nullptr, 0.05));
  peel.Exposure = 0;
  peel.LiftSpeed = 0;
  peel.RetractSpeed = 0;
  // The message joins all faults with semicolons, exposure first, then lift, then retract.
  const core::Status st = CheckPrintable(peel);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(),
            "these print settings cannot print: Exposure 0 s: no layer would cure; Peel speed 0 "
            "mm/s: the plate would never rise; Last mm down at 0 mm/s: the plate would never come "
            "back down");
  // Both speeds are still 0 here, so index 0 relies on the exposure fault being listed first.
  peel.Exposure = 4000;
  EXPECT_EQ(SettingFaults(peel)[0].Text(),
            "Exposure 4000 s: more than a print file can state (3600 s)");
}

TEST(SettingFaults, SlicingRefusesSettingsThatCannotPrint) {
  Prepared p;
  p.Printer = Printers().front();
  p.Settings = SettingsFor(nullptr, 0.05);
  p.Settings.LiftSpeed = 0;
  // The settings message has to come back even with an empty first argument and a null second one.
  auto job = p.Slice({}, nullptr);
  ASSERT_FALSE(job.ok());
  EXPECT_EQ(job.error().Message(),
            "these print settings cannot print: Lift speed 0 mm/s: the plate would never rise");
}

}  // namespace
}  // namespace prep
