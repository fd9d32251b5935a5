// The cavity list's filter and jumps, and the ordering of the settings
// findings.
#include "ui/viewer/cavities.h"

#include <gtest/gtest.h>

#include "ui/viewer/documents.h"
#include "ui/viewer/viewerfixture_test.h"

namespace ui {
namespace {

TEST(CavityList, VisibleMeansListedAndInRange) {
  cavityView cv;
  cv.all.resize(3);
  cv.all[0].VolumeMM3 = 1;
  cv.all[1].VolumeMM3 = 5;
  cv.all[2].VolumeMM3 = 2;
  cv.minVol = 2;
  cv.selected = 1;
  cv.refilter();
  EXPECT_EQ(cv.shown, (std::vector<int>{1, 2}));
  EXPECT_EQ(cv.selected, -1);
  struct Case {
    int64_t c;
    bool want;
  } cases[] = {{-1, false}, {0, false}, {1, true}, {2, true}, {3, false}};
  for (const Case& c : cases) EXPECT_EQ(cv.visible(c.c), c.want) << c.c;
}

TEST(CavityList, JumpShowsTheLargestSectionAndClearsTheIslandSelection) {
  auto dir = testfix::freshDir("cav");
  auto app = testfix::openApp(dir);
  document& d = *openDoc(*app);
  ASSERT_EQ(d.cavs.shown.size(), 1u);
  const analysis::Cavity& c = d.cavs.all[size_t(d.cavs.shown[0])];
  EXPECT_EQ(c.Kind, analysis::CavityKind::ResinTrap);
  EXPECT_EQ(c.FirstLayer, 3);
  EXPECT_EQ(c.LastLayer, 6);
  d.issues.selected = 0;
  gotoCavity(*app, 0);
  EXPECT_EQ(d.cavs.selected, 0);
  EXPECT_EQ(d.issues.selected, -1);
  EXPECT_EQ(d.layer, int(c.MaxLayer));
  gotoCavity(*app, 1);  // out of range
  EXPECT_EQ(d.cavs.selected, 0);
  app.reset();
  std::filesystem::remove_all(dir);
}

TEST(SettingsChecks, FindingsSortBySeverityStablyAndOnlySuggestionsMatch) {
  using resin::Severity;
  auto f = [](Severity s, const char* m) { return resin::Finding{s, "", m}; };
  std::vector<resin::Finding> in = {f(Severity::Tip, "a"), f(Severity::Warn, "b"),
                                    f(Severity::Info, "c"), f(Severity::Tip, "d"),
                                    f(Severity::Warn, "e")};
  std::string order;
  for (const auto& x : sortedFindings(in)) order += x.Message;
  EXPECT_EQ(order, "beadc");
  EXPECT_TRUE(settingsMatch({}));
  EXPECT_TRUE(settingsMatch({f(Severity::Tip, "a"), f(Severity::Tip, "b")}));
  EXPECT_FALSE(settingsMatch({f(Severity::Info, "a")}));
  EXPECT_FALSE(settingsMatch({f(Severity::Tip, "a"), f(Severity::Warn, "b")}));
}

}  // namespace
}  // namespace ui
