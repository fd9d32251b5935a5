/*
 * Checks how a profile scales motion settings, which exposure and lift a layer gets, and how user
 * profiles survive the trip through their YAML file. The first tests run two fixed settings
 * records, a single-stage one and a two-stage one built from it, through Apply and LayerParams and
 * compare the results with hand-worked numbers. The file tests share a fixture that provides an
 * empty temporary directory, and use both SaveProfiles and hand-written YAML as input for
 * LoadProfiles.
 */
#include "prep/profile.h"

#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>
#include <random>

#include "core/file.h"
#include "core/testdir.h"

namespace prep {
namespace {

// The expected numbers below are worked from these values, so a change here shifts them: the 18 in
// the exposure cases is BottomExposure 20 minus Exposure 2.
pm7::Settings singleStage() {
  pm7::Settings s;
  s.LayerHeight = 0.05;
  s.Exposure = 2;
  s.BottomExposure = 20;
  s.BottomLayers = 4;
  s.TransitionLayers = 6;
  s.LiftHeight = 6;
  s.LiftSpeed = 3;
  s.BottomLiftHeight = 7;
  s.BottomLiftSpeed = 1.5;
  s.RetractSpeed = 6;
  s.OffTime = 0.5;
  return s;
}

// Exposures, layer counts, bottom values and rest stay those of singleStage, and the two stages of
// 3 mm add up to its 6 mm lift.
pm7::Settings twoStage() {
  pm7::Settings s = singleStage();
  s.LiftHeight = 3;
  s.LiftSpeed = 2;
  s.RetractSpeed = 2;
  s.Lift2Height = 3;
  s.Lift2Speed = 3;
  s.Retract2Speed = 3;
  return s;
}

TEST(Profile, ApplyScalesOnlyTheNormalLayersMotionAndRest) {
  const auto& b = BuiltinProfiles();
  ASSERT_EQ(b.size(), 3u);
  EXPECT_EQ(b[0].Name, "Slow & safe");
  EXPECT_EQ(b[1].Name, "Balanced");
  EXPECT_EQ(b[2].Name, "Fast");

  // The results correspond to factors of 0.8 on height, 1.6 on speeds and 0.5 on rest: 6 mm
  // becomes 4.8, 3 and 6 mm/s become 4.8 and 9.6, and 0.5 s becomes 0.25.
  pm7::Settings fast = b[2].Apply(singleStage());
  EXPECT_DOUBLE_EQ(fast.LiftHeight, 4.8);
  EXPECT_DOUBLE_EQ(fast.LiftSpeed, 4.8);
  EXPECT_DOUBLE_EQ(fast.RetractSpeed, 9.6);
  EXPECT_DOUBLE_EQ(fast.OffTime, 0.25);
  EXPECT_EQ(fast.BottomLiftHeight, 7);
  EXPECT_EQ(fast.BottomLiftSpeed, 1.5);
  EXPECT_EQ(fast.Exposure, 2);

  // Two-stage: the peel is never sped up, only the second stage is.
  pm7::Settings f2 = b[2].Apply(twoStage());
  EXPECT_DOUBLE_EQ(f2.LiftSpeed, 2);
  EXPECT_DOUBLE_EQ(f2.RetractSpeed, 2);
  EXPECT_DOUBLE_EQ(f2.Lift2Speed, 4.8);
  EXPECT_DOUBLE_EQ(f2.Retract2Speed, 4.8);
  EXPECT_DOUBLE_EQ(f2.LiftHeight, 3);
  EXPECT_DOUBLE_EQ(f2.Lift2Height, 2.4);

  // A factor below 1 does reach the peel speed: 2 × 0.6 = 1.2. The height factor still touches
  // only the second stage, 3 × 1.25 = 3.75.
  pm7::Settings slow = b[0].Apply(twoStage());
  EXPECT_DOUBLE_EQ(slow.LiftSpeed, 1.2);
  EXPECT_DOUBLE_EQ(slow.Lift2Speed, 1.8);
  EXPECT_DOUBLE_EQ(slow.LiftHeight, 3);
  EXPECT_DOUBLE_EQ(slow.Lift2Height, 3.75);

  pm7::Settings none = Profile{"x", 0, 0, -1}.Apply(singleStage());
  EXPECT_EQ(none.LiftSpeed, 3);
  EXPECT_EQ(none.RetractSpeed, 6);
  EXPECT_EQ(none.LiftHeight, 6);
  EXPECT_EQ(none.OffTime, 0.5);
}

TEST(LayerParams, BottomTransitionAndNormalExposures) {
  pm7::Settings s = singleStage();  // bottom 20 s, normal 2 s, 4 + 6 layers
  struct Case {
    int64_t layer;
    double exposure;
  };
  // The 18 s between bottom and normal exposure are split into TransitionLayers + 1 = 7 equal
  // steps. Layer 4 is already one step down and layer 9 six steps down, so layer 10 reaches 2 s
  // without any value being repeated.
  for (Case c : {Case{0, 20}, Case{3, 20}, Case{4, 20 - 18.0 / 7}, Case{9, 20 - 18.0 * 6 / 7},
                 Case{10, 2}, Case{500, 2}}) {
    EXPECT_NEAR(LayerParams(c.layer, {}, 0, s).Exposure, c.exposure, 1e-12) << c.layer;
  }
  s.TransitionLayers = 0;
  EXPECT_EQ(LayerExposure(s, 3), 20);
  EXPECT_EQ(LayerExposure(s, 4), 2);
  LayerParam bottom = LayerParams(1, {}, 0, s);
  EXPECT_EQ(bottom.LiftHeightMM, 7);
  EXPECT_EQ(bottom.LiftSpeed, 1.5);
}

TEST(LayerParams, LargeLayersLiftSlowerAndHigher) {
  pm7::Settings s = singleStage();
  Split split{1000, 0.6, 1.5};
  struct Case {
    int64_t layer;
    double area, speed, height;
  };
  // An area of exactly 1000 does not trigger the adjustment. At 1500 the lift becomes 3 × 0.6 =
  // 1.8 mm/s and 6 × 1.5 = 9 mm; at 2500 the speed factor counts twice (0.36) but the height
  // factor still once. Layer 2 is a bottom layer and keeps its own lift whatever its area.
  for (Case c : {Case{20, 1000, 3, 6}, Case{20, 1500, 1.8, 9}, Case{20, 2500, 3 * 0.36, 9},
                 Case{2, 5000, 1.5, 7}}) {
    LayerParam p = LayerParams(c.layer, split, c.area, s);
    EXPECT_NEAR(p.LiftSpeed, c.speed, 1e-12) << c.area;
    EXPECT_NEAR(p.LiftHeightMM, c.height, 1e-12) << c.area;
  }
  EXPECT_EQ(LayerParams(20, {0, 0.6, 1.5}, 1e9, s).LiftSpeed, 3);
}

class ProfilesFile : public testing::Test {
 protected:
  void SetUp() override {
    // The random number and the test name keep tests that run at the same time out of each other's
    // directory.
    dir_ = std::filesystem::temp_directory_path() /
           ("prep_profiles_" + std::to_string(std::random_device{}()) + "_" +
            testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(ProfilesFile, RoundTripsAndDropsIncompleteEntries) {
  auto path = dir_ / "profiles.yaml";
  auto missing = LoadProfiles(path);
  ASSERT_TRUE(missing.ok()) << missing.error().Message();
  EXPECT_TRUE(missing->empty());

  std::vector<Profile> in = {{"Mine: \"quoted\" & odd", 1.1, 0.7, 1.3}, {"Gentle", 1.5, 0.3, 3}};
  ASSERT_TRUE(SaveProfiles(path, in).ok());
  EXPECT_TRUE(core::TemporariesIn(dir_).empty());
  auto back = LoadProfiles(path);
  ASSERT_TRUE(back.ok()) << back.error().Message();
  EXPECT_EQ(*back, in);

  // A has a rest of 0, the second entry an empty name and B no rest at all, so only C remains; its
  // unknown key is ignored.
  std::ofstream(path) << "profiles:\n"
                         "  - {name: A, lift_height: 1, lift_speed: 1, rest: 0}\n"
                         "  - {name: '', lift_height: 1, lift_speed: 1, rest: 1}\n"
                         "  - {name: B, lift_height: 1, lift_speed: 2}\n"
                         "  - {name: C, lift_height: 1, lift_speed: 2, rest: 0.5, extra: 1}\n";
  back = LoadProfiles(path);
  ASSERT_TRUE(back.ok()) << back.error().Message();
  ASSERT_EQ(back->size(), 1u);
  EXPECT_EQ((*back)[0], (Profile{"C", 1, 2, 0.5}));
}

TEST_F(ProfilesFile, SavingRefusesWhatLoadingWouldDrop) {
  auto path = dir_ / "profiles.yaml";
  ASSERT_TRUE(SaveProfiles(path, {{"Kept", 1, 1, 1}}).ok());
  // One defect per profile: an empty name, a zero rest, a NaN height factor and a negative speed
  // factor.
  for (const Profile& bad : {Profile{"", 1, 1, 1}, Profile{"A", 1, 1, 0},
                             Profile{"B", std::nan(""), 1, 1}, Profile{"C", 1, -1, 1}}) {
    auto s = SaveProfiles(path, {{"Kept", 1, 1, 1}, bad});
    ASSERT_FALSE(s.ok()) << bad.Name;
    EXPECT_NE(s.error().Message().find("needs a name and factors above 0"), std::string::npos);
  }
  auto back = LoadProfiles(path);
  ASSERT_TRUE(back.ok());
  EXPECT_EQ(*back, (std::vector<Profile>{{"Kept", 1, 1, 1}}));
}

TEST_F(ProfilesFile, BrokenYamlIsAnErrorNotAnException) {
  auto path = dir_ / "profiles.yaml";
  // In turn: an unclosed list, a map where the list belongs, a factor that is not a number, and a
  // list at the top level.
  for (const char* text :
       {"profiles: [", "profiles: {a: 1}", "profiles:\n  - {name: A, rest: x}", "- 1\n- 2\n"}) {
    std::ofstream(path) << text;
    auto r = LoadProfiles(path);
    ASSERT_FALSE(r.ok()) << text;
    // Searching backwards from position 0 can match only at the start, so this checks that the
    // message begins with the file name.
    EXPECT_EQ(r.error().Message().rfind("profiles.yaml: ", 0), 0u) << r.error().Message();
    EXPECT_EQ(r.error().Message().find("yaml-cpp"), std::string::npos) << r.error().Message();
  }
  std::ofstream(path) << "profiles:\n  - {name: A, rest: x}";
  // Line and column count from 1 and point at the value: x is the 21st character of the second
  // line.
  EXPECT_EQ(LoadProfiles(path).error().Message(),
            "profiles.yaml: line 2, column 21: rest: expected a number");
  auto unwritable = SaveProfiles(dir_ / "no" / "such" / "profiles.yaml", {{"A", 1, 1, 1}});
  EXPECT_FALSE(unwritable.ok());
}

}  // namespace
}  // namespace prep
