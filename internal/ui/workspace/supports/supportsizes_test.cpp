/*
 * Checks the number and text logic behind the support sizes dialog without opening a window. Each
 * case starts from a default preparation state, changes a few fields, runs one or two functions
 * and compares the result with the preset tables support::Sizes and presetBases. The cases cover
 * slider rounding, custom sizes, reset, hint texts, loading from a project object and the geometry
 * of the side view.
 */
#include "ui/workspace/supports/supportsizes.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

// The tests below rely on these defaults: preset index 1 (Middle), clearance 1.2 mm, reach 12 mm
// and no custom sizes.
prepState fresh() {
  prepState st;
  st.defaults();
  return st;
}

TEST(SupportSizes, SlidersSnapToTheirSteps) {
  const struct {
    float v, step, want;
  } cases[] = {
      {0.37f, 0.05f, 0.35f}, {0.38f, 0.05f, 0.4f}, {1.25f, 0.1f, 1.3f}, {0.24f, 0.5f, 0},
      {0.25f, 0.5f, 0.5f},   {12.7f, 0.5f, 12.5f}, {2.5f, 0.05f, 2.5f}, {3, 0, 3},
  };
  // 0.24 / 0.5 is 0.48 steps and falls to 0, while 0.25 / 0.5 is exactly half a step and goes up
  // to 0.5. A step of 0 returns the value as it came.
  for (const auto& c : cases) EXPECT_NEAR(roundToStep(c.v, c.step), c.want, 1e-5f) << c.v;
}

TEST(SupportSizes, AThickerColumnRaisesTheFootAndMarksTheSizesCustom) {
  prepState st = fresh();
  st.std.BaseD = 1.8f;
  st.std.ShaftD = 2.5f;
  // The foot is kept at least 0.6 mm wider than the column: 2.5 + 0.6 = 3.1.
  raiseFoot(st.std);
  EXPECT_NEAR(st.std.BaseD, 3.1f, 1e-5f);
  st.std.ShaftD = 0.8f;
  raiseFoot(st.std);  // never lowered
  EXPECT_NEAR(st.std.BaseD, 3.1f, 1e-5f);

  // Saved sizes with only a column diameter.
  prepState saved = fresh();
  supportCustom c;
  c.ShaftD = 2;
  // A zero field in the saved record means "not stored", so the tip stays at the preset's value.
  // The foot is not part of the record and follows from the column: 2 + 0.6 = 2.6.
  applyTo(c, saved);
  EXPECT_EQ(saved.std.ShaftD, 2);
  EXPECT_NEAR(saved.std.BaseD, 2.6f, 1e-5f);
  EXPECT_EQ(saved.std.TipD, support::Sizes[1].TipD);
  EXPECT_TRUE(saved.custom);
  EXPECT_EQ(saved.presetLabel(), "Middle (custom)");

  // Nothing saved: nothing changes.
  prepState none = fresh();
  applyTo(supportCustom{}, none);
  EXPECT_FALSE(none.custom);
  EXPECT_EQ(none.std.BaseD, support::Sizes[1].BaseD);
}

TEST(SupportSizes, ResetNeedsAChangeAndKeepsTheBase) {
  prepState st = fresh();
  EXPECT_FALSE(resetEnabled(st));
  st.clearMM = 0.8f;
  EXPECT_TRUE(resetEnabled(st));
  st.armMM = 0;
  st.std.TipD = 1;
  st.padD = 5;
  st.custom = true;
  st.base = support::BaseRaft;
  resetSizes(st);
  // The raft is still chosen here, so the base choice alone does not count as something to reset.
  EXPECT_FALSE(resetEnabled(st));
  EXPECT_EQ(st.clearMM, 1.2f);
  EXPECT_EQ(st.armMM, 12);
  EXPECT_EQ(st.std.TipD, support::Sizes[1].TipD);
  EXPECT_EQ(st.padD, presetBases[1].padD);
  EXPECT_EQ(st.base, support::BaseRaft);
}

