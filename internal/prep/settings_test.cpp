#include "prep/settings.h"

#include <gtest/gtest.h>

#include <cmath>

#include "prep/profile.h"

namespace prep {
namespace {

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
  pm7::Settings still = SettingsFor(nullptr, 0.05);
  still.LiftSpeed = 0;
  EXPECT_FALSE(TwoStage(still).TwoStage());
}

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

TEST(LayerSeconds, SumsExposureRestLiftAndRetract) {
  pm7::Settings s = SettingsFor(nullptr, 0.05);  // rest 0.5, retract 6, single stage
  EXPECT_DOUBLE_EQ(LayerSeconds(10, 2, 6, 3, s), 5.5);
  // A bottom layer without its own retract speed retracts at RetractSpeed.
  EXPECT_DOUBLE_EQ(LayerSeconds(0, 25, 6, 2, s), 25 + 0.5 + 3 + 1);
  s.BottomRetractSpeed = 3;
  EXPECT_DOUBLE_EQ(LayerSeconds(0, 25, 6, 2, s), 25 + 0.5 + 3 + 2);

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

}  // namespace
}  // namespace prep
