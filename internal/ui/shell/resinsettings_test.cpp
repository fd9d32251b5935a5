#include "ui/shell/resinsettings.h"

#include <gtest/gtest.h>

#include "resin/resin.h"

namespace ui {
namespace {

TEST(ResinSettings, KeyIsTheNameFollowedByTheShortestLayerHeight) {
  EXPECT_EQ(fmtKey("Standard Resin", 0.05), "Standard Resin0.05");
}

TEST(ResinSettings, NoPrintTimeWithoutAProfileOrItsPresets) {
  resin::Profile p;
  EXPECT_EQ(printLayers(10, 0.05), 200);
  EXPECT_EQ(printLayers(10, 0.03), 333);
  EXPECT_EQ(printLayers(10, 0), 0);
  EXPECT_EQ(printSeconds(&p, 10, 0.05), 0);  // no presets
  EXPECT_EQ(printSeconds(nullptr, 10, 0.05), 0);
}

TEST(ResinSettings, PrintTimeGrowsWithTheLayerCount) {
  auto cat = resin::Catalog();
  ASSERT_TRUE(cat.ok());
  const resin::Profile* std = nullptr;
  for (const auto& p : *cat)
    if (p->Name == "Standard Resin") std = p.get();
  ASSERT_TRUE(std && !std->Presets.empty());
  const double a = printSeconds(std, 10, 0.05), b = printSeconds(std, 20, 0.05);
  EXPECT_GT(a, 0);
  EXPECT_GT(b, a * 1.5);
}

}  // namespace
}  // namespace ui
