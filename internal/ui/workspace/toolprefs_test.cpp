/*
 * Checks how tool settings survive as text and come back: encoding and decoding of the record,
 * tolerance for bad input, limits on restored values and the delayed save. The first two tests
 * need only the record and its text. The later ones also build an app with an empty Host and read
 * its brush limits, view state and prefsDirty, the time of the last unsaved change.
 */
#include "ui/workspace/model/toolprefs.h"

#include <gtest/gtest.h>

#include <limits>

#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/toolsnap.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

TEST(ToolPrefs, RoundTripKeepsEveryFieldAndLeavesDefaultsOut) {
  toolPrefs t;
  t.Saved = true;
  t.Supports = true;
  t.Density = 2;
  t.Preset = 3;
  t.Base = "raft";
  t.Custom.TipD = 0.4f;
  t.ArmMM = 0.0f;  // a stored 0 is kept
  t.LiftMM = 5;
  t.Overhang = 45;
  t.Hole = 3;
  t.LayerH = 0.05;
  t.Profile = {"Fast", 0.8, 1.2, 0.5};
  t.BrushRadius = 4;
  t.BrushClass = 2;
  t.TiltStep = 3;
  t.FreeScale = true;
  auto text = encodeToolPrefs(t);
  ASSERT_TRUE(text.ok());
  // Compares whole records, so a field the encoder or decoder forgets fails here once it is set
  // above.
  EXPECT_EQ(decodeToolPrefs(*text), t);
  EXPECT_NE(text->find("support_arm_mm"), std::string::npos);
  EXPECT_NE(text->find("tip_mm"), std::string::npos);
  // The cone length and the clearance were left at 0, which means "default", so their keys are not
  // written.
  EXPECT_EQ(text->find("cone_mm"), std::string::npos);
  EXPECT_EQ(text->find("support_clearance_mm"), std::string::npos);

  toolPrefs plain;
  plain.Saved = true;
  auto p = encodeToolPrefs(plain);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->find("support_custom"), std::string::npos);
  EXPECT_EQ(p->find("support_arm_mm"), std::string::npos);
  EXPECT_FALSE(decodeToolPrefs(*p).ArmMM.has_value());
  EXPECT_FALSE(decodeToolPrefs("").Saved);
  // Text that cannot be parsed gives an unsaved record rather than an error, which callers then
  // ignore.
  EXPECT_FALSE(decodeToolPrefs("saved: [broken").Saved);
}

// A value of the wrong kind costs that key alone; a number that is not
// finite is neither read nor written.
TEST(ToolPrefs, OneBadValueKeepsTheOthers) {
  // "maybe" is no boolean and "0,5" no number; both fall back to their defaults, and the hollow
  // key after them is still read.
  toolPrefs t = decodeToolPrefs("saved: true\nsupports: maybe\nlift_mm: 0,5\nhollow: true\n");
  EXPECT_TRUE(t.Saved);
  EXPECT_FALSE(t.Supports);
  EXPECT_EQ(t.LiftMM, 0);
  EXPECT_TRUE(t.Hollow);
  toolPrefs n;
  n.Saved = true;
  n.LiftMM = std::numeric_limits<double>::quiet_NaN();
  auto text = encodeToolPrefs(n);
  ASSERT_TRUE(text.ok());
  EXPECT_EQ(text->find("nan"), std::string::npos) << *text;
  EXPECT_EQ(decodeToolPrefs("saved: true\nlift_mm: .nan\n").LiftMM, 0);
}

TEST(ToolPrefs, ShellTakesTheBrushWithinItsLimits) {
  struct c {
    float radius;
    int cls;
    float wantRadius;
    // A radius of 45 is cut to 30, and 0 keeps the current 7. Classes 0 and 9 both become 3.
    int wantCls;
  } cases[] = {{45, 2, 30, 2}, {4, 0, 4, 3}, {4, 9, 4, 3}, {0, 1, 7, 1}};
  for (const c& k : cases) {
    toolPrefs t;
    t.Saved = true;
    t.BrushRadius = k.radius;
    t.BrushClass = uint8_t(k.cls);
    brushPrefs b = savedBrush(t, {7, 1, false, false});
    EXPECT_FLOAT_EQ(b.radius, k.wantRadius) << k.radius;
    EXPECT_EQ(b.cls, k.wantCls) << k.radius;
  }
  toolPrefs unsaved;
  unsaved.BrushRadius = 5;
  // Without Saved the stored 5 is ignored and the current brush stays.
  EXPECT_FLOAT_EQ(savedBrush(unsaved, {7, 1, false, false}).radius, 7);

  auto app = NewApp(Host{});
  toolPrefs t;
  t.Saved = true;
  t.TiltStep = 9;  // out of range: kept
  t.FreeScale = true;
  viewStateOf(*app).tiltStep = 1;
  app->prefs.Tools = *encodeToolPrefs(t);
  applyToolSettings(*app);
  EXPECT_EQ(viewStateOf(*app).tiltStep, 1);
  // The bad tilt step does not stop the rest: FreeScale still turns uniform scaling off.
  EXPECT_FALSE(viewStateOf(*app).uniform);
}

TEST(ToolPrefs, ChangesAreSavedOnceASecondAfterTheLast) {
  using clock = std::chrono::steady_clock;
  const auto t0 = clock::now();
  // An empty time point means nothing is waiting, so no save is ever due.
  EXPECT_FALSE(saveDue({}, t0));
  EXPECT_FALSE(saveDue(t0, t0 + std::chrono::milliseconds(900)));
  EXPECT_TRUE(saveDue(t0, t0 + std::chrono::milliseconds(1100)));

  auto app = NewApp(Host{});
  toolPrefs t;
  t.Saved = true;
  t.Hollow = true;
  syncToolPrefs(*app, t);
  EXPECT_NE(app->prefsDirty, clock::time_point{});
  const auto first = app->prefsDirty;
  syncToolPrefs(*app, t);  // the same snapshot is no change
  // Were the time renewed by equal snapshots, a sync in each frame would put the save off for
  // ever.
  EXPECT_EQ(app->prefsDirty, first);
  // Moves the change two seconds back instead of sleeping through the delay.
  app->prefsDirty = clock::now() - std::chrono::seconds(2);
  syncToolPrefs(*app, std::nullopt);  // due: saved (nowhere here) and cleared
  EXPECT_EQ(app->prefsDirty, clock::time_point{});
  EXPECT_TRUE(decodeToolPrefs(app->prefs.Tools).Hollow);
}

}  // namespace
}  // namespace ui
