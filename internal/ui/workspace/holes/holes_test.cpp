/*
 * Checks the Holes tool from its list and texts up to clicks and scripted starts. Rows and banners
 * are tested on results put together by hand, so no hollowing has to run for them. Two tests
 * follow drills through a change of shape and into the planned model, comparing them with
 * positions on the surface. The HolesGui tests draw in a bare ImGui context with identity
 * matrices, which makes the hit points easy to work out. Where a test starts a run, it looks only
 * at the busy flag and then cancels, without waiting for a result.
 */
#include "ui/workspace/holes/holes.h"
#include "ui/rooms.h"
#include "ui/testing/gui_testing.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui/kit/theme.h"
#include "ui/workspace/hollow/hollowpanel.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/planframe.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

using testing::put;

// drill counts from 1 as in the result, with 0 for an automatic hole. The radius of 1.5 makes each
// of these holes 3 mm wide.
hollow::Hole hole(int cav, bool drain, int drill, bool blind = false) {
  hollow::Hole h;
  h.Cav = cav;
  h.Drain = drain;
  h.Drill = drill;
  h.Blind = blind;
  h.R = 1.5f;
  return h;
}

// The cavities keep their default values, since the rows and banners depend only on how many there
// are.
hollow::Result withCavities(int n, std::vector<hollow::Hole> holes) {
  hollow::Result r;
  r.Cavities.resize(size_t(n));
  r.Holes = std::move(holes);
  return r;
}

TEST(Holes, ListShowsDrilledHolesThenDrillsNotDrilledYet) {
  // The placed holes refer to drills 2 and 1, in reverse order, so a row that took its own
  // position for the drill index would fail. No hole refers to the third drill, which must come
  // last with number 0.
  const hollow::Result r = withCavities(
      2, {hole(0, true, 0), hole(0, false, 0), hole(1, false, 2), hole(-1, false, 1, true)});
  const std::vector<hollow::Drill> drills(3, hollow::Drill{{}, {0, 0, 1}, 4});
  const std::vector<holeRow> rows = holeRows(&r, drills);
  const struct {
    int num;
    const char* kind;
    const char* cav;
    const char* state;
    int auto_, drill;
  } want[] = {
      {1, "drain", "cavity 1", "", 0, -1},
      {2, "vent", "cavity 1", "", 1, -1},
      {3, "placed", "cavity 2", "into the cavity", -1, 1},
      {4, "placed", "", "reaches no cavity", -1, 0},
      {0, "placed", "", "not drilled yet", -1, 2},
  };
  // Stops the test on a wrong count, since the loop below indexes want by the rows' size.
  ASSERT_EQ(rows.size(), 5u);
  for (size_t i = 0; i < rows.size(); i++) {
    EXPECT_EQ(rows[i].num, want[i].num) << i;
    EXPECT_EQ(rows[i].kind, want[i].kind) << i;
    EXPECT_EQ(rows[i].cav, want[i].cav) << i;
    EXPECT_EQ(rows[i].state, want[i].state) << i;
    EXPECT_EQ(rows[i].auto_, want[i].auto_) << i;
    EXPECT_EQ(rows[i].drill, want[i].drill) << i;
  }
  // The first row's size is twice the hole's radius of 1.5; the last row has no hole yet and takes
  // the drill's own 4 mm.
  EXPECT_FLOAT_EQ(rows[0].size, 3);
  EXPECT_FLOAT_EQ(rows[4].size, 4);
  const ImVec4 amber = hex(0xF5B45A);
  EXPECT_EQ(rows[3].stCol.x, amber.x);
  EXPECT_EQ(rows[3].stCol.y, amber.y);

  // Before the first preparation every drill waits.
  EXPECT_EQ(holeRows(nullptr, drills).size(), 3u);
  EXPECT_TRUE(holeRows(nullptr, {}).empty());
}

