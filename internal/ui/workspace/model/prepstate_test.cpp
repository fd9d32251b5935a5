/*
 * Checks that defaults() restores every field it is asked about and that applyPreset() changes the
 * sizes and base of a preparation state without touching clearance or arm reach.
 */
#include "ui/workspace/model/prepstate.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(PrepState, DefaultsMatchTheSupportAndHollowDefaults) {
  prepState s;
  // Moved off their defaults first: a fresh prepState already holds these values from its member
  // initialisers, so a defaults() that did nothing would pass.
  s.supports = false;
  s.density = 2;
  s.init = false;
  s.defaults();
  EXPECT_TRUE(s.init);
  EXPECT_TRUE(s.supports);
  EXPECT_EQ(s.density, 1);
  EXPECT_EQ(s.minSize, 1);
  EXPECT_EQ(s.std.Name, "Middle");
  EXPECT_FLOAT_EQ(s.padD, 12);
  EXPECT_FLOAT_EQ(s.raft, 1);
  EXPECT_FLOAT_EQ(s.clearMM, 1.2f);
  EXPECT_FLOAT_EQ(s.armMM, 12);
  EXPECT_FLOAT_EQ(s.wall, 1.5f);
  EXPECT_FLOAT_EQ(s.hole, 3);
  EXPECT_EQ(s.prof.Name, "Balanced");
  EXPECT_TRUE(s.split);
  EXPECT_EQ(s.presetLabel(), "Middle");
}

TEST(PrepState, PresetsSetSizesAndBaseButKeepClearanceAndReach) {
  prepState s;
  s.defaults();
  s.clearMM = 2;
  s.armMM = 5;
  s.custom = true;
  EXPECT_EQ(s.presetLabel(), "Middle (custom)");
  s.applyPreset(0);
  EXPECT_EQ(s.presetLabel(), "Light");
  EXPECT_FLOAT_EQ(s.padD, 10);
  EXPECT_FLOAT_EQ(s.raft, 0.8f);
  EXPECT_FLOAT_EQ(s.std.TipD, 0.3f);
  EXPECT_FLOAT_EQ(s.clearMM, 2);
  EXPECT_FLOAT_EQ(s.armMM, 5);
  // 7 is clamped to 2, the last preset row.
  s.applyPreset(7);  // out of range stays in the table
  EXPECT_EQ(s.minSize, 2);
  EXPECT_EQ(s.presetLabel(), "Heavy");
}

}  // namespace
}  // namespace ui
