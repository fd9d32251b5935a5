#include "ui/workspace/supports/supedit.h"

#include <gtest/gtest.h>

#include <glm/mat4x4.hpp>

#include "ui/kit/theme.h"
#include "ui/rooms.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/planframe.h"
#include "ui/workspace/supports/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

void expectNear(mesh::Vec a, mesh::Vec b, float eps) {
  EXPECT_NEAR(a.X, b.X, eps);
  EXPECT_NEAR(a.Y, b.Y, eps);
  EXPECT_NEAR(a.Z, b.Z, eps);
}

// A box model that is not on the plate, so that edits start no runs.
meshDocPtr loose(App& app, float w, float d, float h) {
  mesh::Mesh m = testing::box(w, d, h);
  meshDocPtr doc = newMeshDoc(app, "box.stl", m, m);
  doc->apply("As loaded", orient::Evaluate(doc->base, doc->opt, {0, 0, -1}));
  return doc;
}

support::Point at(mesh::Vec p, mesh::Vec n) {
  support::Point s;
  s.P = p;
  s.N = n;
  return s;
}

// Installs a result whose support points lie at the given plate points.
void withResult(meshDoc& d, const std::vector<std::pair<mesh::Vec, bool>>& tips) {
  auto res = std::make_shared<prep::Prepared>();
  res->Sup.emplace();
  for (const auto& [p, manual] : tips) {
    support::Point s;
    s.P = p;
    s.Manual = manual;
    res->Sup->Points.push_back(s);
  }
  d.pp.res = res;
}

TEST(SupportsByHand, HandEditsStayOnTheSameSpotOfTheTurnedModel) {
  auto app = NewApp({});
  meshDocPtr d = testing::put(*app, 30, 20, 10);
  // The corner (30, 0, 10) of the box, on its top face.
  const mesh::Vec corner{30, 0, 10};
  d->pp.supAdd.push_back(at(corner, {0, 0, 1}));
  d->pp.supRm.push_back(corner);
  for (double turn : {0.0, 90.0}) {
    if (turn != 0) d->setRot("Manual", mesh::AxisAngle({1, 0, 0}, turn * 3.14159265 / 180));
    d->scale = turn != 0 ? 2.0f : 1.0f;
    auto pl = plan(*app, *d);
    ASSERT_TRUE(pl.ok()) << pl.error().Message();
    const mesh::Mesh model = pl->second();
    // The plan's model holds the corner where the edits put it.
    const auto [add, rm] = supportEdits(*d);
    ASSERT_EQ(add.size(), 1u);
    ASSERT_EQ(rm.size(), 1u);
    float nearest = 1e9f;
    for (const mesh::Vec& v : model.V) nearest = std::min(nearest, v.Sub(add[0].P).Len());
    EXPECT_LT(nearest, 1e-3f) << turn;
    expectNear(rm[0].C, add[0].P, 1e-5f);
    EXPECT_EQ(rm[0].R, 1.5f);
    // The normal turns with the model and stays unit length.
    const mesh::Vec n = d->cur.Rot().Apply({0, 0, 1});
    expectNear(add[0].N, n, 1e-5f);
    // The plan receives them as its support request's edits.
    EXPECT_EQ(pl->first.Support.Add.size(), 1u);
    EXPECT_EQ(pl->first.Support.Remove.size(), 1u);
  }
}

TEST(SupportsByHand, PlateAndModelPointsAreInverse) {
  auto app = NewApp({});
  meshDocPtr d = loose(*app, 20, 10, 5);
  d->pp.x = 12;
  d->pp.y = -7;
  d->apply("Manual", orient::Evaluate(d->base, d->opt, {1, 0, 0}));
  const mesh::Vec p{3, 4, 5};
  const mesh::Vec q = platePoint(*d, p);
  EXPECT_GT(q.Sub(p).Len(), 1);  // placing moves it
  expectNear(modelPoint(*d, q), p, 1e-4f);
}

TEST(SupportsByHand, TriangleNormalsFollowTheCornerOrder) {
  expectNear(mesh::TriNormal({0, 0, 0}, {2, 0, 0}, {0, 3, 0}), {0, 0, 1}, 1e-6f);
  expectNear(mesh::TriNormal({0, 0, 0}, {0, 3, 0}, {2, 0, 0}), {0, 0, -1}, 1e-6f);
  expectNear(mesh::TriNormal({0, 0, 0}, {1, 1, 1}, {2, 2, 2}), {0, 0, 0}, 0);
}

