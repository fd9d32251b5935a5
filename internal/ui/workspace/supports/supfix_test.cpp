/*
 * Runs the plain computations of supfixMath against tables of inputs with hand-worked results,
 * then drives the tour functions on an app made by NewApp. For the tours, withDrops installs a
 * support result with chosen drops and a matching key; showDrops, lookDone and syncProblem then
 * act on it, and the checks read back the view, the tour state and the marker key. A tour's state
 * lives in the app between calls, so the steps inside the tour tests build on one another and
 * cannot be reordered.
 */
#include "ui/workspace/supports/supfix.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include <glm/gtc/matrix_transform.hpp>

#include "ui/rooms.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/supports/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

using namespace supfixMath;

TEST(SupFix, CountMessagesTakeTheirPluralEndings) {
  struct Case {
    int reason, count;
    const char* want;
  } cases[] = {
      {2, 1, "1 point is too close to the raft for a support."},
      {2, 3, "3 points are too close to the raft for a support."},
      {0, 1, "1 point has no way down and no room to stand on the model."},
      {0, 2, "2 points have no way down and no room to stand on the model."},
      {4, 1,
       "1 point is left unsupported: its support would stand past the edge of the printing area, "
       "where nothing cures."},
      {4, 2,
       "2 points are left unsupported: their supports would stand past the edge of the printing "
       "area, where nothing cures."},
      {5, 1, "1 island point is left unsupported: its support would stand in a drain hole."},
      {5, 2, "2 island points are left unsupported: their supports would stand in a drain hole."},
      {3, 1,
       "1 point is left unsupported: no way down to the base, even bent out, and supports may not "
       "stand on the model. Nothing to anchor it to."},
      {1, 1,
       "1 spot is less than 0.3 mm above the model below: too tight for a support, it prints "
       "joined to it. Usually fine."},
      {1, 4,
       "4 spots are less than 0.3 mm above the model below: too tight for a support, they print "
       "joined to it. Usually fine."},
      {6, 1, "1 island point is left unsupported: in a region removed by hand."},
      {7, 1, ""},
  };
  // Reason 7 is one past the message table, so that row covers the range check rather than a
  // wording.
  for (const Case& c : cases) EXPECT_EQ(countMessage(c.reason, c.count), c.want) << c.reason;
}

TEST(SupFix, NextNamesTheFollowingPointAndWraps) {
  // The selection counts from 0 and the label from 1: with point 1 shown, the next is index 2,
  // written 3/5.
  EXPECT_EQ(showLabel(true, 1, 5), "Next 3/5##drops");
  EXPECT_EQ(showLabel(true, 4, 5), "Next 1/5##drops");
  EXPECT_EQ(showLabel(true, 0, 1), "Show me##drops");  // one point: no Next
  EXPECT_EQ(showLabel(false, 2, 5), "Show me##drops");
}

TEST(SupFix, EdgeFixesMoveShrinkOrCentre) {
  // The margin is 3 mm, so points belong in x between 3 and 220.6. A point at x = 1 asks for a
  // push of +2, one at 222.6 for -2.
  const double W = 223.6, D = 126.5;
  struct Case {
    const char* name;
    float x0, x1;  // model extent in x (y spans 40..90)
    std::vector<glm::vec2> points;
    float offX;
    int kind;
    float dx;
    int pct;
  } cases[] = {
      {"left margin by 2 mm", 5, 60, {{1, 60}, {2.5f, 70}}, -50, bedMove, 2, 100},
      {"right margin", 150, 220, {{222.6f, 60}}, 40, bedMove, -2, 100},
      {"both sides, 300 wide", -38.2f, 261.8f, {{1, 60}, {222, 60}}, 0, bedShrink, 0, 72},
      {"both sides, 500 wide", -138, 362, {{1, 60}, {222, 60}}, 5, bedCentre, 0, 100},
      {"both sides, 500 wide, centred", -138, 362, {{1, 60}, {222, 60}}, 0, bedNone, 0, 100},
      {"move would push it off the plate", 1, 223, {{1, 60}}, 0, bedShrink, 0, 98},
  };
  for (const Case& c : cases) {
    // Shrinking has 217.6 mm of width to fill: 217.6 / 300 gives 72 %, while 217.6 / 500 is under
    // one half, so the offer becomes centring, or nothing when the offset is already 0. In the
    // last row a push of 2 would take the edge from 223 to 225, past the plate, so 217.6 / 222
    // gives 98 %.
    const bedPlan p = planBed(W, D, {c.x0, 40, 0}, {c.x1, 90, 30}, c.points, c.offX, 0);
    EXPECT_EQ(p.kind, c.kind) << c.name;
    EXPECT_NEAR(p.dx, c.dx, 1e-4) << c.name;
    EXPECT_EQ(p.dy, 0) << c.name;
    if (c.kind == bedShrink) {
      EXPECT_EQ(p.pct, c.pct) << c.name;
      EXPECT_NEAR(p.w, (c.x1 - c.x0) * c.pct / 100.0, 1e-3) << c.name;
    }
  }
}

