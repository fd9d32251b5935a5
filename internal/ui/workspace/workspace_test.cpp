/*
 * Checks the computations behind the Prepare panels by calling them directly, with no ImGui frame
 * open. The print settings come first (layer choices, field limits, profiles, lift stages, time
 * estimate), then the orientation suggestions, then the plate edge and support texts. The
 * suggestion tests build their candidates with two small helpers, and no state is shared between
 * tests. Many expectations are whole user-facing strings, so a change of wording or rounding in a
 * panel has to be made here too.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

#include "prep/settings.h"
#include "support/support.h"
#include "ui/shell/loading.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/suggestions/suggestions.h"
#include "ui/workspace/supports/supportspanel.h"
#include "ui/workspace/workspace.h"

namespace ui {
namespace {

// A candidate with only the fields the suggestions read here. Lower scores are better; the default
// height and resin suit tests that do not compare them.
orient::Candidate cand(mesh::Vec down, double score, bool fits, double height = 10,
                       double supportML = 1) {
  orient::Candidate c;
  c.Down = down;
  c.Score = score;
  c.M.Fits = fits;
  c.M.HeightMM = height;
  c.M.SupportML = supportML;
  return c;
}

// A unit direction turned from straight down towards +X: 0 gives (0, 0, -1), 90 gives (1, 0, 0)
// and 180 points up.
mesh::Vec tilted(double deg) {
  double a = deg * std::numbers::pi / 180;
  return {float(std::sin(a)), 0, float(-std::cos(a))};
}

// Two presets added to the three standard heights give four choices, not five: 0.05 is already
// there and only gains the mark, while 0.08 is inserted in order.
TEST(PrintSettings, LayerChoicesAddTheResinPresetsAndMarkThem) {
  resin::Profile r;
  r.Presets.push_back({});
  r.Presets.back().LayerHeight = 0.05;
  r.Presets.push_back({});
  r.Presets.back().LayerHeight = 0.08;
  std::vector<layerChoice> got = layerChoices(&r);
  std::vector<std::string> labels;
  for (const layerChoice& c : got) labels.push_back(c.label);
  EXPECT_EQ(labels, (std::vector<std::string>{"0.03 mm", "0.05 mm •", "0.08 mm •", "0.10 mm"}));
  EXPECT_EQ(layerChoices(nullptr).size(), 3u);
  // A height not among the choices lights the first; equal heights the last.
  EXPECT_EQ(litLayerChoice(got, 0.07), 0);
  EXPECT_EQ(litLayerChoice(got, 0.08), 2);
}

// The halfway case 52.5 goes up to 55 %. Entries below the least value, NaN included, come back as
// the least value, so a field cannot pass on a number that is unusable.
TEST(PrintSettings, SliderPercentagesSnapToFiveAndFieldsClamp) {
  struct {
    float pct;
    double want;
  } cases[] = {{87, 0.85}, {88, 0.9}, {52.5f, 0.55}, {100, 1.0}, {0, 0}};
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(factorFromPercent(c.pct), c.want) << c.pct;
  EXPECT_EQ(fieldValue(-2), 0);
  EXPECT_FLOAT_EQ(float(fieldValue(2.5f)), 2.5f);
  struct {
    float entry;
    double least, want;
  } fields[] = {
      {-2, 0.1, 0.1}, {0, 0.1, 0.1}, {0.05f, 0.1, 0.1}, {0.5f, 0.1, 0.5}, {NAN, 0.1, 0.1}};
  for (const auto& f : fields) {
    EXPECT_FLOAT_EQ(float(fieldValue(f.entry, f.least)), float(f.want)) << f.entry;
  }
  EXPECT_EQ(layerField(500), 200);
  EXPECT_EQ(layerField(-3), 0);
}

TEST(PrintSettings, SettingsThatCannotPrintAreListedAboveTheFields) {
  pm7::Settings s = prep::TwoStage(prep::SettingsFor(nullptr, 0.05));
  EXPECT_EQ(unprintableText(s), "");
  // The peel speed is zeroed before the exposure, yet the exposure is listed first below: the
  // order of the list is fixed. The heading also changes from "this setting" to "these settings".
  s.LiftSpeed = 0;
  EXPECT_EQ(unprintableText(s),
            "Cannot print with this setting, so slicing is refused:\n• Peel speed 0 mm/s: the "
            "plate would never rise.");
  s.Exposure = 0;
  EXPECT_EQ(unprintableText(s),
            "Cannot print with these settings, so slicing is refused:\n• Exposure 0 s: no layer "
            "would cure.\n• Peel speed 0 mm/s: the plate would never rise.");
}

// Built-in names are refused after trimming, so " Fast " counts as "Fast", and a blank name is
// refused too. Deleting compares case, so "mine" leaves "Mine" in place.
TEST(PrintSettings, ProfilesAreSelectedSavedAndDeletedByExactName) {
  std::vector<prep::Profile> user;
  std::vector<prep::Profile> choices = profileChoices(user);
  prep::Profile bal = prep::BuiltinProfiles()[1];
  EXPECT_EQ(selectedProfile(choices, bal), 1);
  prep::Profile adj = bal;
  adj.LiftH = 0.85;
  // One changed value is enough for no profile to be selected, which is reported as -1.
  EXPECT_EQ(selectedProfile(choices, adj), -1);

  EXPECT_FALSE(canSaveProfileAs("Balanced"));
  EXPECT_FALSE(canSaveProfileAs(" Fast "));
  EXPECT_FALSE(canSaveProfileAs("   "));
  EXPECT_TRUE(canSaveProfileAs("  Mine  "));
  prep::Profile saved = saveProfileAs(user, adj, "  Mine  ");
  EXPECT_EQ(saved.Name, "Mine");
  adj.Wait = 2;
  saveProfileAs(user, adj, "Mine");  // replaces, does not append
  ASSERT_EQ(user.size(), 1u);
  EXPECT_EQ(user[0].Wait, 2);
  // The user's profiles follow the three built-in ones, so the first has index 3.
  EXPECT_EQ(selectedProfile(profileChoices(user), user[0]), 3);
  EXPECT_FALSE(deleteUserProfile(user, "mine"));
  EXPECT_TRUE(deleteUserProfile(user, "Mine"));
  EXPECT_TRUE(user.empty());
}

TEST(PrintSettings, TwoStageSwitchFoldsTheSecondStage) {
  pm7::Settings s;
  s.LiftHeight = 2;
  s.LiftSpeed = 1;
  s.Lift2Height = 6;
  s.Lift2Speed = 3;
  s.Retract2Speed = 4;
  s.RetractSpeed = 2;
  pm7::Settings one = prep::OneStage(s);
  // Here the heights add up, 2 + 6 = 8, and both speeds are those of the second stage.
  EXPECT_DOUBLE_EQ(one.LiftHeight, 8);
  EXPECT_DOUBLE_EQ(one.LiftSpeed, 3);
  EXPECT_DOUBLE_EQ(one.RetractSpeed, 4);
  // With a faster second stage the folded height is 6 and no longer the sum, so the height depends
  // on the speed as well.
  s.Lift2Speed = 12;
  one = prep::OneStage(s);
  EXPECT_DOUBLE_EQ(one.LiftHeight, 6);
  EXPECT_DOUBLE_EQ(one.LiftSpeed, 12);
  EXPECT_FALSE(one.TwoStage());
  EXPECT_EQ(retractText(one), "4.0 mm/s");
  EXPECT_EQ(retractText(s), "4.0, last 2.0 mm at 2.0 mm/s");
}

TEST(PrintSettings, EstimateStepsExposureThroughTheTransition) {
  // Without motion and rest a layer takes its exposure only.
  pm7::Settings s;
  s.BottomLayers = 2;
  s.BottomExposure = 10;
  s.TransitionLayers = 1;
  s.Exposure = 2;
  // Two bottom layers at 10 s, one transition layer halfway between 10 and 2, which is 6 s, then
  // two normal layers at 2 s: 30 s in all.
  EXPECT_DOUBLE_EQ(prep::PrintSeconds(s, 5), 10 + 10 + 6 + 2 + 2);
  EXPECT_DOUBLE_EQ(prep::PrintSeconds(s, 0), 0);
  EXPECT_EQ(layerCount(10, 0.05), 200);
  // 10.02 / 0.05 is 200.4, and a started layer counts as a whole one. NaN, a zero layer height and
  // a quotient too large for a double all give 0 layers.
  EXPECT_EQ(layerCount(10.02, 0.05), 201);
  EXPECT_EQ(layerCount(NAN, 0.05), 0);
  EXPECT_EQ(layerCount(10, 0), 0);
  EXPECT_EQ(layerCount(1e300, 1e-300), 0);
}

// Half a degree off still counts as loaded, on its side or upside down; other angles are rounded
// to whole degrees, so 37.4 reads 37.
TEST(Suggestions, DescriptionsFollowTheAngleFromStraightDown) {
  struct {
    double deg;
    const char* want;
  } cases[] = {{0, "As loaded"},      {0.5, "As loaded"},     {37.4, "Tilted 37°"},
               {90.5, "On its side"}, {179.5, "Upside down"}, {120, "Tilted 120°"}};
  for (const auto& c : cases) EXPECT_EQ(describe(cand(tilted(c.deg), 0, true)), c.want) << c.deg;
}

// The number of cards is 1 without results, 2 when no candidate fits and 4 when one does. The
// current orientation is the last card each time.
TEST(Suggestions, CardsDependOnWhatTheSearchFound) {
  orient::Candidate cur = cand({0, 0, -1}, 0, true);
  // Before any result: only the current card.
  std::vector<oriCard> cards = cardsFrom({}, presetPicks({}), "As loaded", cur);
  ASSERT_EQ(cards.size(), 1u);
  EXPECT_EQ(cards[0].title, "Current");
  EXPECT_EQ(cards[0].name, "As loaded");

  // Nothing fits: the best and the current card.
  std::vector<orient::Candidate> none = {cand({0, 0, -1}, 1, false), cand({1, 0, 0}, 2, false)};
  cards = cardsFrom(none, presetPicks(none), "Best #1", cur);
  ASSERT_EQ(cards.size(), 2u);
  EXPECT_EQ(cards[0].name, "Best #1");
  EXPECT_FALSE(cards[0].c.M.Fits);

  // Something fits: four cards, the picks named by their titles.
  std::vector<orient::Candidate> some = {cand({0, 0, -1}, 1, true, 10, 5),
                                         cand({1, 0, 0}, 2, true, 30, 1)};
  cards = cardsFrom(some, presetPicks(some), "Manual", cur);
  ASSERT_EQ(cards.size(), 4u);
  // The two candidates pull apart: the first is lower (10 mm) but needs 5 ml, the second needs 1
  // ml but is 30 mm high. Each pick must therefore find a different one.
  EXPECT_EQ(cards[1].name, "Fewest supports");
  EXPECT_EQ(cards[2].name, "Fastest");
  EXPECT_EQ(cards[1].c.M.SupportML, 1);  // least resin
  EXPECT_EQ(cards[2].c.M.HeightMM, 10);  // lowest
  EXPECT_EQ(cards[3].name, "Manual");
}

TEST(Suggestions, ScoreMapIsBrightAtTheBestAndDarkWithoutARange) {
  auto cell = [](const std::vector<float>& heat, double lon, double lat) {
    // Cells are 3 degrees wide, with row 0 at latitude 90 and column 0 at longitude -180. Latitude
    // -80 at longitude 0 falls in row 56, column 60.
    int j = int((90 - lat) / 3), k = int((lon + 180) / 3);
    return heat[size_t(j) * kHeatCols + k];
  };
  std::vector<orient::Candidate> two = {cand({0, 0, -1}, 1, true), cand({0, 0, 1}, 3, true)};
  std::vector<float> heat = scoreMap(two);
  ASSERT_EQ(heat.size(), size_t(kHeatRows * kHeatCols));
  EXPECT_FLOAT_EQ(cell(heat, 0, -80), 1);  // nearest the best (down)
  EXPECT_FLOAT_EQ(cell(heat, 0, 80), 0);   // nearest the worst (up)

  // One candidate alone gives no range of scores, and candidates that do not fit do not count;
  // both maps must stay 0 everywhere.
  for (const auto& cands :
       {std::vector<orient::Candidate>{cand({0, 0, -1}, 1, true)},
        std::vector<orient::Candidate>{cand({0, 0, -1}, 1, false), cand({0, 0, 1}, 3, false)}}) {
    std::vector<float> flat = scoreMap(cands);
    float mx = 0;
    for (float v : flat) mx = std::max(mx, v);
    EXPECT_EQ(mx, 0);
  }
}

TEST(Suggestions, ChartPositionsAndPicks) {
  mesh::Vec d = directionAt(0, -90);
  EXPECT_NEAR(d.Z, -1, 1e-6);
  // There and back through a direction must return the same longitude and latitude.
  lonLat ll = lonLatOf(directionAt(-120, 30));
  EXPECT_NEAR(ll.lon, -120, 1e-4);
  EXPECT_NEAR(ll.lat, 30, 1e-4);
  EXPECT_NEAR(lonLatOf({0, 0, 1.5f}).lat, 90, 1e-9);  // clamped

  std::vector<orient::Candidate> cands = {cand({0, 0, -1}, 0, false, 10, 1),
                                          cand({1, 0, 0}, 0, true, 50, 5),
                                          cand({0, 1, 0}, 0, true, 20, 4)};
  // The point lies exactly on the first candidate, but that one does not fit, so the nearer of the
  // other two wins. With no fitting candidate the answer is -1.
  EXPECT_EQ(nearestFitting(cands, 10, 1, 100, 10), 2);  // the non-fitting one is skipped
  EXPECT_EQ(nearestFitting(cands, 48, 5, 100, 10), 1);
  EXPECT_EQ(nearestFitting({cands[0]}, 10, 1, 100, 10), -1);
}

TEST(Workspace, PositionsPastThePlateEdgeAreMeasuredAndNamed) {
  using box = std::array<glm::vec3, 2>;
  // Boxes on a plate of 100 by 60 mm. An overhang of 3.25 is printed as 3.2, and in the fourth
  // case Y is 5 past the low edge and 1 past the high one, so 5 counts. A null text means that
  // only the distances are compared.
  struct Case {
    box b;
    float x, y;
    const char* text;
  } cases[] = {
      {{glm::vec3(10, 10, 0), glm::vec3(30, 30, 5)}, 0, 0, ""},
      {{glm::vec3(0, 0, 0), glm::vec3(100, 60, 5)}, 0, 0, ""},  // touching the edges
      {{glm::vec3(90, 10, 0), glm::vec3(103.25f, 30, 5)},
       3.25f,
       0,
       "Past the plate edge by 3.2 mm in X: nothing cures there, so supports and slicing are "
       "refused."},
      {{glm::vec3(-2, -5, 0), glm::vec3(20, 61, 5)},
       2,
       5,
       "Past the plate edge by 2.0 mm in X and 5.0 mm in Y: nothing cures there, so supports "
       "and slicing are refused."},
      {{glm::vec3(10, 59, 0), glm::vec3(20, 70, 5)}, 0, 10, nullptr},
  };
  for (const Case& c : cases) {
    const std::array<float, 2> p = pastPlate(c.b, 100, 60);
    EXPECT_NEAR(p[0], c.x, 1e-4) << c.b[1].x;
    EXPECT_NEAR(p[1], c.y, 1e-4) << c.b[1].y;
    if (c.text) EXPECT_EQ(pastPlateText(p), c.text);
  }
  EXPECT_EQ(pastPlateText({0, 0}), "");
}

TEST(Workspace, SupportSummaryEndsWithTheBase) {
  const support::Size& light = support::Sizes[0];
  EXPECT_EQ(supportSummary("Light", light.TipD, light.ShaftD, 5, support::BasePads, 0.8f, 10),
            "Light: tip 0.30, column 0.80 mm, pads 10.0 × 0.8 mm");
  EXPECT_EQ(supportSummary("Middle (custom)", 0.4f, 1.2f, 5, support::BaseRaft, 1, 12),
            "Middle (custom): tip 0.40, column 1.20 mm, raft 1.0 mm");
  // With a count of 0 the part about the base is left out, although pads are still chosen. The
  // raft text above gives only its thickness, not the width of 12.
  EXPECT_EQ(supportSummary("Light", light.TipD, light.ShaftD, 0, support::BasePads, 0.8f, 10),
            "Light: tip 0.30, column 0.80 mm");
  EXPECT_EQ(supportCountText(7, {4, 2, 1}), "7  (4 / 2 / 1)");
  // Both kinds of path separator are recognised, whatever platform the test runs on.
  EXPECT_EQ(baseName("/some/folder/part.pm7"), "part.pm7");
  EXPECT_EQ(baseName("C:\\x\\part.pm7"), "part.pm7");
}

}  // namespace
}  // namespace ui
