#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "core/parallel.h"
#include "core/text.h"
#include "support/internal.h"
#include "support/testmodels.h"

namespace support {
namespace {

using testing::Cells;

TEST(SupportPlace, SlidesAndArms) {
  EXPECT_EQ(slideOffsets(2).size(), 25u);
  EXPECT_FLOAT_EQ(slideOffsets(2)[24].Len(), 2);
  struct {
    float reach;
    size_t ends;
  } cases[] = {{12, 80}, {0.8f, 0}, {1, 16}, {3.5f, 32}, {20, 112}};
  for (auto c : cases) EXPECT_EQ(armEnds(c.reach, {}, {1, 0, 0}).size(), c.ends) << c.reach;
  std::vector<Vec> e = armEnds(2.5f, {0, 0, 10}, {0, 1, -1});
  EXPECT_NEAR(e[0].Y, 2.5, 1e-5);    // the normal's own direction first
  EXPECT_NEAR(e[15].Y, -2.5, 1e-5);  // straight away from it last
  EXPECT_FLOAT_EQ(e[0].Z, 7.5f);
}

// A 10 mm block from z = 6 with a 1 mm ledge reaching 6 mm out at z = 9..10.
mesh::Mesh ledge() {
  return Cells(16, 10, 10, 1, {20, 20, 6}, [](int i, int, int k) { return i < 10 || k == 3; });
}

Point at(Vec p, Vec n = {0, 0, -1}, int size = 1) {
  Point q;
  q.P = p, q.N = n, q.Size = size;
  return q;
}

TEST(SupportPlace, RoutesTable) {
  mesh::Mesh m = ledge();
  grid g = newGrid(m, 2);
  Options on, off;
  off.OnModel = false;
  off.ArmMM = 0;
  struct {
    const char* name;
    Point p;
    const Options* o;
    bool ok;
    DropReason why = NoWayDown;
    bool pin = false, onBody = false, arm = false;
  } cases[] = {
      {"tight", at({33, 25, 10.2f}), &on, false, TooClose},
      {"pin on base", at({40, 25, 2.5f}), &on, true, NoWayDown, true, false},
      {"pin on ledge", at({33, 25, 13}), &on, true, NoWayDown, true, true},
      {"no arms, no model", at({33, 25, 13}), &off, false, NotOnModel},
      {"under the block", at({25, 25, 6}), &on, true},
      {"straight", at({40, 25, 16}), &on, true},
  };
  for (const auto& c : cases) {
    placed r = placeColumn(g, 1, 1.2f, c.p, *c.o);
    EXPECT_EQ(r.ok, c.ok) << c.name;
    if (!r.ok) {
      EXPECT_EQ(r.why, c.why) << c.name;
      continue;
    }
    EXPECT_EQ(r.c.pin, c.pin) << c.name;
    EXPECT_EQ(r.c.p.OnBody, c.onBody) << c.name;
    EXPECT_EQ(r.c.arm, c.arm) << c.name;
  }
  // A tip cone ending within 0.5 mm of the base top.
  EXPECT_EQ(placeColumn(g, 9.8f, 1.2f, at({33, 25, 12.2f}), off).why, TooLow);
  // A point over the ledge with standing on the model off goes out on an arm.
  Options arms;
  arms.OnModel = false;
  placed r = placeColumn(g, 1, 1.2f, at({33, 25, 20}), arms);
  ASSERT_TRUE(r.ok);
  EXPECT_TRUE(r.c.arm);
  EXPECT_FALSE(r.c.p.OnBody);
  // Just past the ledge's edge the straight shaft would graze it: slid out.
  placed s = placeColumn(g, 1, 1.2f, at({36.5f, 25, 16}), on);
  ASSERT_TRUE(s.ok);
  EXPECT_FALSE(s.c.arm);
  EXPECT_GT(s.c.tip.X, 37.5f);
  // With a bed the foot square must fit, or the route is past the edge.
  Options bed = off;
  bed.Bed = {0, 0, 39, 100};
  placed e = placeColumn(g, 1, 1.2f, at({40, 25, 16}), bed);
  EXPECT_FALSE(e.ok);
  EXPECT_EQ(e.why, PastEdge);
}

// A side point whose leaning tip cone meets a shelf under it, and whose
// straight-down cone would cut through that shelf too.
TEST(SupportPlace, StraightDownFallbackMustBeClear) {
  mesh::Mesh m = Cells(10, 6, 20, 1, {0, 0, 5}, [](int, int, int) { return true; });
  mesh::Rot shelf;
  shelf.M = {3.97f, 0, 0, 0, 6, 0, 0, 0, 0.5f};
  mesh::Mesh s = Cells(1, 1, 1, 1, {}, [](int, int, int) { return true; }).Linear(shelf);
  for (Vec& v : s.V.mut()) v = v + Vec{10.03f, 0, 18.5f};
  m.Append(s);
  grid g = newGrid(m, 2);
  Options o;
  Point p = at({10, 3, 20}, {1, 0, 0});
  Vec start = p.P + p.N.Scale(0.1f);
  ASSERT_TRUE(g.hitBetween(start, p.P + (p.N + Vec{0, 0, -1.5f}).Normalize().Scale(2)));
  ASSERT_TRUE(g.hitBetween(start, p.P - Vec{0, 0, 2}));
  placed r = placeColumn(g, 1, 1.2f, p, o);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.why, NoWayDown);
  o.OnModel = false;
  EXPECT_EQ(placeColumn(g, 1, 1.2f, p, o).why, NotOnModel);
}

// The part of a column that crosses the model, or "" when none does.
std::string crossing(const grid& g, const column& c) {
  const Vec up{0, 0, 0.01f};
  if (c.pin) return g.hitBetween(c.foot + up, c.p.P - Vec{0, 0, 0.06f}) ? "pin" : "";
  if (g.hitBetween(c.p.P + c.p.N.Scale(0.1f), c.elbow)) return "tip cone";
  if (c.arm && g.hitBetween(c.elbow, c.tip)) return "arm";
  if (g.hitBetween(c.tip, c.foot + up)) return "shaft";
  return "";
}

TEST(SupportPlace, NoColumnPassesThroughTheModel) {
  for (const auto& [name, m] : testing::Shapes(6)) {
    grid g = newGrid(m, 2);
    for (bool onModel : {true, false}) {
      Options o;
      o.OnModel = onModel;
      std::vector<Point> pts = candidates(g, m, 6, std::sqrt(0.5f), 3.5f, o);
      for (Point& p : pts) p.Size = 1;
      // Hand points on the side walls, pointing sideways, stress the cone.
      mesh::Box b = m.Bounds();
      for (float z = b.Lo.Z + 1; z < b.Hi.Z; z += 1.5f)
        pts.push_back(at({b.Lo.X, (b.Lo.Y + b.Hi.Y) / 2, z}, {-1, 0, 0}));
      std::vector<placed> all = placeAll(pts, g, 1, 1.2f, o);
      int built = 0;
      for (size_t i = 0; i < all.size(); ++i) {
        if (!all[i].ok) continue;
        ++built;
        EXPECT_EQ(crossing(g, all[i].c), "") << name << " point " << i;
      }
      EXPECT_GT(built, 0) << name;
    }
  }
}

TEST(SupportPlace, SameRecordsWithOneWorkerAndWithAll) {
  mesh::Mesh m = testing::Shapes(6)[3].mesh;  // the arch
  grid g = newGrid(m, 2);
  Options o;
  o.ClearMM = 2;  // failed points get a second attempt
  std::vector<Point> pts = candidates(g, m, 6, std::sqrt(0.5f), 2.5f, o);
  ASSERT_GT(pts.size(), 20u);
  std::vector<placed> one = placeAll(pts, g, 1, 2, o, 1);
  std::vector<placed> all = placeAll(pts, g, 1, 2, o, core::Workers());
  ASSERT_EQ(one.size(), all.size());
  for (size_t i = 0; i < one.size(); ++i) {
    EXPECT_EQ(one[i].ok, all[i].ok);
    EXPECT_EQ(one[i].why, all[i].why);
    EXPECT_TRUE(one[i].c.tip == all[i].c.tip && one[i].c.foot == all[i].c.foot &&
                one[i].c.elbow == all[i].c.elbow);
  }
}

TEST(SupportPlace, CavityColumns) {
  Options o;
  std::vector<column> cols;
  std::vector<Drop> drops;
  innerColumns({{0, 0, 5}}, cols, drops, o);  // no floor callback: nothing
  EXPECT_TRUE(cols.empty() && drops.empty());
  o.CavityFloor = [](Vec p) { return p.X < 10 ? 1.0f : -kInf; };
  o.Avoid = {{{5, 0, 3}, 1}};
  o.Remove = {{{6, 0, 8}, 0.5f}};
  innerColumns({{0, 0, 1.25f}, {0, 0, 5}, {0, 0, 20}, {20, 0, 5}, {5.5f, 0, 6}, {6, 0, 8}}, cols,
               drops, o);
  ASSERT_EQ(cols.size(), 2u);  // 0.25 above the floor, the drain region and the removed one pass
  EXPECT_TRUE(cols[0].pin);    // 4 mm above the floor with a 2 mm tip
  EXPECT_FALSE(cols[1].pin);
  EXPECT_TRUE(cols[1].p.Inside && cols[1].p.OnBody);
  EXPECT_FLOAT_EQ(cols[1].foot.Z, 1);
  ASSERT_EQ(drops.size(), 1u);
  EXPECT_FLOAT_EQ(drops[0].P.X, 20);
}

}  // namespace
}  // namespace support