TEST(SupportsByHand, TheRingGoesToTheNearestTipWithin14Points) {
  uiScale = 1;
  auto app = NewApp({});
  meshDocPtr d = loose(*app, 10, 10, 10);
  // Screen x = 100 (px/pz + 1), y = 100 (1 − py/pz): w is the point's z.
  glm::mat4 m(1.0f);
  m[2][3] = 1;
  m[3][3] = 0;
  viewOf(*app, *d).viewProj = m;
  viewOf(*app, *d).fboW = viewOf(*app, *d).fboH = 200;
  EXPECT_EQ(supportUnderAt(*app, *d, 0, 0, 100, 100), -1);  // no result
  // Tips at 12 and 10 pixels right of (100, 100), one behind the camera.
  withResult(*d, {{{0.12f, 0, 1}, false}, {{0.10f, 0, 1}, false}, {{0, 0, -1}, false}});
  const struct {
    float mx, my;
    int want;
  } cases[] = {
      {100, 100, 1},     // 10 beats 12; the one behind the camera is skipped
      {124, 100, 0},     // 12 px from tip 0, 14 from tip 1
      {96, 100, -1},     // 14 px from the nearer: too far
      {110, 113.9f, 1},  // just under 14 straight below
  };
  for (const auto& c : cases)
    EXPECT_EQ(supportUnderAt(*app, *d, 0, 0, c.mx, c.my), c.want) << c.mx << "," << c.my;
  EXPECT_EQ(supportUnderAt(*app, *d, 50, 20, 160, 120), 1);  // the canvas origin shifts the tips
}

TEST(SupportsByHand, RemovingKeepsGeneratedSpotsAndDropsHandAddedPoints) {
  auto app = NewApp({});
  meshDocPtr d = loose(*app, 20, 20, 10);
  const mesh::Vec a{2, 2, 0}, b{15, 15, 0};
  d->pp.supAdd = {at(a, {0, 0, -1}), at(b, {0, 0, -1})};
  withResult(*d, {{platePoint(*d, {5, 5, 0}), false}, {platePoint(*d, {14, 14, 0}), true}});

  // A generated support: its spot, in object space, is remembered.
  removeSupport(*app, *d, 0);
  ASSERT_EQ(d->pp.supRm.size(), 1u);
  expectNear(d->pp.supRm[0], {5, 5, 0}, 1e-4f);
  EXPECT_EQ(d->pp.supAdd.size(), 2u);
  EXPECT_EQ(editCountText(d->pp.supAdd.size() - 2, d->pp.supRm.size()),
            "+0  \xE2\x88\x92"
            "1");

  // A hand-added one: the nearest entry leaves the list instead.
  removeSupport(*app, *d, 1);
  ASSERT_EQ(d->pp.supAdd.size(), 1u);
  expectNear(d->pp.supAdd[0].P, a, 0);
  EXPECT_EQ(d->pp.supRm.size(), 1u);
  EXPECT_EQ(d->undo.size(), 2u);

  // An inconsistent result (a hand-added point with none listed) still
  // makes an undo step and removes nothing.
  d->pp.supAdd.clear();
  removeSupport(*app, *d, 1);
  EXPECT_EQ(d->undo.size(), 3u);
  EXPECT_EQ(d->pp.supRm.size(), 1u);

  // No such point: nothing at all.
  removeSupport(*app, *d, 7);
  EXPECT_EQ(d->undo.size(), 3u);
}

TEST(SupportsByHand, ForgettingTheEditsIsOneUndoStep) {
  auto app = NewApp({});
  meshDocPtr d = loose(*app, 20, 20, 10);
  addSupport(*app, *d, {1, 2, 0}, {0, 0, -1});
  d->pp.supRm.push_back({4, 4, 0});
  ASSERT_EQ(d->pp.supAdd.size(), 1u);
  EXPECT_EQ(d->pp.supAdd[0].N.Z, -1);
  EXPECT_FALSE(d->pp.supAdd[0].Manual);  // every other field stays zero
  forgetSupportEdits(*app, *d);
  EXPECT_TRUE(d->pp.supAdd.empty());
  EXPECT_TRUE(d->pp.supRm.empty());
  undoLast(*app, *d);
  EXPECT_EQ(d->pp.supAdd.size(), 1u);
  EXPECT_EQ(d->pp.supRm.size(), 1u);
}

TEST(SupportsByHand, TheScriptedEditsUseTheModelsBox) {
  auto app = NewApp({});
  meshDocPtr d = loose(*app, 20, 30, 10);
  scriptedSupportEdits(*app, *d);
  ASSERT_EQ(d->pp.supAdd.size(), 1u);
  expectNear(d->pp.supAdd[0].P, {10, 15, 0}, 1e-5f);
  ASSERT_EQ(d->pp.supRm.size(), 2u);
  expectNear(d->pp.supRm[1], {6, 24, 0}, 1e-5f);
  EXPECT_EQ(supportsOf(*app).edit.of(*app), supEditAdd);
  EXPECT_FALSE(d->autoApply);
}

}  // namespace
}  // namespace ui
