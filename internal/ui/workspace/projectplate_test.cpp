/*
 * Checks that the workspace's state survives being stored and read back. The project tests save a
 * plate, open it again and compare the documents, including meshes shared by copies and the rule
 * for naming a prepared result. The tool snapshot tests carry a document's settings through the
 * preferences to a new model, once across a simulated restart and once with values that must be
 * refused. One more test sends a scripted-start keyword through the rooms.
 */
#include "ui/workspace/projectplate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "core/testdir.h"
#include "ui/rooms.h"
#include "ui/shell/prefs.h"
#include "ui/shell/resinsettings.h"
#include "ui/shell/start.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/euler.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/toolsnap.h"
#include "ui/workspace/view/views.h"
#include "zip/zip.h"

namespace ui {
namespace {

using testing::put;
using testing::settle;

// Dresses a box document with a setting of every kind a project keeps.
void dress(meshDoc& d) {
  mesh::Rot s;
  s.M = {2, 0, 0, 0, 1, 0, 0, 0, 1};  // twice as wide
  d.setShape(s);
  d.scale = 1.5f;
  d.opt.LiftMM = 7;
  d.opt.OverhangDeg = 50;
  d.preset = 2;
  prepState& p = d.pp;
  p.x = -30;
  p.y = 12.5f;
  p.supports = false;
  p.density = 2;
  // The preset comes before the TipD edit so that it cannot overwrite it. Its index is checked
  // after loading as minSize, and custom makes objectOf store the edited sizes.
  p.applyPreset(0);
  p.std.TipD = 0.55f;
  p.custom = true;
  p.base = support::BaseRaft;
  p.raft = 1.4f;
  p.clearMM = 0.8f;
  p.armMM = 0;  // a zero reach must survive as zero, not fall back to 12
  p.hollow = true;
  p.wall = 2;
  p.hole = 4;
  p.holeAuto = false;
  p.lattice = true;
  p.latCell = 8;
  p.latStrut = 1.5f;
  p.drills = {{{5, 5, 10}, {0, 0, 1}, 3}};
  p.noHole = {{0, true}};
  p.supAdd = {support::Point{}};
  p.supAdd[0].P = {4, 4, 0};
  p.supRm = {{1, 2, 0}};
  // Paint holds one entry per triangle, so it is sized to the mesh before triangle 3 is painted,
  // and syncProtect runs after the paint it works from.
  d.paint.assign(d.full0.T.size(), 0);
  d.paint[3] = 3;
  d.syncProtect();
  d.setRot("Manual", fromEuler(30, 0, 10));
}

TEST(ProjectPlate, SavedPlateOpensAsTheSamePlate) {
  core::TestDir dir;
  auto app = NewApp({});
  app->configDir = dir.path();
  meshDocPtr a = put(*app, 20, 10, 5, (dir / "a.stl").string());
  meshDocPtr b = put(*app, 15, 15, 8, (dir / "b.stl").string());
  dress(*a);
  b->pp.x = 40;
  // projectRecord reads the layer height and print settings from the selected document alone, so b
  // has to be selected for the values set on it below to reach the project.
  workOf(*app).mdoc = b;
  b->pp.layerH = 0.03;
  b->pp.layerHSet = true;
  b->pp.set.LayerHeight = 0.03;
  b->pp.set.BottomLayers = 7;
  // The volume does not include the scale, which enters cubed: 1.5 multiplies it by 3.375. Both
  // figures are taken before saving, for comparison with the reopened document.
  const double volA = a->volume * std::pow(a->scale, 3);
  const mesh::Rot rotA = a->cur.Rot();

  const std::string path = (dir / "plate.qlp").string();
  saveProject(*app, path);
  ASSERT_EQ(app->errorMsg, "");
  ASSERT_EQ(app->projPath, path);
  openProject(*app, path);
  // Opening starts a search for the rebuilt objects, so the checks wait until after settle.
  settle(*app);
  ASSERT_EQ(app->errorMsg, "");

  ASSERT_EQ(workOf(*app).plate.size(), 2u);
  EXPECT_EQ(workOf(*app).mdoc, workOf(*app).plate[1]) << "the selected object stays selected";
  EXPECT_TRUE(workOf(*app).preview) << "one preview for the plate";
  const meshDoc& x = *workOf(*app).plate[0];
  EXPECT_EQ(x.path, (dir / "a.stl").string());
  EXPECT_NEAR(x.volume * std::pow(x.scale, 3), volA, 1e-3 * volA) << "shape and scale";
  EXPECT_EQ(x.curName, "From project");
  for (int i = 0; i < 9; i++) EXPECT_NEAR(x.cur.Rot()[i], rotA[i], 1e-5) << i;
  EXPECT_FALSE(x.autoApply);
  EXPECT_EQ(x.preset, 2);
  EXPECT_DOUBLE_EQ(x.opt.LiftMM, 7);
  EXPECT_DOUBLE_EQ(x.opt.OverhangDeg, 50);
  const prepState& p = x.pp;
  EXPECT_FLOAT_EQ(p.x, -30);
  EXPECT_FLOAT_EQ(p.y, 12.5f);
  EXPECT_FALSE(p.supports);
  EXPECT_EQ(p.density, 2);
  EXPECT_EQ(p.minSize, 0);
  EXPECT_TRUE(p.custom);
  EXPECT_FLOAT_EQ(p.std.TipD, 0.55f);
  EXPECT_EQ(p.base, support::BaseRaft);
  EXPECT_FLOAT_EQ(p.raft, 1.4f);
  EXPECT_FLOAT_EQ(p.clearMM, 0.8f);
  EXPECT_FLOAT_EQ(p.armMM, 0);
  EXPECT_TRUE(p.hollow && p.lattice && !p.holeAuto);
  EXPECT_FLOAT_EQ(p.wall, 2);
  EXPECT_FLOAT_EQ(p.hole, 4);
  EXPECT_FLOAT_EQ(p.latCell, 8);
  EXPECT_FLOAT_EQ(p.latStrut, 1.5f);
  ASSERT_EQ(p.drills.size(), 1u);
  EXPECT_FLOAT_EQ(p.drills[0].P.Z, 10);
  EXPECT_FLOAT_EQ(p.drills[0].D, 3);
  ASSERT_EQ(p.noHole.size(), 1u);
  EXPECT_TRUE(p.noHole[0].Drain);
  ASSERT_EQ(p.supAdd.size(), 1u);
  EXPECT_FLOAT_EQ(p.supAdd[0].P.X, 4);
  ASSERT_EQ(p.supRm.size(), 1u);
  EXPECT_FLOAT_EQ(p.supRm[0].Y, 2);
  // The pointer a still owns the document from before the reopening, so its paint and protected
  // set can be compared directly.
  EXPECT_EQ(x.paint, a->paint);
  EXPECT_EQ(x.paintGen, 1);
  EXPECT_EQ(x.opt.Protect.size(), a->opt.Protect.size());

  // The second object was never dressed: its empty paint and its reach of 12 show that nothing of
  // the first object leaked into it.
  const meshDoc& y = *workOf(*app).plate[1];
  EXPECT_FLOAT_EQ(y.pp.x, 40);
  EXPECT_TRUE(y.paint.empty());
  EXPECT_TRUE(y.pp.layerHSet);
  EXPECT_DOUBLE_EQ(y.pp.layerH, 0.03);
  EXPECT_EQ(y.pp.set.BottomLayers, 7) << "the stored print settings are kept";
  EXPECT_EQ(y.pp.setKey, setKeyFor(*app, 0.03));
  EXPECT_FLOAT_EQ(y.pp.armMM, 12);
  // With an empty Made in the record, buildPlate starts no preparation for this object.
  EXPECT_EQ(madeOf(*app, y), "") << "nothing was prepared";
}

// The members of a project file whose names start with "meshes/".
std::vector<std::string> meshMembers(const std::string& path) {
  std::vector<std::string> out;
  auto z = zip::Reader::Open(path);
  EXPECT_TRUE(z.ok());
  // The failed expectation does not end the function, so this return keeps a failed open from
  // being dereferenced.
  if (!z.ok()) return out;
  // rfind with position 0 can match only at the start, which makes this a prefix test.
  for (const std::string& n : (*z)->Names())
    if (n.rfind("meshes/", 0) == 0) out.push_back(n);
  return out;
}

TEST(ProjectPlate, CopiesAreSavedAsOneMeshAndOpenSharingIt) {
  core::TestDir dir;
  auto app = NewApp({});
  app->configDir = dir.path();
  meshDocPtr a = put(*app, 20, 10, 5, (dir / "a.stl").string());
  duplicate(*app, a);
  duplicate(*app, a);
  meshDocPtr other = put(*app, 8, 8, 8, (dir / "b.stl").string());
  ASSERT_EQ(workOf(*app).plate.size(), 4u);

  const std::string path = (dir / "copies.qlp").string();
  saveProject(*app, path);
  ASSERT_EQ(app->errorMsg, "");
  // Four objects give two members, because projectRecord points the copies at the first object's
  // mesh.
  EXPECT_EQ(meshMembers(path), (std::vector<std::string>{"meshes/1.stl", "meshes/2.stl"}))
      << "three objects of one mesh and one of another";

  openProject(*app, path);
  settle(*app);
  ASSERT_EQ(app->errorMsg, "");
  const std::vector<meshDocPtr>& plate = workOf(*app).plate;
  ASSERT_EQ(plate.size(), 4u);
  // Positions 1 and 2 are the copies. Vertices and triangles are checked separately, since
  // sameMesh needs both to be shared.
  for (int i : {1, 2}) {
    EXPECT_TRUE(plate[i]->full0.V.SharesWith(plate[0]->full0.V)) << i;
    EXPECT_TRUE(plate[i]->full0.T.SharesWith(plate[0]->full0.T)) << i;
  }
  EXPECT_FALSE(plate[3]->full0.V.SharesWith(plate[0]->full0.V));

  // A project written with a member per object still opens, object by object.
  auto old = projectRecord(*app);
  ASSERT_TRUE(old);
  // Gives each object a Mesh of its own, undoing the sharing projectRecord set up, so that saving
  // writes four members instead of two.
  for (project::Object& o : old->Objects) o.Mesh = std::make_shared<mesh::Mesh>(*o.Mesh);
  const std::string oldPath = (dir / "old.qlp").string();
  ASSERT_TRUE(project::Save(oldPath, &*old).ok());
  EXPECT_EQ(meshMembers(oldPath).size(), 4u);
  openProject(*app, oldPath);
  settle(*app);
  ASSERT_EQ(app->errorMsg, "");
  EXPECT_EQ(workOf(*app).plate.size(), 4u);
}

TEST(ProjectPlate, MadeNamesOnlyACurrentResult) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  EXPECT_EQ(madeOf(*app, *d), "");
  auto withSup = std::make_shared<prep::Prepared>();
  // An empty support result is enough: madeOf asks whether Sup is present, not whether it has
  // points.
  withSup->Sup = support::Result{};
  const struct {
    std::shared_ptr<prep::Prepared> res;
    bool current;
    const char* made;
  } cases[] = {
      {withSup, true, "supports"},
      {std::make_shared<prep::Prepared>(), true, "hollow"},
      {withSup, false, ""},
  };
  for (const auto& c : cases) {
    d->pp.res = c.res;
    // The key is computed from the document as it stands, so it matches when madeOf computes it
    // again; the text "stale" stands for a result made under other settings.
    d->pp.resKey = c.current ? prepKey(*app, *d) : "stale";
    EXPECT_EQ(madeOf(*app, *d), c.made);
    EXPECT_EQ(objectOf(*app, *d).Made, c.made);
  }
}

TEST(ProjectPlate, ProfAdjKeywordUnfoldsTheProfileAdjustments) {
  auto app = NewApp({});
  put(*app, 10, 10, 10);
  // The word goes through the rooms instead of straight to printKeyword, so the test also covers
  // its being passed on to the print settings.
  ASSERT_TRUE(app->rooms->keyword(*app, "profadj"));
  EXPECT_TRUE(printOf(*app).adjust);
}

TEST(ToolSnapshot, SettingsComeBackForTheNextModelAfterARestart) {
  core::TestDir dir;
  auto app = NewApp({});
  app->configDir = dir.path();
  meshDocPtr d = put(*app, 10, 10, 10);
  prepState& p = d->pp;
  p.supports = false;
  p.density = 0;
  p.applyPreset(2);
  // Set after applyPreset so that the preset's own sizes do not replace it; both values are
  // checked on the new model at the end.
  p.std.ShaftD = 1.7f;
  p.padD = 9.5f;
  p.custom = true;
  p.base = support::BaseRaft;
  p.clearMM = 2.1f;
  p.armMM = 0;
  p.hollow = true;
  p.wall = 2.4f;
  p.hole = 3.3f;
  p.holeAuto = false;
  p.lattice = true;
  p.latCell = 7.5f;
  p.layerH = 0.035;
  p.layerHSet = true;
  p.prof = {"Mine", 1.2, 0.9, 1.1};
  p.split = false;
  p.splitCM2 = 22.5f;
  d->opt.LiftMM = 6.5;
  d->opt.OverhangDeg = 40;
  paintOf(*app).brush.radius = 4.5f;
  paintOf(*app).brush.cls = 2;
  paintOf(*app).brush.fill = true;
  paintOf(*app).brush.sharp = true;
  viewStateOf(*app).tiltStep = 2;
  viewStateOf(*app).uniform = false;

  const toolPrefs snap = toolPrefsNow(*app, *d);
  // The first sync has to store the snapshot and mark the preferences as changed. The mark is then
  // cleared, and a second sync with the same settings must leave it clear, or unchanged settings
  // would keep causing writes.
  syncToolPrefs(*app, snap);
  EXPECT_NE(app->prefsDirty, std::chrono::steady_clock::time_point{});
  app->prefsDirty = {};
  syncToolPrefs(*app, toolPrefsNow(*app, *d));
  EXPECT_EQ(app->prefsDirty, std::chrono::steady_clock::time_point{})
      << "an unchanged snapshot must equal what was stored";
  app->savePrefs();
  ASSERT_EQ(app->errorMsg, "");

  auto next = NewApp({});
  next->prefs = loadPrefs(dir.path());
  // Brush and view settings belong to the app and arrive here; those of a document arrive when the
  // next model is put on the plate.
  applyToolSettings(*next);
  EXPECT_FLOAT_EQ(paintOf(*next).brush.radius, 4.5f);
  EXPECT_EQ(paintOf(*next).brush.cls, 2);
  EXPECT_TRUE(paintOf(*next).brush.fill && paintOf(*next).brush.sharp);
  EXPECT_EQ(viewStateOf(*next).tiltStep, 2);
  EXPECT_FALSE(viewStateOf(*next).uniform);
  meshDocPtr n = put(*next, 10, 10, 10);
  // Comparing whole snapshots covers the fields toolPrefs holds; the single checks after it look
  // at the document itself, including a reach of zero that must not turn into 12.
  EXPECT_EQ(toolPrefsNow(*next, *n), snap) << "every setting carried over";
  EXPECT_FLOAT_EQ(n->pp.armMM, 0);
  EXPECT_EQ(n->pp.minSize, 2);
  EXPECT_FLOAT_EQ(n->pp.std.ShaftD, 1.7f);
}

TEST(ToolSnapshot, DefaultsAreLeftOutAndOddStoredValuesKeepTheDocuments) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  const toolPrefs t = toolPrefsNow(*app, *d);
  // A default is stored as zero, although the document itself holds a clearance of 1.2. The reach
  // is an optional instead, because zero is a valid reach.
  EXPECT_EQ(t.ClearMM, 0);
  EXPECT_FALSE(t.ArmMM.has_value());
  EXPECT_EQ(t.Custom, supportCustom{});
  EXPECT_EQ(t.Wall, 0);
  EXPECT_EQ(t.LayerH, 0);

