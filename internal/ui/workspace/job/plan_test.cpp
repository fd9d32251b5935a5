// The plan of a plate object without a window: what its result key covers,
// what the plan takes from the preparation state, and the per-frame sync of
// the state with the resin.
#include "ui/workspace/job/plan.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <random>

#include "mesh/mesh.h"
#include "prep/profile.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/workspace/job/fixture_test.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/toolprefs.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

// Gives each test its own directory and, after makeApp, its own app; until then app is null.
class Plan : public ::testing::Test {
 protected:
  void SetUp() override {
    // The random suffix keeps test processes running at the same time out of each other's
    // directory.
    dir = fs::temp_directory_path() / ("quillomer-plan-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "config");
  }
  void TearDown() override {
    // The app goes first, so it is no longer alive when its config directory is removed.
    app.reset();
    fs::remove_all(dir);
  }

  void makeApp() { app = testing::preparingApp(dir / "config"); }

  fs::path dir;
  std::unique_ptr<App> app;
};

// A plate object made here, without the loading road.
std::shared_ptr<meshDoc> blockDoc() {
  // The block is 20×20×10 mm, 4000 mm³, which the volume check further down relies on. Paint holds
  // one entry per triangle, with 0 for unpainted. The defaults are set here because plan() and
  // prepKey() do not set them; only prepSync does.
  auto d = std::make_shared<meshDoc>();
  mesh::Mesh m;
  m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
  d->full0 = d->full = d->base0 = d->base = m;
  d->pp.defaults();
  d->paint.assign(m.T.size(), 0);
  return d;
}

// Each case changes one thing and compares the key with the one taken just before. prepKey reads
// the document as it stands, without a sync, so no other field moves along with the change.
TEST_F(Plan, TheResultKeyCoversGeometryButNotSlicingSettings) {
  makeApp();
  struct Case {
    const char* what;
    std::function<void(App&, meshDoc&)> change;
    bool changesKey;
  } cases[] = {
      {"exposure", [](App&, meshDoc& d) { d.pp.set.Exposure += 1; }, false},
      {"profile", [](App&, meshDoc& d) { d.pp.prof = prep::BuiltinProfiles()[2]; }, false},
      {"split", [](App&, meshDoc& d) { d.pp.split = !d.pp.split; }, false},
      {"layer height", [](App&, meshDoc& d) { d.pp.layerH = 0.03; }, false},
      {"resin", [](App& a, meshDoc&) { a.prefs.Resin = "no such resin"; }, false},
      {"position", [](App&, meshDoc& d) { d.pp.x += 1; }, true},
      {"density", [](App&, meshDoc& d) { d.pp.density = 2; }, true},
      {"paint stroke",
       [](App&, meshDoc& d) {
         d.paint[0] = 3;
         d.paintGen++;
       },
       true},
      {"support by hand",
       [](App&, meshDoc& d) {
         d.pp.supRm.push_back({1, 2, 3});
       },
       true},
      {"hole diameter", [](App&, meshDoc& d) { d.pp.hole = 4; }, true},
      {"lift", [](App&, meshDoc& d) { d.opt.LiftMM = 3; }, true},
      {"printer", [](App& a, meshDoc&) { a.prefs.Printer = "Anycubic Photon Mono M3"; }, true},
  };
  for (const Case& c : cases) {
    auto d = blockDoc();
    // The app is shared by all cases, so a resin or printer chosen by one must be undone before
    // the next; the document is new each time.
    app->prefs = {};
    const std::string before = prepKey(*app, *d);
    c.change(*app, *d);
    EXPECT_EQ(prepKey(*app, *d) != before, c.changesKey) << c.what;
  }
  app->prefs = {};
  // The Pro stands for the M7: the same key.
  auto d = blockDoc();
  app->prefs.Printer = "Anycubic Photon Mono M7";
  const std::string m7 = prepKey(*app, *d);
  app->prefs.Printer = "Anycubic Photon Mono M7 Pro";
  EXPECT_EQ(prepKey(*app, *d), m7);
}

// Values are first set with their switches off and must not reach the plan, then the switches go
// on and the same values must appear.
TEST_F(Plan, ThePlanTakesOnlyWhatItsSwitchesAllow) {
  makeApp();
  auto d = blockDoc();
  d->pp.latCell = 8;
  d->pp.std.ShaftD = 2;  // not custom: the generator's own presets
  auto p = plan(*app, *d);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->first.HollowOpt.LatticeMM, 0);
  EXPECT_EQ(p->first.Support.Std.ShaftD, 0);
  EXPECT_TRUE(p->first.Support.Mask.empty());  // nothing painted
  EXPECT_FLOAT_EQ(p->first.Support.Spacing, 3.5f);
  EXPECT_EQ(p->first.Software, "Quillomer");
  EXPECT_EQ(p->first.Version, "v0.9.4");

