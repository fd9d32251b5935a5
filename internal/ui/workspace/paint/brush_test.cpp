// The paint data of a model document: edge neighbours, the flood fill in
// its brush and fill modes, stroke undo, protect entries, the support mask,
// project paint and the brush's pure helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

using testing::put;

// The first triangle whose normal points along d.
int triFacing(const mesh::Mesh& m, mesh::Vec d) {
  for (size_t i = 0; i < m.T.size(); i++)
    if (mesh::TriNormal(m.Tri(i)).Dot(d) > 0.99f) return int(i);
  return -1;
}

int paintedCount(const meshDoc& d) { return d.painted().first; }

mesh::Vec centroid(const mesh::Mesh& m, size_t i) {
  const std::array<mesh::Vec, 3> c = m.Tri(i);
  return c[0].Add(c[1]).Add(c[2]).Scale(1.0f / 3);
}

// Two triangles sharing the edge (0,0,0)-(1,0,0), folded by deg degrees.
mesh::Mesh hinge(double deg) {
  const double a = deg * M_PI / 180;
  mesh::Mesh m;
  m.V = mesh::List<mesh::Vec>(
      {{0, 0, 0}, {1, 0, 0}, {0.5f, 1, 0}, {0.5f, -float(std::cos(a)), float(std::sin(a))}});
  m.T = mesh::List<mesh::Triangle>({{0, 1, 2}, {1, 0, 3}});
  return m;
}

TEST(Paint, UpFacingPaintMarksOnlyFacesWithinAboutTwentyFiveDegreesOfUp) {
  mesh::Mesh m;
  // Up, tilted 20° and 30° from up, sideways and down.
  const float t20 = std::tan(20 * std::numbers::pi_v<float> / 180),
              t30 = std::tan(30 * std::numbers::pi_v<float> / 180);
  const mesh::Vec tris[][3] = {
      {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}},    {{0, 0, 0}, {1, 0, -t20}, {0, 1, 0}},
      {{0, 0, 0}, {1, 0, -t30}, {0, 1, 0}}, {{0, 0, 0}, {1, 0, 0}, {0, 0, 1}},
      {{0, 0, 0}, {0, 1, 0}, {1, 0, 0}},
  };
  for (const auto& t : tris) {
    const uint32_t b = uint32_t(m.V.size());
    for (const mesh::Vec& v : t) m.V.push_back(v);
    m.T.push_back({b, b + 1, b + 2});
  }
  EXPECT_EQ(upFacingPaint(m), (std::vector<uint8_t>{3, 3, 0, 0, 0}));
}

TEST(Paint, NeighboursLinkSharedEdgesAndFansToTheirFirstTriangle) {
  const mesh::Mesh box = testing::box(10, 10, 10);
  const auto nb = edgeNeighbours(box);
  ASSERT_EQ(nb.size(), box.T.size());
  for (size_t t = 0; t < nb.size(); t++) {
    for (int32_t m : nb[t]) {
      ASSERT_GE(m, 0) << "a closed box has no open edge";
      const auto& back = nb[size_t(m)];
      EXPECT_TRUE(back[0] == int32_t(t) || back[1] == int32_t(t) || back[2] == int32_t(t));
    }
  }
  // Three triangles on one edge: the later two link to the first, the first
  // to the last.
  mesh::Mesh fan;
  fan.V = mesh::List<mesh::Vec>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}});
  fan.T = mesh::List<mesh::Triangle>({{0, 1, 2}, {1, 0, 3}, {0, 1, 4}});
  const auto f = edgeNeighbours(fan);
  EXPECT_EQ(f[0][0], 2);
  EXPECT_EQ(f[1][0], 0);
  EXPECT_EQ(f[2][0], 0);
  EXPECT_EQ(f[0][1], -1);
}

