#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "support/internal.h"

namespace support {
namespace {

using mesh::XY;

double cross(XY o, XY a, XY b) {
  return (double(a.X) - o.X) * (double(b.Y) - o.Y) - (double(a.Y) - o.Y) * (double(b.X) - o.X);
}

double area(const polygon& p) {
  double s = 0;
  for (size_t i = 0; i < p.size(); ++i) s += cross({0, 0}, p[i], p[(i + 1) % p.size()]);
  return s / 2;
}

TEST(SupportHull, HoldsEveryPointWithStrictlyConvexCorners) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(-20, 20);
  for (int n : {3, 4, 10, 200}) {
    std::vector<XY> pts;
    for (int i = 0; i < n; ++i) pts.push_back({u(rng), u(rng)});
    polygon h = convexHull(pts);
    ASSERT_GE(h.size(), 3u);
    for (size_t i = 0; i < h.size(); ++i) {
      XY a = h[i], b = h[(i + 1) % h.size()], c = h[(i + 2) % h.size()];
      EXPECT_GT(cross(a, b, c), 0);  // counter-clockwise, no collinear corner
      for (XY p : pts) EXPECT_GE(cross(a, b, p), -1e-3);
    }
  }
  EXPECT_EQ(convexHull({{0, 0}, {1, 1}, {2, 2}, {3, 3}}).size(), 2u);
  EXPECT_TRUE(convexHull({{0, 0}, {1, 1}}).empty());
}

TEST(SupportHull, InsetAndClip) {
  polygon sq{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
  struct {
    polygon p;
    float d;
    double area;
  } cases[] = {
      {sq, 1, 64},                                 // full offset
      {sq, 0.04f, 100},                            // at most 0.05: unchanged
      {{{0, 0}, {10, 0}, {10, 1}, {0, 1}}, 1, 0},  // too thin: half the offset flattens it
      {{{0, 0}, {10, 0}, {10, 0.08f}, {0, 0.08f}}, 1, 0.8},  // gives up: unchanged
  };
  for (const auto& c : cases) {
    polygon q = inset(c.p, c.d);
    ASSERT_EQ(q.size(), c.p.size());
    EXPECT_NEAR(area(q), c.area, 1e-3) << c.d;
  }
  std::array<float, 4> rect{2, 3, 8, 20};
  polygon cl = clipRect(sq, rect);
  EXPECT_NEAR(area(cl), 6 * 7, 1e-4);
  EXPECT_TRUE(clipRect(sq, {20, 20, 30, 30}).empty());
}

column onBase(float x, float y, int cls = 1) {
  column c;
  c.foot = {x, y, 1};
  c.tip = {x, y, 20};
  c.sz = Sizes[size_t(cls)];
  return c;
}

TEST(SupportPads, RadiiAndMerging) {
  Options o;
  // One pad: radius 5 on the plate, 6 at the top.
  {
    mesh::Mesh m;
    double v = pads(m, {onBase(50, 50)}, o, 12, 1);
    mesh::Box b = m.Bounds();
    EXPECT_NEAR(b.Hi.X - 50, 6, 1e-4);
    EXPECT_FLOAT_EQ(b.Hi.Z, 1);
    EXPECT_NEAR(v, m.Volume(), 0.03 * m.Volume());
  }
  // Near the edge of the bed the pad shrinks, never below BaseD/2.
  o.Bed = {0, 0, 100, 100};
  struct {
    float x;
    double r;
  } edge[] = {{2, 1.9}, {1, 1.3}, {30, 6}};
  for (auto e : edge) {
    mesh::Mesh m;
    (void)pads(m, {onBase(e.x, 50)}, o, 12, 1);
    EXPECT_NEAR(m.Bounds().Hi.Y - 50, e.r, 1e-4) << e.x;
  }
  o.Bed = {};
  // Four overlapping pads around a hole become one slab; two stay two pads.
  {
    mesh::Mesh m;
    double v = pads(m, {onBase(0, 0), onBase(10, 0), onBase(10, 10), onBase(0, 10)}, o, 12, 1);
    mesh::Mesh one;
    (void)pads(one, {onBase(0, 0)}, o, 12, 1);
    EXPECT_LT(m.T.size(), 4 * one.T.size());
    EXPECT_NEAR(v, m.Volume(), 1e-6);
    EXPECT_GT(v, 400);  // one slab over the hull: the hole is filled
  }
  {
    mesh::Mesh one, two;
    (void)pads(one, {onBase(0, 0)}, o, 12, 1);
    double v = pads(two, {onBase(0, 0), onBase(10, 0)}, o, 12, 1);
    EXPECT_EQ(two.T.size(), 2 * one.T.size());
    EXPECT_LT(v, two.Volume());  // the overlap counts once
  }
  // No column on the base: nothing.
  mesh::Mesh none;
  column body = onBase(0, 0);
  body.p.OnBody = true;
  EXPECT_EQ(pads(none, {body}, o, 12, 1), 0);
  raft(none, {body}, o, 1);
  EXPECT_TRUE(none.T.empty());
}

TEST(SupportPads, PadsThatEncloseAPocketBelowTheirTopMerge) {
  // Three pads (radius 6 at the top, 5 on the plate) at the corners of a
  // triangle of side s. The triangle's centre lies s/sqrt(3) from each.
  struct Case {
    float s;
    bool merged;
  } cases[] = {
      {8, false},     // covered at every height
      {9.5f, true},   // covered at the top, a pocket between the feet
      {8.75f, true},  // a pocket between the feet narrower than a raster cell
      {11, true},     // a gap already at the top
      {13, false},    // apart at the top: no enclosure at all
  };
  Options o;
  mesh::Mesh one;
  (void)pads(one, {onBase(0, 0)}, o, 12, 1);
  for (const Case& c : cases) {
    mesh::Mesh m;
    const float h = c.s * std::sqrt(3.0f) / 2;
    double v = pads(m, {onBase(0, 0), onBase(c.s, 0), onBase(c.s / 2, h)}, o, 12, 1);
    EXPECT_EQ(m.T.size() != 3 * one.T.size(), c.merged) << c.s;
    if (c.merged) {
      EXPECT_NEAR(v, m.Volume(), 1e-6) << c.s;
    }
  }
}

TEST(SupportRaft, ClippedToTheBed) {
  Options o;
  mesh::Mesh free, clipped;
  std::vector<column> cols{onBase(5, 5), onBase(30, 5), onBase(30, 30)};
  raft(free, cols, o, 1);
  o.Bed = {4, 0, 100, 100};
  raft(clipped, cols, o, 1);
  EXPECT_LT(free.Bounds().Lo.X, 4);
  EXPECT_FLOAT_EQ(clipped.Bounds().Lo.X, 4);
  EXPECT_LT(clipped.Volume(), free.Volume());
  mesh::Mesh gone;
  o.Bed = {50, 50, 100, 100};
  raft(gone, cols, o, 1);
  EXPECT_TRUE(gone.T.empty());
}

TEST(SupportGeometry, StraightColumnReachesIntoTheModel) {
  column c = onBase(0, 0);
  c.p.P = {0, 0, 21};
  c.tip = c.elbow = {0, 0, 19};
  mesh::Mesh m;
  build(c, m);
  mesh::Box b = m.Bounds();
  EXPECT_FLOAT_EQ(b.Lo.Z, 0.9f);   // the foot cone starts 0.1 mm into the base
  EXPECT_FLOAT_EQ(b.Hi.Z, 21.2f);  // the tip 0.2 mm into the model
  EXPECT_NEAR(b.Hi.Y, 1.3, 1e-5);  // the foot is BaseD wide
}

// Foot cones of neighbours on the base never meet, so a row or ring of close
// columns leaves the space between them open; a lone column keeps its full
// foot, and no cone narrows below its shaft.
TEST(SupportGeometry, FootConesOfCloseColumnsDoNotMeet) {
  std::vector<column> cols = {onBase(0, 0), onBase(1.75f, 0), onBase(2.75f, 0), onBase(20, 0),
                              onBase(0, 1.7f)};
  cols[4].p.OnBody = true;  // stands on the model: not a neighbour on the base
  fitFeet(cols);
  EXPECT_FLOAT_EQ(cols[0].footR, (1.75f - 0.1f) / 2);
  EXPECT_FLOAT_EQ(cols[1].footR, 0.6f);  // 1 mm from its neighbour: the shaft's radius
  EXPECT_FLOAT_EQ(cols[2].footR, 0.6f);
  EXPECT_FLOAT_EQ(cols[3].footR, 1.3f);  // alone: BaseD / 2
  EXPECT_FLOAT_EQ(cols[4].footR, 0);
  for (size_t i = 0; i + 1 < 3; ++i) {
    const float d = cols[i + 1].foot.X - cols[i].foot.X;
    if (d > 1.2f + 0.1f) EXPECT_LE(cols[i].footR + cols[i + 1].footR, d - 0.1f + 1e-5f);
  }
  mesh::Mesh m;
  build(cols[0], m);
  EXPECT_LE(m.Bounds().Hi.X, (1.75f - 0.1f) / 2 + 1e-5f);  // the cone's widest corner
}

TEST(SupportGeometry, BraceHeights) {
  mesh::Mesh empty;
  grid g = newGrid(empty, 2);
  auto braces = [&](std::vector<column> cols) {
    mesh::Mesh m;
    brace(g, m, cols, 1, 1.2f);
    return std::pair{m.V.size() / 14, m.Bounds()};  // 14 vertices per 6-sided bar
  };
  column a = onBase(0, 0), b = onBase(5, 0);
  a.tip.Z = b.tip.Z = 30;
  auto [n, box] = braces({a, b});
  EXPECT_EQ(n, 4u);  // from 3, 9, 15 and 21 mm; one from 27 would end above 28.5
  EXPECT_GT(box.Lo.Z, 2.5f);
  EXPECT_LT(box.Lo.Z, 3);
  EXPECT_GT(box.Hi.Z, 26);
  EXPECT_LT(box.Hi.Z, 26.5f);
  struct {
    const char* name;
    float dx, tipZ;
    bool onBody;
    size_t want;
  } cases[] = {{"short", 5, 10.9f, false, 0},  {"on the model", 5, 30, true, 0},
               {"10 apart", 10, 30, false, 0}, {"1.5 apart", 1.5f, 30, false, 0},
               {"10 tall", 5, 11, false, 1},   {"one brace", 5, 13, false, 1}};
  for (auto c : cases) {
    column p = onBase(0, 0), q = onBase(c.dx, 0);
    p.tip.Z = q.tip.Z = c.tipZ;
    q.p.OnBody = c.onBody;
    EXPECT_EQ(braces({p, q}).first, c.want) << c.name;
  }
  // Up to two braces to later columns, any number from earlier ones.
  std::vector<column> ring{onBase(0, 0), onBase(4, 0), onBase(-4, 0), onBase(0, 4), onBase(0, -4)};
  for (column& c : ring) c.tip.Z = 13;
  EXPECT_EQ(braces(ring).first, 2u + 2 + 2 + 1);
}

}  // namespace
}  // namespace support
