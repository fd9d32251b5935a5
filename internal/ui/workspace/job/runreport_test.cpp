#include <gtest/gtest.h>

#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/runreport.h"

namespace ui {
namespace {

prep::Prepared withDrops(std::vector<support::DropReason> why) {
  prep::Prepared p;
  p.Sup.emplace();
  for (auto w : why) p.Sup->Drops.push_back({{}, w});
  return p;
}

TEST(PrepReport, UnanchoredCountsOnlyPointsWithoutAnAnchor) {
  using enum support::DropReason;
  struct Case {
    std::vector<support::DropReason> why;
    std::string want;
  } cases[] = {
      {{}, ""},
      {{TooClose, TooLow}, ""},
      {{PastEdge, PastEdge},
       "2 support points left unsupported: their supports would stand past the edge of the "
       "printing area. See Supports > Problems to move the model in or shrink it."},
      {{PastEdge},
       "1 support point left unsupported: its support would stand past the edge of the printing "
       "area. See Supports > Problems to move the model in or shrink it."},
      {{PastEdge, NoWayDown},
       "2 support points could not be anchored (no way down to the base, even bent out, and no "
       "room to stand on the model): left unsupported. See Supports > Problems."},
      {{NotOnModel, TooClose},
       "1 support point could not be anchored (no way down to the base, even bent out, and "
       "supports may not stand on the model): left unsupported. See Supports > Problems."},
  };
  for (const Case& c : cases) {
    prep::Prepared p = withDrops(c.why);
    EXPECT_EQ(unanchored(&p), c.want);
  }
  EXPECT_EQ(unanchored(nullptr), "");
  EXPECT_EQ(unanchored(&static_cast<const prep::Prepared&>(prep::Prepared{})), "");
}

TEST(PrepReport, SliceReportCountsRealIslandsAndCavities) {
  pm7::Job job;
  job.Layers.resize(120);
  job.VolumeML = 12.34;
  job.PrintTime = 3 * 3600 + 5 * 60;
  job.Settings.LayerHeight = 0.05;
  const std::string head =
      "Saved m.pm7: 120 layers, 12.3 ml, about 3h 05m to print (42 s to slice).";

  auto [plain, plainWarn] = sliceReport("/x/m.pm7", job, nullptr, 41.6);
  EXPECT_EQ(plain, head);
  EXPECT_FALSE(plainWarn);

  analysis::Stats clean;
  clean.Islands.push_back({.Layer = 3, .AreaMM2 = 0.005});
  clean.Cavities.push_back({.VolumeMM3 = 1.5});
  auto [ok, okWarn] = sliceReport("/x/m.pm7", job, &clean, 41.6);
  EXPECT_EQ(ok, head + " Checks: no islands, resin traps or suction cups.");
  EXPECT_FALSE(okWarn);

  analysis::Stats one = clean;
  one.Islands.push_back({.Layer = 40, .AreaMM2 = 0.02});
  auto [isl, islWarn] = sliceReport("m.pm7", job, &one, 41.6);
  EXPECT_EQ(isl, head +
                     " In the file, 1 island still starts in mid-air, first at 2.0 mm: it will "
                     "fail or float in the vat. Support them before printing.");
  EXPECT_TRUE(islWarn);
  EXPECT_EQ(realIslands(one), 1);

  analysis::Stats many = one;
  many.Islands.push_back({.Layer = 50, .AreaMM2 = 1});
  many.Cavities.push_back({.Kind = analysis::CavityKind::SuctionCup, .VolumeMM3 = 3});
  auto [m, mWarn] = sliceReport("m.pm7", job, &many, 41.6);
  EXPECT_NE(m.find(" In the file, 2 islands still start in mid-air, first at 2.0 mm: they will"),
            std::string::npos);
  EXPECT_NE(m.find(" Checks: 0 resin traps, 1 suction cup; open the file to see where."),
            std::string::npos)
      << m;
  EXPECT_TRUE(mWarn);

  // Each count takes its own ending.
  struct {
    int traps, cups;
    const char* checks;
  } counts[] = {{1, 0, " Checks: 1 resin trap, 0 suction cups;"},
                {2, 1, " Checks: 2 resin traps, 1 suction cup;"},
                {1, 3, " Checks: 1 resin trap, 3 suction cups;"}};
  for (const auto& c : counts) {
    analysis::Stats st = clean;
    for (int i = 0; i < c.traps; i++)
      st.Cavities.push_back({.Kind = analysis::CavityKind::ResinTrap, .VolumeMM3 = 3});
    for (int i = 0; i < c.cups; i++)
      st.Cavities.push_back({.Kind = analysis::CavityKind::SuctionCup, .VolumeMM3 = 3});
    const std::string got = sliceReport("m.pm7", job, &st, 41.6).first;
    EXPECT_NE(got.find(c.checks), std::string::npos) << got;
  }
}

}  // namespace
}  // namespace ui