TEST(Holes, BannersCountPaintedSealedAndSingleHoles) {
  // Used below with no cavities at all, so it counts as painted but brings no banner about sealed
  // or single ones.
  hollow::Hole painted = hole(0, true, 0);
  painted.Painted = true;
  const struct {
    hollow::Result r;
    std::vector<std::string> texts;
    bool autoHoles = false;
  } cases[] = {
      {withCavities(1, {}),
       {"1 of 1 cavity is sealed: uncured resin stays inside. Place a hole or turn on the "
        "automatic drain and vent."}},
      {withCavities(3, {hole(0, true, 0), hole(1, true, 0)}),
       {"1 of 3 cavities is sealed: uncured resin stays inside. Place a hole or turn on the "
        "automatic drain and vent."}},
      // The automatic holes are on: they are not offered again.
      {withCavities(1, {}),
       {"1 of 1 cavity is sealed: uncured resin stays inside. The automatic holes found no way "
        "out of it: place a hole by hand."},
       true},
      {withCavities(3, {hole(0, true, 0)}),
       {"2 of 3 cavities are sealed: uncured resin stays inside. The automatic holes found no "
        "way out of them: place a hole by hand."},
       true},
      {withCavities(1, {hole(0, true, 0), hole(0, false, 0)}),
       {"Every cavity has a drain and a vent."}},
      {withCavities(2, {hole(0, true, 0), hole(1, true, 0), hole(1, false, 0)}),
       {"1 cavity has only one hole: resin drains slowly and the cavity can pull like a suction "
        "cup. Add a second one high up as a vent."}},
      {withCavities(0, {}), {}},
      {withCavities(0, {painted}),
       {"1 automatic hole found no way out except through a painted area. Place it by hand "
        "where it may show."}},
      {withCavities(0, {painted, painted}),
       {"2 automatic holes found no way out except through a painted area. Place them by hand "
        "where it may show."}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> texts;
    for (const bannerText& b : holeBanners(c.r, c.autoHoles)) texts.push_back(b.text);
    // Whole lists are compared, so an extra banner or a different order fails too.
    EXPECT_EQ(texts, c.texts);
  }
  EXPECT_EQ(putBackLabel(1), "Put back 1 removed automatic hole##unskip");
  EXPECT_EQ(putBackLabel(2), "Put back 2 removed automatic holes##unskip");
}

TEST(Holes, StretchingCarriesDrillsAndKeepsNormalsOnTheSurface) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  // A point on the plane x + z = 10 with its unit normal.
  const mesh::Vec p{4, 5, 6}, n = mesh::Vec{1, 0, 1}.Normalize(), tangent{1, 0, -1};
  // The same point goes into the drills, the supports added by hand and the removed supports,
  // because one change of shape must carry all three.
  d->pp.drills = {{p, n, 2.5f}};
  d->pp.supAdd = {support::Point{}};
  d->pp.supAdd[0].P = p;
  d->pp.supAdd[0].N = n;
  d->pp.supRm = {p};
  mesh::Rot s = mesh::Rot::Identity();
  s.M[0] = 2;  // twice as long along x
  d->setShape(s);
  // The point (4, 5, 6) moves to (8, 5, 6) and the tangent (1, 0, -1) to (2, 0, -1). Stretching
  // the normal like a point would give the direction (2, 0, 1), whose product with that tangent is
  // 3, not 0; the right direction is (1, 0, 2).
  const mesh::Vec moved{8, 5, 6}, t = s.Apply(tangent);
  for (const auto& [P, N] : {std::pair{d->pp.drills[0].P, d->pp.drills[0].N},
                             std::pair{d->pp.supAdd[0].P, d->pp.supAdd[0].N}}) {
    EXPECT_FLOAT_EQ(P.X, moved.X);
    EXPECT_FLOAT_EQ(P.Z, moved.Z);
    EXPECT_NEAR(N.Len(), 1, 1e-6);
    EXPECT_NEAR(N.Dot(t), 0, 1e-6);  // still perpendicular to the stretched plane
  }
  // The diameter is a size in mm and must not grow with the model.
  EXPECT_FLOAT_EQ(d->pp.drills[0].D, 2.5f);
  EXPECT_FLOAT_EQ(d->pp.supRm[0].X, 8);
}