  toolPrefs odd = t;
  odd.Preset = 7;  // no such preset: the document's index, its sizes, no custom mark
  // These numbers are refused, not clamped to a limit: the new document ends up with 1.2 and 12,
  // and with the same lift and overhang as d.
  odd.ClearMM = 5;
  odd.ArmMM = 25;
  odd.LiftMM = 40;
  odd.Overhang = 5;
  odd.Base = "something";
  app->prefs.Tools = *encodeToolPrefs(odd);
  // The stored text is read when this model is made. The earlier document d is not affected, so it
  // can serve as the reference for the defaults below.
  meshDocPtr n = put(*app, 10, 10, 10);
  EXPECT_EQ(n->pp.minSize, 1);
  EXPECT_FALSE(n->pp.custom);
  EXPECT_FLOAT_EQ(n->pp.clearMM, 1.2f);
  EXPECT_FLOAT_EQ(n->pp.armMM, 12);
  EXPECT_DOUBLE_EQ(n->opt.LiftMM, d->opt.LiftMM);
  EXPECT_DOUBLE_EQ(n->opt.OverhangDeg, d->opt.OverhangDeg);
  EXPECT_EQ(n->pp.base, support::BaseRaft) << "any base text but pads reads as a raft";
}

}  // namespace
}  // namespace ui