TEST(Paint, FloodFillFollowsRadiusAndSharpEdges) {
  struct row {
    const char* name;
    bool fill, sharp;
    float radius;
    int painted;
  };
  const row rows[] = {
      {"tiny brush paints the hit triangle only", false, false, 0.01f, 1},
      {"wide brush crosses every edge", false, false, 100, 12},
      {"wide brush stops at sharp edges", false, true, 100, 2},
      {"fill stays on the flat face at any distance", true, false, 0.01f, 2},
  };
  for (const row& r : rows) {
    auto app = NewApp({});
    meshDocPtr d = put(*app, 10, 10, 10);
    const int top = triFacing(d->full, {0, 0, 1});
    ASSERT_GE(top, 0);
    brushState b;
    b.fill = r.fill;
    b.sharp = r.sharp;
    b.radius = r.radius;
    const std::array<mesh::Vec, 3> c = d->full.Tri(size_t(top));
    const mesh::Vec hit = c[0].Add(c[1]).Add(c[2]).Scale(1.0f / 3);
    EXPECT_TRUE(d->paintAt(b, top, 3, hit)) << r.name;
    EXPECT_EQ(paintedCount(*d), r.painted) << r.name;
    EXPECT_EQ(d->paintGen, 1) << r.name;
    // The same class again changes nothing; class 0 erases.
    EXPECT_FALSE(d->paintAt(b, top, 3, hit)) << r.name;
    EXPECT_EQ(d->paintGen, 1) << r.name;
    EXPECT_TRUE(d->paintAt(b, top, 0, hit)) << r.name;
    EXPECT_EQ(paintedCount(*d), 0) << r.name;
  }
}

TEST(Paint, RadiusIsMeasuredOnTheScaledModel) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  const int top = triFacing(d->full, {0, 0, 1});
  const std::array<mesh::Vec, 3> c = d->full.Tri(size_t(top));
  brushState b;
  b.radius = 12;  // 12 mm at scale 4 is 3 mesh units: short of the other top corners
  d->scale = 4;
  d->paintAt(b, top, 1, c[0].Add(c[1]).Add(c[2]).Scale(1.0f / 3));
  EXPECT_EQ(paintedCount(*d), 1);
}

TEST(Paint, FillJoinsFacesWithin35Degrees) {
  for (double deg : {0.0, 34.0, 36.0, 90.0}) {
    auto app = NewApp({});
    const mesh::Mesh m = hinge(deg);
    meshDocPtr d = newMeshDoc(*app, "hinge.stl", m, m);
    brushState b;
    b.fill = true;
    d->paintAt(b, 0, 2, {0.5f, 0.3f, 0});
    EXPECT_EQ(paintedCount(*d), deg < 35 ? 2 : 1) << deg;
  }
}

TEST(Paint, StrokeUndoRestoresAbsentPaintAndKeepsThirtySnapshots) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  brushState b;
  b.radius = 0.01f;
  d->pushPaint();
  d->paintAt(b, 0, 3, centroid(d->full, 0));
  ASSERT_EQ(paintedCount(*d), 1);
  d->undoPaint();
  EXPECT_TRUE(d->paint.empty());
  EXPECT_TRUE(d->paintUndo.empty());
  EXPECT_EQ(d->paintGen, 2);

  for (int i = 0; i < 31; i++) {
    d->pushPaint();
    d->paintAt(b, i % 12, uint8_t(1 + i % 3), centroid(d->full, size_t(i % 12)));
  }
  EXPECT_EQ(d->paintUndo.size(), kPaintUndoDepth);
  EXPECT_FALSE(d->paintUndo.front().empty()) << "the absent first snapshot was dropped";
  for (int i = 0; i < 30; i++) d->undoPaint();
  EXPECT_EQ(paintedCount(*d), 1) << "back to the state after the first stroke";
}