TEST(SupFix, ShrinkOfAFlatModelDoesNotDivideByZero) {
  // No depth at all: only the width limits the scale.
  const bedPlan p =
      planBed(223.6, 126.5, {-38.2f, 50, 0}, {261.8f, 50, 1}, {{1, 50}, {222, 50}}, 0, 0);
  EXPECT_EQ(p.kind, bedShrink);
  EXPECT_EQ(p.pct, 72);
}

TEST(SupFix, FixButtonsFlowOntoNewLines) {
  const std::vector<slot> s = flowRow({50, 50, 50, 10}, 120, 6);
  // Fatal on purpose: the indexing below would read past the end of a shorter result.
  ASSERT_EQ(s.size(), 4u);
  EXPECT_EQ(s[0].line, 0);
  EXPECT_EQ(s[1].line, 0);
  // The second button starts after the first one's 50 and a gap of 6.
  EXPECT_FLOAT_EQ(s[1].x, 56);
  EXPECT_EQ(s[2].line, 1);  // 56 + 56 + 56 > 120
  EXPECT_FLOAT_EQ(s[2].x, 0);
  EXPECT_EQ(s[3].line, 1);
  EXPECT_FLOAT_EQ(s[3].x, 56);
}

TEST(SupFix, TheCameraTurnsToASideFromWhichThePointIsSeen) {
  const mesh::Mesh cube = testing::box(20, 20, 20);
  const glm::mat4 model(1.0f);
  float yaw = 0, pitch = 0;
  // A point on the +x face, the camera starting behind the cube.
  ASSERT_TRUE(freeDirection(cube, model, std::numbers::pi_v<float>, 45, {20, 10, 10}, yaw, pitch));
  // This product is the x part of the view direction, so a positive value means the camera ended
  // up on the side the +x face looks to. The starting yaw of pi looks through 20 mm of cube and
  // has to be given up.
  EXPECT_GT(std::cos(yaw) * std::cos(pitch), 0) << yaw << " " << pitch;

  // A point shut inside a closed box has no free direction.
  EXPECT_FALSE(freeDirection(cube, model, 0, 45, {10, 10, 10}, yaw, pitch));

  // Scaled twice: the point on the surface of the scaled cube, seen from above.
  const glm::mat4 big = glm::scale(glm::mat4(1.0f), glm::vec3(2));
  ASSERT_TRUE(freeDirection(cube, big, 0, 45, {20, 20, 40}, yaw, pitch));
  EXPECT_GT(std::sin(pitch), 0);
}

// A flat sheet of 1 mm squares, n × n, at z = 0.
mesh::Mesh sheet(int n) {
  // Vertices go in row by row, n + 1 to a row, which is what the index arithmetic below relies on.
  mesh::Mesh m;
  auto& v = m.V.mut();
  auto& t = m.T.mut();
  for (int y = 0; y <= n; y++)
    for (int x = 0; x <= n; x++) v.push_back({float(x), float(y), 0});
  for (int y = 0; y < n; y++) {
    for (int x = 0; x < n; x++) {
      // The corners of one square: b is right of a, c is above a, d lies opposite. With n = 30,
      // the square at x = 2, y = 1 has a = 33, b = 34, c = 64, d = 65. Both triangles share the
      // diagonal a-d and wind the same way.
      const uint32_t a = uint32_t(y * (n + 1) + x), b = a + 1, c = a + uint32_t(n) + 1, d = c + 1;
      t.push_back({a, b, d});
      t.push_back({a, d, c});
    }
  }
  return m;
}

