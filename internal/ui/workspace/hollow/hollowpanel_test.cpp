#include "ui/workspace/hollow/hollowpanel.h"

#include <gtest/gtest.h>

#include "ui/workspace/model/document.h"

namespace ui {
namespace {

hollow::Hole hole(int cav, bool drain, int drill, float r) {
  hollow::Hole h;
  h.Cav = cav;
  h.Drain = drain;
  h.Drill = drill;
  h.R = r;
  return h;
}

hollow::Result cavities(const std::vector<double>& ml) {
  hollow::Result r;
  for (double v : ml) {
    hollow::Cavity c;
    c.VolumeML = v;
    r.Cavities.push_back(c);
  }
  return r;
}

TEST(HollowPanel, HolesCountAsDrainsAndVentsPerCavity) {
  hollow::Result r = cavities({5, 5, 5, 5});
  r.Holes = {
      hole(0, true, 0, 1.0f),    // automatic drain and vent
      hole(0, false, 0, 1.5f),   //
      hole(1, false, 1, 1.0f),   // two placed holes: drain, then vent
      hole(1, false, 2, 1.25f),  //
      hole(2, false, 3, 0.5f),   // one placed hole: its drain
      hole(-1, true, 0, 4.0f),   // belongs to no cavity: ignored
  };
  const std::vector<cavityHoles> c = cavityHoleCounts(r);
  ASSERT_EQ(c.size(), 4u);
  const struct {
    int drains, vents;
    float maxD;
  } want[] = {{1, 1, 3.0f}, {1, 1, 2.5f}, {1, 0, 1.0f}, {0, 0, 0.0f}};
  for (size_t i = 0; i < 4; i++) {
    EXPECT_EQ(c[i].drains, want[i].drains) << i;
    EXPECT_EQ(c[i].vents, want[i].vents) << i;
    EXPECT_FLOAT_EQ(c[i].maxD, want[i].maxD) << i;
  }
}

TEST(HollowPanel, SealedCavitiesComeFirstThenTheLargest) {
  hollow::Result r = cavities({10, 30, 2, 30, 8});
  r.Holes = {hole(0, true, 0, 1), hole(1, true, 0, 1), hole(3, true, 0, 1)};
  const std::vector<int> order = cavityOrder(r, cavityHoleCounts(r));
  EXPECT_EQ(order, (std::vector<int>{4, 2, 1, 3, 0}));
}

TEST(HollowPanel, ResinTableShowsOnlyWhatTheProfileGives) {
  resin::Profile full;
  full.Density = 1.2;
  full.Price = 40;
  full.BottleML = 1000;
  full.Currency = "€";
  resin::Profile noDensity = full, noBottle = full, noPrice = full;
  noDensity.Density = 0;
  noBottle.BottleML = 0;
  noPrice.Price = 0;
  hollow::Result hol;
  hol.SavedML = 30;
  const struct {
    const resin::Profile* p;
    std::vector<std::string> labels;
  } cases[] = {
      {nullptr, {"Volume"}},
      {&full, {"Volume", "Weight", "Cost"}},
      {&noDensity, {"Volume", "Cost"}},
      {&noBottle, {"Volume", "Weight"}},
      {&noPrice, {"Volume", "Weight"}},
  };
  for (const auto& c : cases) {
    const resinTable t = resinRows(100, &hol, c.p);
    std::vector<std::string> labels;
    for (const auto& r : t.rows) {
      labels.push_back(r.label);
      EXPECT_EQ(r.values.size(), 2u);
    }
    EXPECT_EQ(labels, c.labels);
  }
  const resinTable t = resinRows(100, &hol, &full);
  EXPECT_EQ(t.heads, (std::vector<std::string>{"Solid", "Hollow"}));
  EXPECT_EQ(t.rows[0].values, (std::vector<std::string>{"100.0 ml", "70.0 ml"}));
  EXPECT_EQ(t.rows[1].values, (std::vector<std::string>{"120 g", "84 g"}));
  EXPECT_EQ(t.rows[2].values, (std::vector<std::string>{"€4.00", "€2.80"}));

  // Solid only without a hollowing result; never a negative hollow volume.
  EXPECT_EQ(resinRows(100, nullptr, &full).heads, std::vector<std::string>{"Solid"});
  hol.SavedML = 150;
  EXPECT_EQ(resinRows(100, &hol, nullptr).rows[0].values[1], "0.0 ml");
}

TEST(HollowPanel, SavingsLineShowsOnePercentSignAndTheCostWhenKnown) {
  resin::Profile p;
  p.Price = 50;
  p.BottleML = 500;
  p.Currency = "%s$";  // a currency is user text: never read as a format
  EXPECT_EQ(savesText(25, 100, nullptr), "Saves 25.0 ml (25%)");
  EXPECT_EQ(savesText(25, 100, &p), "Saves 25.0 ml (25%) · %s$ 2.50");
}

TEST(HollowPanel, BannersCountCavitiesAndPockets) {
  const struct {
    int sealed, single, kind;
    const char* text;
  } cases[] = {
      {1, 0, 1,
       "1 cavity has no way out: uncured resin stays inside, and the cavity pulls on every layer "
       "like a suction cup."},
      {3, 2, 1,
       "3 cavities have no way out: uncured resin stays inside, and the cavity pulls on every "
       "layer like a suction cup."},
      {0, 0, 2, "Every cavity drains: a hole at its floor and one at its top."},
      {0, 1, 0,
       "1 cavity has only one hole: resin drains slowly. A second one high up lets air in."},
      {0, 2, 0,
       "2 cavities have only one hole: resin drains slowly. A second one high up lets air in."},
  };
  for (const auto& c : cases) {
    const drainBanner b = drainageBanner(c.sealed, c.single);
    EXPECT_EQ(b.kind, c.kind);
    EXPECT_EQ(b.text, c.text);
  }
  const char* tail = ": enclosed pockets that hold resin. Drill a hole into each, low down.";
  EXPECT_EQ(layerCheckText(0, 0), "");
  EXPECT_EQ(layerCheckText(1, 0), std::string("Layer check: 1 resin trap") + tail);
  EXPECT_EQ(layerCheckText(0, 2), std::string("Layer check: 2 suction cups") + tail);
  EXPECT_EQ(layerCheckText(2, 1),
            std::string("Layer check: 2 resin traps and 1 suction cup") + tail);
}

TEST(HollowPanel, CavityLayerIsTheFirstAtOrAboveItsMiddle) {
  std::vector<slice::Layer> layers(4);
  for (size_t i = 0; i < layers.size(); i++) layers[i].Z = 0.05 * double(i + 1);
  const struct {
    double z;
    int want;
  } cases[] = {{0, 0}, {0.05, 0}, {0.06, 1}, {0.2, 3}, {5, 3}};
  for (const auto& c : cases) EXPECT_EQ(layerAtOrAbove(layers, c.z), c.want) << c.z;
  EXPECT_EQ(layerAtOrAbove({}, 1), -1);
}

TEST(HollowPanel, SolidVolumeFollowsTheScaleCubed) {
  meshDoc d;
  d.volume = 8000;
  d.scale = 0.5f;
  EXPECT_DOUBLE_EQ(solidML(d), 1.0);
}

}  // namespace
}  // namespace ui