  // The lattice cell of 8 and the shaft of 2 from above are not set again; only the switches
  // change. Density 0 moves the spacing from 3.5 to 5.
  d->pp.lattice = true;
  d->pp.custom = true;
  d->pp.density = 0;
  // One painted triangle is enough to send the whole mask, one entry per triangle, instead of an
  // empty one.
  d->paint[3] = 3;
  p = plan(*app, *d);
  ASSERT_TRUE(p.ok());
  EXPECT_FLOAT_EQ(p->first.HollowOpt.LatticeMM, 8);
  EXPECT_FLOAT_EQ(p->first.Support.Std.ShaftD, 2);
  EXPECT_EQ(p->first.Support.Mask.size(), d->paint.size());
  EXPECT_FLOAT_EQ(p->first.Support.Spacing, 5.0f);

  // Without resin profiles the file carries the default resin.
  app->resins.reset();
  p = plan(*app, *d);
  ASSERT_TRUE(p.ok());
  EXPECT_EQ(p->first.Resin.Name, "resin");
  EXPECT_DOUBLE_EQ(p->first.Resin.Density, 1.1);
  EXPECT_EQ(p->first.Resin.Currency, "\xe2\x82\xac");

  // The builder scales, then places the model centred on z = 0.
  d->scale = 2;
  // The plan has to be made again, because a builder copies the scale when it is created and an
  // earlier one would still build at 1.
  p = plan(*app, *d);
  ASSERT_TRUE(p.ok());
  const mesh::Mesh m = p->second();
  const mesh::Box b = m.Bounds();
  EXPECT_FLOAT_EQ(b.Lo.Z, 0);
  EXPECT_FLOAT_EQ(b.Hi.Z, 20);
  EXPECT_FLOAT_EQ(b.Lo.X + b.Hi.X, 0);
  // Doubling the scale multiplies the volume by 2³, so 4000 becomes 32000 mm³, while the height
  // above goes from 10 to 20.
  EXPECT_NEAR(m.Volume(), 8 * 4000, 1e-3);
}

TEST_F(Plan, SyncFollowsTheResinUntilPickedAndDropsAStaleResult) {
  makeApp();
  resin::ProfilePtr r = app->resin();
  ASSERT_TRUE(r && !r->Presets.empty());
  auto d = blockDoc();
  // blockDoc has already set the defaults; clearing the flag makes the sync do it as on a first
  // frame.
  d->pp.init = false;
  ASSERT_NE(prepSync(*app, *d), nullptr);
  EXPECT_TRUE(d->pp.init);
  EXPECT_DOUBLE_EQ(d->pp.layerH, r->Presets.front().LayerHeight);
  EXPECT_DOUBLE_EQ(d->pp.set.LayerHeight, d->pp.layerH);

  // An edit of the settings survives while resin and layer height stay.
  d->pp.set.Exposure = 9.5;
  prepSync(*app, *d);
  EXPECT_DOUBLE_EQ(d->pp.set.Exposure, 9.5);
  d->pp.layerH = 0.08;
  // Without the flag the sync would put the resin's first preset height back over 0.08. The new
  // height changes the settings key, so the settings are built afresh and the exposure edit is
  // replaced.
  d->pp.layerHSet = true;
  prepSync(*app, *d);
  EXPECT_DOUBLE_EQ(d->pp.layerH, 0.08);
  EXPECT_DOUBLE_EQ(d->pp.set.LayerHeight, 0.08);

  // An empty result will do, since the sync only compares its stored key with the current one.
  // Exposure is not part of that key and leaves the result alone; density is, so the next sync
  // drops the result and its message.
  d->pp.res = std::make_shared<prep::Prepared>();
  d->pp.resKey = prepKey(*app, *d);
  d->pp.msg = "prepared";
  d->pp.set.Exposure = 3;
  prepSync(*app, *d);
  EXPECT_TRUE(d->pp.res);
  d->pp.density = 0;
  prepSync(*app, *d);
  EXPECT_FALSE(d->pp.res);
  EXPECT_TRUE(d->pp.msg.empty());
}

}  // namespace
}  // namespace ui