TEST(SupportSizes, TextsFollowThePresetAndTheValues) {
  EXPECT_NE(nextSizeHint(0).find("(Middle values)"), std::string::npos);
  EXPECT_NE(nextSizeHint(1).find("(Heavy values)"), std::string::npos);
  EXPECT_EQ(nextSizeHint(2), "");
  EXPECT_EQ(reachText(0), "never");
  EXPECT_EQ(reachText(12.5f), "12.5 mm");
  // The distance named is the clearance itself, held to at most 0.5 mm in these two cases.
  EXPECT_NE(clearanceHint(1.2f).find("tries 0.5 mm"), std::string::npos);
  EXPECT_NE(clearanceHint(0.3f).find("tries 0.3 mm"), std::string::npos);
}

TEST(SupportSizes, ProjectObjectsLoadTheirBaseAndSizes) {
  project::Object plain;  // empty base, no sizes stored
  plain.MinSize = 7;
  prepState a = fresh();
  loadSupportBase(a, plain);
  // A size index past the table is held to the last entry, Heavy.
  EXPECT_EQ(a.minSize, 2);
  EXPECT_EQ(a.base, support::BaseRaft);
  EXPECT_EQ(a.padD, presetBases[2].padD);
  EXPECT_FALSE(a.custom);

  project::Object pads;
  pads.MinSize = 0;
  pads.Base = "pads";
  pads.RaftMM = 2;
  prepState b = fresh();
  loadSupportBase(b, pads);
  EXPECT_EQ(b.base, support::BasePads);
  EXPECT_EQ(b.raft, 2);
  EXPECT_EQ(b.padD, presetBases[0].padD);  // a pad of 0 keeps the preset's
  EXPECT_TRUE(b.custom);                   // the thickness differs

  project::Object sized;
  sized.MinSize = 1;
  sized.Std = project::Size{"Mine", 0.5f, 2.5f, 1.4f, 2.2f, 10};
  prepState c = fresh();
  loadSupportBase(c, sized);
  EXPECT_EQ(c.std.ShaftD, 1.4f);
  EXPECT_EQ(c.std.Name, "Mine");
  EXPECT_TRUE(c.custom);
}

TEST(SupportSizes, TheDiagramKeepsItsPartsInOrderAndInside) {
  const float x0 = 100, y0 = 50, x1 = 440, y1 = 470;
  for (bool labels : {false, true}) {
    for (support::Base base : {support::BasePads, support::BaseRaft}) {
      prepState st = fresh();
      st.base = base;
      // Wider than the raft's drawn 14 mm, so the two bases give different widest parts.
      st.padD = 16;
      const diagramLayout g = layoutDiagram(st, labels, 1.5f, x0, y0, x1, y1);
      // The label column takes 100 px times the scale: 100 × 1.5 = 150.
      EXPECT_EQ(g.R, labels ? x1 - 150 : x1);
      // Screen y grows downwards, so a smaller value lies higher in the drawing.
      EXPECT_LT(g.yT, g.yC);
      EXPECT_LT(g.yC, g.yF);
      EXPECT_LT(g.yF, g.yB);
      EXPECT_LT(g.yB, g.yP);
      EXPECT_LT(g.yP, y1);
      EXPECT_LE(g.k, 22 * 1.5f);
      // The widest part (a pad of 16 mm, or the raft's 14) fits left of
      // the labels.
      EXPECT_GE(g.cx - g.p, x0);
      EXPECT_LE(g.cx + g.p, g.R);
      EXPECT_GE(g.f, g.b + 2);
      EXPECT_NEAR(g.p, g.k * (base == support::BaseRaft ? 14 : 16) / 2, 1e-4f);
    }
  }
  // Thickness and cone length are held within their drawn ranges.
  prepState thin = fresh();
  thin.raft = 0.01f;
  thin.std.TipLen = 100;
  const diagramLayout g = layoutDiagram(thin, true, 1, x0, y0, x1, y1);
  // The height is 420 px, so the base is drawn 0.4 × 420 × 0.07 = 11.76 px thick although the raft
  // is only 0.01 mm.
  EXPECT_NEAR(g.t, 0.4f * (y1 - y0) * 0.07f, 1e-3f);
  EXPECT_NEAR(g.yC - g.yT, 0.12f * (y1 - y0) * 1.6f, 1e-3f);
}

}  // namespace
}  // namespace ui