TEST(Holes, PlanDrillsSitOnThePlannedModel) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 20, 10, 6);
  EXPECT_TRUE(drillsOnModel(*d).empty());
  // Turned and scaled, so that the planned model's frame differs from the document's and drills
  // left unconverted would miss it.
  d->rotateBy(90, {1, 0, 0});
  d->scale = 1.5f;
  // A drill on each of two vertices, with the normal of a triangle there.
  const std::array<mesh::Vec, 3> c = d->full.Tri(0);
  const mesh::Vec n = c[1].Sub(c[0]).Cross(c[2].Sub(c[0])).Normalize();
  // Corners 0 and 2 of the first triangle, with different diameters, so swapped drills would show.
  d->pp.drills = {{c[0], n, 3}, {c[2], n, 2}};
  auto pl = plan(*app, *d);
  ASSERT_TRUE(pl.ok()) << pl.error().Message();
  const mesh::Mesh model = pl->second();
  const std::vector<hollow::Drill> got = drillsOnModel(*d);
  ASSERT_EQ(got.size(), 2u);
  // The same triangle of the planned model shows where the corners went. This relies on the plan
  // keeping the order of triangles and corners.
  const std::array<mesh::Vec, 3> m = model.Tri(0);
  const mesh::Vec mn = m[1].Sub(m[0]).Cross(m[2].Sub(m[0])).Normalize();
  for (const auto& [g, v] : {std::pair{got[0], m[0]}, std::pair{got[1], m[2]}}) {
    EXPECT_NEAR(g.P.Sub(v).Len(), 0, 1e-4);
    EXPECT_NEAR(g.N.Dot(mn), 1, 1e-5);
  }
  // Still 2 although the model is scaled by 1.5: the diameter is that of the finished hole.
  EXPECT_FLOAT_EQ(got[1].D, 2);
  EXPECT_EQ(pl->first.HollowOpt.Drills.size(), 2u);
}

// A click while placing: a frame of a bare GUI context with the mouse at
// (mx, my) over a 100-pixel view looking along +z through the model.
class HolesGui : public ::testing::Test {
 protected:
  void SetUp() override { testgui::createBare(200, 200); }
  void TearDown() override { ImGui::DestroyContext(); }
  void click(meshDoc& d, float mx, float my) {
    ImGui::GetIO().MousePos = ImVec2(mx, my);
    ImGui::NewFrame();
    // With both matrices the identity, the 100 pixels span -1 to 1 and y points up: pixel (75, 25)
    // is (0.5, 0.5) and pixel (25, 75) is (-0.5, -0.5).
    viewOf(*app, d).fboW = viewOf(*app, d).fboH = 100;
    viewOf(*app, d).viewProj = glm::mat4(1.0f);
    d.placed.model = glm::mat4(1.0f);
    // The canvas corner is at (10, 10), which is why the tests add 10 to each pixel they aim at.
    placeHole(*app, d, 10, 10);
    ImGui::EndFrame();
  }
  std::unique_ptr<App> app = NewApp({});
};

TEST_F(HolesGui, AClickOnTheModelDrillsThereAndAMissDoesNothing) {
  meshDocPtr d = put(*app, 10, 10, 10);
  d->pp.hollow = true;
  d->pp.hole = 2.5f;
  click(*d, 10 + 25, 10 + 75);  // below the model's corner: nothing there
  EXPECT_TRUE(d->pp.drills.empty());
  // A miss must also leave the undo list alone and start no run.
  EXPECT_TRUE(d->undo.empty());
  EXPECT_FALSE(d->pp.busy);

  click(*d, 10 + 75, 10 + 25);  // (0.5, 0.5) on the model's floor
  ASSERT_EQ(d->pp.drills.size(), 1u);
  const hollow::Drill& h = d->pp.drills[0];
  EXPECT_NEAR(h.P.X, 0.5, 1e-4);
  EXPECT_NEAR(h.P.Y, 0.5, 1e-4);
  EXPECT_NEAR(h.P.Z, 0, 1e-4);
  // The ray runs along +z and meets the floor first, whose normal points down and out of the
  // model.
  EXPECT_NEAR(h.N.Z, -1, 1e-5);
  EXPECT_FLOAT_EQ(h.D, 2.5f);
  EXPECT_EQ(d->undo.size(), 1u);
  EXPECT_TRUE(d->pp.busy);  // the holes run started
  // The click started a real run, and nothing here needs its result.
  if (d->pp.cancel) d->pp.cancel();
}

