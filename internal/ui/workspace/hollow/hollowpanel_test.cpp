/*
 * Checks the panel's calculations and texts without drawing anything: hole counts, cavity order,
 * resin table, savings line, banners, the layer check and the solid volume. Two small builders
 * make hollow results by hand, and most tests then run a table of inputs against exact expected
 * values. The user-facing sentences are compared word for word, so a change of wording in the
 * panel has to be repeated here.
 */
#include "ui/workspace/hollow/hollowpanel.h"

#include <gtest/gtest.h>

#include "ui/workspace/model/document.h"

namespace ui {
namespace {

// The arguments follow the fields Cav, Drain, Drill and R. A drill of 0 stands for an automatic
// hole, and a positive one for a hole placed by hand.
hollow::Hole hole(int cav, bool drain, int drill, float r) {
  hollow::Hole h;
  h.Cav = cav;
  h.Drain = drain;
  h.Drill = drill;
  h.R = r;
  return h;
}

// Builds a result whose cavities have only a volume; the holes are added by the test that needs
// them.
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
  // maxD is a diameter, so the largest radius doubles: cavity 0 has radii 1.0 and 1.5 and expects
  // 3.0. The fourth cavity has no holes and stays at zero, and the 4.0 hole without a cavity must
  // not show up anywhere.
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
  // Cavities 2 and 4 have no holes and lead, 8 ml before 2 ml. Of the drained ones, 1 and 3 tie at
  // 30 ml and keep their index order, and the 10 ml one comes last.
  EXPECT_EQ(order, (std::vector<int>{4, 2, 1, 3, 0}));
}

TEST(HollowPanel, ResinTableShowsOnlyWhatTheProfileGives) {
  resin::Profile full;
  full.Density = 1.2;
  full.Price = 40;
  full.BottleML = 1000;
  full.Currency = "€";
  // Each copy lacks one value. Without a density the weight row goes; without a bottle size or a
  // price there is no cost per millilitre, so the cost row goes.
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
  // 40 for 1000 ml is 0.04 per ml: 100 ml cost 4.00, and the 70 ml left after hollowing cost 2.80.
  EXPECT_EQ(t.rows[2].values, (std::vector<std::string>{"€4.00", "€2.80"}));

  // Solid only without a hollowing result; never a negative hollow volume.
  EXPECT_EQ(resinRows(100, nullptr, &full).heads, std::vector<std::string>{"Solid"});
  // More saved than the solid holds: 100 - 150 would be negative and has to be shown as 0.
  hol.SavedML = 150;
  EXPECT_EQ(resinRows(100, &hol, nullptr).rows[0].values[1], "0.0 ml");
}

TEST(HollowPanel, SavingsLineShowsOnePercentSignAndTheCostWhenKnown) {
  resin::Profile p;
  p.Price = 50;
  p.BottleML = 500;
  p.Currency = "%s$";  // a currency is user text: never read as a format
  EXPECT_EQ(savesText(25, 100, nullptr), "Saves 25.0 ml (25%)");
  // 50 for 500 ml is 0.10 per ml, so the 25 ml saved are worth 2.50.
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
}

// The layer check counts what the preview's cavity list shows (past its
// volume filter), names the layer preview, and tells the pockets in the
// model from those in the supports' base below the model's underside.
TEST(HollowPanel, LayerCheckCountsTheListedPocketsAndSaysWhereTheyAre) {
  std::vector<slice::Layer> layers(40);
  // Layer i lies at 0.2 × (i + 1) mm, so the base cup ending at layer 4 reaches 1.0 mm and the
  // trap ending at layer 20 reaches 4.2 mm.
  for (size_t i = 0; i < layers.size(); i++) layers[i].Z = 0.2 * double(i + 1);  // 0.2 .. 8 mm
  auto cav = [](analysis::CavityKind k, int64_t first, int64_t last) {
    analysis::Cavity c;
    c.Kind = k;
    c.FirstLayer = first;
    c.LastLayer = last;
    return c;
  };
  const auto trap = analysis::CavityKind::ResinTrap, cup = analysis::CavityKind::SuctionCup;
  // A cup in the base (up to 1.0 mm, under a 2 mm underside), a trap and a
  // cup in the model, and a listed index out of range.
  const std::vector<analysis::Cavity> all = {cav(cup, 1, 4), cav(trap, 12, 20), cav(cup, 15, 30),
                                             cav(cup, 2, 3)};
  const struct {
    std::vector<int> listed;
    double bottom;
    // In the order traps, cups, baseTraps, baseCups. The base counts are included in the first
    // two, so {1, 2, 0, 1} means one of the two cups is in the base.
    layerPockets want;
  } cases[] = {
      {{0, 1, 2}, 2.0, {1, 2, 0, 1}},
      {{0, 1, 2}, 0.0, {1, 2, 0, 0}},  // no supports: nothing is under the model
      {{1, 2, 9}, 2.0, {1, 1, 0, 0}},  // the unlisted fourth one and index 9 are not counted
      {{0}, 2.0, {0, 1, 0, 1}},
      {{}, 2.0, {0, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    const layerPockets p = countPockets(all, c.listed, layers, c.bottom);
    EXPECT_EQ(p.traps, c.want.traps);
    EXPECT_EQ(p.cups, c.want.cups);
    EXPECT_EQ(p.baseTraps, c.want.baseTraps);
    EXPECT_EQ(p.baseCups, c.want.baseCups);
  }

  const char* tail = ": enclosed pockets that hold resin. Drill a hole into each, low down.";
  const struct {
    layerPockets p;
    std::string text;
  } texts[] = {
      {{0, 0, 0, 0}, ""},
      {{1, 0, 0, 0}, std::string("Layer preview: 1 resin trap") + tail},
      {{0, 2, 0, 0}, std::string("Layer preview: 2 suction cups") + tail},
      {{2, 1, 0, 0}, std::string("Layer preview: 2 resin traps and 1 suction cup") + tail},
      {{0, 1, 0, 1},
       "Layer preview: 1 suction cup under the model, in its supports' base: not in the hollow, "
       "holes in the model do not reach it."},
      {{1, 3, 0, 2},
       std::string("Layer preview: 1 resin trap and 1 suction cup") + tail +
           " And 2 suction cups under the model, in its supports' base: not in "
           "the hollow, holes in the model do not reach them."},
  };
  for (const auto& t : texts) EXPECT_EQ(layerCheckText(t.p), t.text);
}

TEST(HollowPanel, CavityLayerIsTheFirstAtOrAboveItsMiddle) {
  std::vector<slice::Layer> layers(4);
  for (size_t i = 0; i < layers.size(); i++) layers[i].Z = 0.05 * double(i + 1);
  const struct {
    double z;
    // The layers lie at 0.05, 0.10, 0.15 and 0.20. A height equal to a layer picks that layer,
    // 0.06 moves up to index 1, and 5 is above the top and gives the last one.
    int want;
  } cases[] = {{0, 0}, {0.05, 0}, {0.06, 1}, {0.2, 3}, {5, 3}};
  for (const auto& c : cases) EXPECT_EQ(layerAtOrAbove(layers, c.z), c.want) << c.z;
  EXPECT_EQ(layerAtOrAbove({}, 1), -1);
}

TEST(HollowPanel, SolidVolumeFollowsTheScaleCubed) {
  meshDoc d;
  d.volume = 8000;
  d.scale = 0.5f;
  // 8000 × 0.5³ / 1000 is 1.0; a scale of 0.5 is exact in a float, so no rounding gets in.
  EXPECT_DOUBLE_EQ(solidML(d), 1.0);
}

}  // namespace
}  // namespace ui