TEST(Paint, ProtectEntriesCarryClassWeightsAndScaledAreas) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  d->scale = 2;
  const int top = triFacing(d->full, {0, 0, 1});
  const int bottom = triFacing(d->full, {0, 0, -1});
  d->paint.assign(d->full0.T.size(), 0);
  d->paint[size_t(top)] = 3;
  d->paint[size_t(bottom)] = 1;
  d->syncProtect();
  ASSERT_EQ(d->opt.Protect.size(), 2u);
  float weights = 0, area = 0;
  for (const orient::Protect& p : d->opt.Protect) {
    weights += p.W;
    area += p.Area;
    EXPECT_NEAR(std::abs(p.N.Z), 1, 1e-6);
  }
  EXPECT_FLOAT_EQ(weights, 11);
  EXPECT_FLOAT_EQ(area, 2 * 50 * 4);  // two half squares of 10 mm at scale 2
  EXPECT_EQ(d->painted().first, 2);
  EXPECT_NEAR(d->painted().second, 400, 1e-3);

  // A degenerate triangle is painted but gives no entry.
  mesh::Mesh flat;
  flat.V = mesh::List<mesh::Vec>({{0, 0, 0}, {1, 0, 0}, {2, 0, 0}});
  flat.T = mesh::List<mesh::Triangle>({{0, 1, 2}});
  meshDocPtr f = newMeshDoc(*app, "flat.stl", flat, flat);
  f->paint = {2};
  f->syncProtect();
  EXPECT_TRUE(f->opt.Protect.empty());
}

TEST(Paint, SupportMaskAndProjectPaintNeedRealPaint) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  EXPECT_TRUE(d->supportMask().empty());
  d->paint.assign(d->full0.T.size(), 0);
  EXPECT_TRUE(d->supportMask().empty()) << "all zero is no mask";
  d->paint[5] = 2;
  EXPECT_EQ(d->supportMask(), d->paint);

  meshDocPtr p = put(*app, 10, 10, 10);
  EXPECT_FALSE(takeProjectPaint(*p, std::vector<uint8_t>(5, 3))) << "wrong length";
  EXPECT_TRUE(p->paint.empty());
  std::vector<uint8_t> stored(p->full0.T.size(), 0);
  stored[0] = 3;
  EXPECT_TRUE(takeProjectPaint(*p, stored));
  EXPECT_EQ(p->paintGen, 1);
  EXPECT_EQ(p->opt.Protect.size(), 1u);
}

TEST(Paint, PaintMeshesRebuildOnlyWhenPaintOrShapeChange) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 10, 10, 10);
  syncPaint(*app, *d);
  const std::string key = viewOf(*app, *d).paintKey;
  viewOf(*app, *d).dirty = false;
  syncPaint(*app, *d);
  EXPECT_FALSE(viewOf(*app, *d).dirty);
  d->paintGen++;
  syncPaint(*app, *d);
  EXPECT_TRUE(viewOf(*app, *d).dirty);
  EXPECT_NE(viewOf(*app, *d).paintKey, key);
}

TEST(Paint, BracketKeysAndBrushSideStayInBounds) {
  EXPECT_FLOAT_EQ(bracketRadius(0.5f, -1), 0.5f);
  EXPECT_FLOAT_EQ(bracketRadius(3, -1), 2.4f);
  EXPECT_FLOAT_EQ(bracketRadius(3, +1), 3.75f);
  EXPECT_FLOAT_EQ(bracketRadius(45, +1), 50);
  const mesh::Vec down = brushSide({0, 0, -1});
  EXPECT_EQ(down, (mesh::Vec{1, 0, 0}));
  const mesh::Vec side = brushSide({0.6f, 0.8f, 0});
  EXPECT_FLOAT_EQ(side.X, 0.8f);
  EXPECT_FLOAT_EQ(side.Y, -0.6f);
  EXPECT_FLOAT_EQ(protectWeight(1), 1);
  EXPECT_FLOAT_EQ(protectWeight(2), 3);
  EXPECT_FLOAT_EQ(protectWeight(3), 10);
}

}  // namespace
}  // namespace ui