TEST_F(HolesGui, PanelsDrawEveryPartOfAResult) {
  meshDocPtr d = put(*app, 30, 30, 30);
  d->pp.hollow = true;
  auto res = std::make_shared<prep::Prepared>();
  auto hol = std::make_shared<hollow::Result>();
  hol->Cavities.resize(10);
  // Volumes from 0 to 18 ml, so the hollow panel draws cavities of various sizes.
  for (size_t i = 0; i < hol->Cavities.size(); i++) hol->Cavities[i].VolumeML = 2.0 * double(i);
  hol->Cavities[0].LatticeML = 1;
  // One hole for each way a row can look: a drain, a vent, a placed hole and a blind one. Of the
  // three drills below, the last is not drilled yet.
  hol->Holes = {hole(0, true, 0), hole(0, false, 0), hole(1, false, 1), hole(-1, false, 2, true)};
  hol->Holes[0].Painted = true;
  hol->Filled = 2;
  hol->Pillars = 1;
  hol->SavedML = 5;
  res->Hol = hol;
  d->pp.res = res;
  d->pp.drills.assign(3, hollow::Drill{{}, {0, 0, 1}, 3});
  d->pp.noHole = {{0, true}};
  holesOf(*app).numbers = true;
  // Four frames cover each pairing of the two switches. With hollow off, the holes panel stops
  // early at its link to the Hollow tool.
  for (bool hollowOn : {true, false}) {
    d->pp.hollow = hollowOn;
    for (bool autoOn : {true, false}) {
      d->pp.autoHole = autoOn;
      ImGui::NewFrame();
      ImGui::Begin("panel");
      hollowPanel(*app, *d);
      holesPanel(*app, *d);
      holeMarkers(*app, *d, 0, 0);
      ImGui::End();
      ImGui::EndFrame();
    }
  }
  // The same pointer, not just an equal result: nothing was replaced while drawing.
  EXPECT_EQ(d->pp.res, res);  // drawing alone starts nothing
  EXPECT_FALSE(d->pp.busy);
}

TEST(Holes, ScriptedDrillPlacesOneHoleOnTheBoxSide) {
  const struct {
    const char* env;
    bool autoHole;
  } cases[] = {{nullptr, false}, {"", false}, {"1", true}};
  for (const auto& c : cases) {
    // A null entry stands for the variable not being set at all, so one left over from outside the
    // test is removed.
    if (c.env) {
      setenv("QUILLOMER_AUTOHOLE", c.env, 1);
    } else {
      unsetenv("QUILLOMER_AUTOHOLE");
    }
    auto app = NewApp({});  // reads the environment
    meshDocPtr d = put(*app, 20, 10, 6);
    ASSERT_TRUE(holeKeyword(*app, "drilled"));
    // The app has read the variable by now; clearing it keeps the value from reaching later tests,
    // even if a check below ends this one.
    unsetenv("QUILLOMER_AUTOHOLE");
    EXPECT_TRUE(d->pp.hollow);
    EXPECT_EQ(d->pp.autoHole, c.autoHole);
    ASSERT_EQ(d->pp.drills.size(), 1u);
    const hollow::Drill& h = d->pp.drills[0];
    // The expected point is built from the document's own bounds, so the test does not depend on
    // where the box was put.
    EXPECT_FLOAT_EQ(h.P.X, d->hi.X);
    EXPECT_FLOAT_EQ(h.P.Y, (d->lo.Y + d->hi.Y) / 2);
    EXPECT_FLOAT_EQ(h.P.Z, (d->lo.Z + d->hi.Z) / 2);
    EXPECT_FLOAT_EQ(h.N.X, 1);
    EXPECT_FLOAT_EQ(h.D, d->pp.hole);
    EXPECT_TRUE(d->pp.busy);
    if (d->pp.cancel) d->pp.cancel();
  }
  auto app = NewApp({});
  // A word that is none of the three must come back as false, so that it can be handled elsewhere.
  EXPECT_FALSE(holeKeyword(*app, "gen"));
  EXPECT_TRUE(holeKeyword(*app, "lattice"));  // ours, but without a model nothing happens
}

}  // namespace
}  // namespace ui