TEST(SupFix, MarkersStripeTheSurfaceWithin2Point5MmOfEachPoint) {
  const mesh::Mesh s = sheet(30);
  struct Case {
    const char* name;
    glm::mat4 model;
    std::vector<glm::vec3> points;
    double area;  // object-space area of the striped patch, about π c²
  } cases[] = {
      {"one point", glm::mat4(1.0f), {{10, 10, 0}}, M_PI * 2.5 * 2.5},
      {"two far apart", glm::mat4(1.0f), {{5, 5, 0}, {25, 25, 0}}, 2 * M_PI * 2.5 * 2.5},
      {"scaled twice",
       glm::scale(glm::mat4(1.0f), glm::vec3(2)),
       {{30, 30, 0}},
       M_PI * 1.25 * 1.25},
      {"none", glm::mat4(1.0f), {}, 0},
  };
  for (const Case& c : cases) {
    const markerMeshes m = buildMarkers(s, c.model, c.points);
    // Triangles are taken whole by their centre, so the patch has a ragged rim and its area is
    // only near that of the circle; hence the 35 % tolerance. The tiny constant keeps the bound
    // above zero for the row without points.
    EXPECT_NEAR(m.onModel.Area(), c.area, 0.35 * c.area + 1e-9) << c.name;
    // Three vertices of its own for each triangle, none shared.
    EXPECT_EQ(m.onModel.V.size(), 3 * m.onModel.T.size()) << c.name;
    if (c.points.empty()) {
      EXPECT_TRUE(m.inWorld.T.empty());
      continue;
    }
    // One closed cone under each point, from 3 mm below to just under it.
    const mesh::Box b = m.inWorld.Bounds();
    // All points of a row have the same z, so the first one stands for the bounds of every cone.
    EXPECT_NEAR(b.Lo.Z, c.points[0].z - 3, 1e-4) << c.name;
    EXPECT_NEAR(b.Hi.Z, c.points[0].z - 0.15, 1e-4) << c.name;
    // A 12-sided polygon of radius r has area 3 r².
    const double cone = 2.85 / 3 * 3 * (0.81 + 0.0064 + 0.9 * 0.08);
    // Frustum volume, height / 3 times (A1 + A2 + root of A1 A2), with radii 0.9 and 0.08: about
    // 2.53 mm³ a cone. The scaled row expects the same figure, because cones are built in plate
    // coordinates and do not grow with the model.
    EXPECT_NEAR(m.inWorld.Volume(), double(c.points.size()) * cone, 1e-3) << c.name;
  }
}

// A document with an installed support result holding the given drops.
meshDocPtr withDrops(App& app, const std::vector<support::Drop>& drops) {
  meshDocPtr d = testing::put(app, 20, 20, 20);
  auto res = std::make_shared<prep::Prepared>();
  res->Sup.emplace();
  res->Sup->Drops = drops;
  res->Sup->Dropped = int(drops.size());
  d->pp.res = res;
  // Taken from the document as it now stands, so the result counts as current. The marker test
  // later overwrites this key and expects the markers to go.
  d->pp.resKey = prepKey(app, *d);
  return d;
}

TEST(SupFix, ATourStepsThroughTheReasonAndPutsTheViewBack) {
  auto app = NewApp({});
  meshDocPtr d = withDrops(*app, {{{5, 5, 4}, support::NotOnModel},
                                  {{9, 9, 9}, support::TooLow},
                                  {{6, 6, 6}, support::NotOnModel},
                                  {{7, 7, 7}, support::NotOnModel}});
  // Starts in Layers so that both the switch to 3D and the return can be seen.
  app->sh.mode(workspaceTab::prepare) = viewMode::layers;
  viewOf(*app, *d).yaw = 0.3f;
  viewOf(*app, *d).pitch = 0.2f;
  viewOf(*app, *d).dist = 300;
  viewOf(*app, *d).target = {1, 2, 3};

  showDrops(*app, *d, support::NotOnModel);
  // The tour stores the reason plus one, which leaves 0 free to mean no tour.
  EXPECT_EQ(supportsOf(*app).tours.of(*d).shown, support::NotOnModel + 1);
  EXPECT_EQ(supportsOf(*app).tours.of(*d).sel, 0);
  EXPECT_EQ(app->sh.mode(workspaceTab::prepare), viewMode::view3D);  // Layers turns to 3D
  EXPECT_EQ(viewOf(*app, *d).target, glm::vec3(5, 5, 4));
  EXPECT_EQ(viewOf(*app, *d).dist, 45);
  ASSERT_TRUE(supportsOf(*app).tours.of(*d).back);

  // Three drops share this reason, at list positions 0, 2 and 3. The selection counts among those
  // three, skips the TooLow one between them and wraps to 0.
  for (int want : {1, 2, 0}) {
    showDrops(*app, *d, support::NotOnModel);
    EXPECT_EQ(supportsOf(*app).tours.of(*d).sel, want);
  }
  // Another reason starts at its first point and keeps the saved view.
  const lookBack* saved = supportsOf(*app).tours.of(*d).back.get();
  showDrops(*app, *d, support::TooLow);
  EXPECT_EQ(supportsOf(*app).tours.of(*d).shown, support::TooLow + 1);
  EXPECT_EQ(viewOf(*app, *d).target, glm::vec3(9, 9, 9));
  EXPECT_EQ(supportsOf(*app).tours.of(*d).back.get(), saved);
  // A reason without points changes nothing.
  showDrops(*app, *d, support::PastEdge);
  EXPECT_EQ(supportsOf(*app).tours.of(*d).shown, support::TooLow + 1);

  lookDone(*app, *d);
  EXPECT_EQ(supportsOf(*app).tours.of(*d).shown, 0);
  EXPECT_FALSE(supportsOf(*app).tours.of(*d).back);
  EXPECT_EQ(app->sh.mode(workspaceTab::prepare), viewMode::layers);
  EXPECT_EQ(viewOf(*app, *d).yaw, 0.3f);
  EXPECT_EQ(viewOf(*app, *d).pitch, 0.2f);
  EXPECT_EQ(viewOf(*app, *d).dist, 300);
  EXPECT_EQ(viewOf(*app, *d).target, glm::vec3(1, 2, 3));
}

TEST(SupFix, MarkerKeyFollowsTheShownReasonAndTheResult) {
  auto app = NewApp({});
  meshDocPtr d = withDrops(*app, {{{5, 5, 4}, support::NoWayDown}});
  meshView& v = viewOf(*app, *d);
  syncProblem(*app, *d, true);
  EXPECT_TRUE(v.problemKey.empty());  // no tour

  supportsOf(*app).tours.of(*d).shown = 1;
  syncProblem(*app, *d, false);
  EXPECT_TRUE(v.problemKey.empty());  // not in the Supports tool
  syncProblem(*app, *d, true);
  const std::string first = v.problemKey;
  EXPECT_FALSE(first.empty());

  // The drops are unchanged here, so the generation number alone must make the key differ.
  d->pp.resGen++;  // a new result of the same object
  syncProblem(*app, *d, true);
  EXPECT_NE(v.problemKey, first);

  d->pp.resKey = "stale";
  syncProblem(*app, *d, true);
  // A result that no longer matches its document clears the markers even though the tour is still
  // marked as shown.
  EXPECT_TRUE(v.problemKey.empty());
}

TEST(SupFix, TheScriptedStartShowsDropsOnceAResultIsThere) {
  auto app = NewApp({});
  meshDocPtr d = withDrops(*app, {{{5, 5, 4}, support::NoWayDown}});
  // Marks reason 0 as shown but saves no view, so the saved view checked at the end can only come
  // from the start that syncProblem makes.
  supportsOf(*app).tours.of(*d).shown = 1;
  supportsOf(*app).devDrops = true;
  d->pp.busy = true;
  syncProblem(*app, *d, true);
  EXPECT_TRUE(supportsOf(*app).devDrops);  // waits for the run
  d->pp.busy = false;
  syncProblem(*app, *d, true);
  // The request is used up by the call that finds the run finished.
  EXPECT_FALSE(supportsOf(*app).devDrops);
  EXPECT_TRUE(supportsOf(*app).tours.of(*d).back);
  EXPECT_EQ(viewOf(*app, *d).target, glm::vec3(5, 5, 4));
}

}  // namespace
}  // namespace ui
