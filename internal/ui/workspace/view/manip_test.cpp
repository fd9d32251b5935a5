// The direct manipulations' arithmetic: the rotation rings (geometry, hover,
// snapping), the scale box (handles, build-volume cap, snapping), the move
// drag's snapping and plate limits, and the object menu's maximum scale.
#include <gtest/gtest.h>

#include <cmath>
#include <glm/geometric.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

#include "ui/workspace/objmenu.h"
#include "ui/workspace/view/gizmo.h"
#include "ui/workspace/view/meshview.h"
#include "ui/workspace/view/movedrag.h"
#include "ui/workspace/view/scalebox.h"

namespace ui {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

meshView viewAt(float yaw, float pitch, float dist, glm::vec3 target, int w, int h) {
  meshView v;
  v.yaw = yaw;
  v.pitch = pitch;
  v.dist = dist;
  v.target = target;
  v.fboW = w;
  v.fboH = h;
  v.aim(w, h);
  return v;
}

TEST(Gizmo, SegmentDistanceClampsToTheEnds) {
  struct Case {
    glm::vec2 p, a, b;
    float d;
  };
  const Case cases[] = {
      {{5, 3}, {0, 0}, {10, 0}, 3},                // beside the middle
      {{-3, 4}, {0, 0}, {10, 0}, 5},               // past the start
      {{13, -4}, {0, 0}, {10, 0}, 5},              // past the end
      {{3, 4}, {1, 1}, {1, 1}, std::sqrt(13.0f)},  // a point segment
  };
  for (const Case& c : cases) EXPECT_FLOAT_EQ(segDist(c.p, c.a, c.b), c.d);
}

TEST(Gizmo, DragAnglesSnapToTheStepUnlessFine) {
  const glm::vec2 tan(1, 0), m0(100, 100);
  struct Case {
    float along;
    bool fine;
    double raw, shown;
  };
  const Case cases[] = {
      {20, false, 8, 15},  // 8° rounds up to one 15° step
      {18, false, 7.2, 0},
      {-20, false, -8, -15},
      {20, true, 2, 2},  // Shift: 0.1° a pixel, no snapping
  };
  for (const Case& c : cases) {
    const double raw = dragDegrees(m0 + glm::vec2(c.along, 7), m0, tan, c.fine);
    EXPECT_NEAR(raw, c.raw, 1e-9) << c.along;
    EXPECT_NEAR(snapDegrees(raw, tiltStepDeg(2), c.fine), c.shown, 1e-9) << c.along;
  }
  EXPECT_EQ(tiltStepDeg(-1), 1);
  EXPECT_EQ(tiltStepDeg(9), 45);
}

TEST(Gizmo, RingsKeepTheirScreenRadiusAtAnyZoom) {
  for (float dist : {150.0f, 600.0f}) {
    // Looking along +Y: the screen scale is measured along plate X, which is
    // the first point of the Z ring.
    const meshView v = viewAt(-1.5707964f, 0.3f, dist, {100, 60, 10}, 800, 600);
    const gizmoRingSet r = gizmoRings(v, 90, {100, 60, 10});
    ASSERT_TRUE(r.ok);
    EXPECT_NEAR(glm::length(r.pts[2][0] - r.centre), 90, 0.05) << dist;
    EXPECT_LT(glm::length(r.pts[2][0] - r.pts[2][72]), 1e-3f);
  }
  meshView none;  // never rendered
  EXPECT_FALSE(gizmoRings(none, 90, {0, 0, 0}).ok);
}

TEST(Gizmo, BackSegmentsAreGrabbedOnlyWithinFourScaledPixels) {
  gizmoRingSet r;
  r.ok = true;
  // Every ring far away except the Y ring, whose segment 10 runs along y = 0.
  for (auto& ring : r.pts) ring.fill(glm::vec2(1000, 1000));
  for (int j = 0; j < kRingPoints; j++) r.pts[1][size_t(j)] = {float(j) * 10 - 100, 0};
  r.front[1].fill(false);
  const float s = 1.5f;
  EXPECT_EQ(hoverRing(r, {0, 5 * s}, s).ring, -1);
  EXPECT_EQ(hoverRing(r, {0, 3 * s}, s).ring, 1);
  r.front[1].fill(true);
  const ringHover h = hoverRing(r, {0, 6 * s}, s);
  EXPECT_EQ(h.ring, 1);
  EXPECT_EQ(h.seg, 10);  // the first of the two equally near segments
  EXPECT_EQ(hoverRing(r, {0, 7 * s}, s).ring, -1);
}

TEST(ScaleBox, HandlesSitOnCornersAndFaceCentres) {
  const worldBox b{glm::vec3(0, 0, 2), glm::vec3(10, 20, 32)};
  EXPECT_EQ(sbPoint(0, b), glm::vec3(0, 0, 2));
  EXPECT_EQ(sbPoint(7, b), glm::vec3(10, 20, 32));
  EXPECT_EQ(sbPoint(5, b), glm::vec3(10, 0, 32));
  EXPECT_EQ(sbPoint(8, b), glm::vec3(0, 10, 17));
  EXPECT_EQ(sbPoint(11, b), glm::vec3(5, 20, 17));
  EXPECT_EQ(sbPoint(12, b), glm::vec3(5, 10, 32));
  // Corners and the top scale about the bottom centre, sides about the middle.
  EXPECT_EQ(sbAnchor(3, b), glm::vec3(5, 10, 2));
  EXPECT_EQ(sbAnchor(12, b), glm::vec3(5, 10, 2));
  EXPECT_EQ(sbAnchor(9, b), glm::vec3(5, 10, 17));
  EXPECT_EQ(sbAxis(4), -1);
  EXPECT_EQ(sbAxis(10), 1);
  EXPECT_EQ(sbAxis(12), 2);
}

TEST(ScaleBox, TheBuildVolumeCapsTheFactor) {
  const glm::vec3 lim(200, 100, 225);
  EXPECT_FLOAT_EQ(sbFactorMax(-1, {40, 20, 50}, lim), 4.5f);
  EXPECT_FLOAT_EQ(sbFactorMax(0, {40, 20, 50}, lim), 5);
  EXPECT_FLOAT_EQ(sbFactorMax(1, {40, 0, 50}, lim), kInf);  // a flat axis does not count
  EXPECT_FLOAT_EQ(sbFactorMax(-1, {40, 20, 50}, {0, 0, 0}), kInf);
}

TEST(ScaleBox, DragFactorsSnapToPercentOrHalfMillimetres) {
  const glm::vec3 lim(200, 100, 225), ext(40, 20, 10);
  struct Case {
    const char* name;
    float raw;
    int axis;
    float scale;
    bool fine;
    float want;
  };
  const Case cases[] = {
      {"X length 40.3 mm snaps to 40.5", 40.3f / 40, 0, 1, false, 40.5f / 40},
      {"X never below 0.5 mm", 0.001f, 0, 1, false, 0.5f / 40},
      {"past the anchor: minimum factor, no mirror", -3, 0, 1, true, 0.01f},
      {"uniform at 150 %: 151 %", 151.4f / 150, -1, 1.5f, false, 1.51f / 1.5f},
      {"uniform never below 1 %", 0.0001f, -1, 0.4f, false, 0.01f / 0.4f},
      {"fine follows the mouse", 1.2345f, -1, 1, true, 1.2345f},
      {"fine still stops at the printer", 9, -1, 1, true, 5},
      {"snapped still stops at the printer", 9, 0, 1, false, 5},
  };
  for (const Case& c : cases)
    EXPECT_NEAR(sbSnap(c.raw, c.axis, ext, c.scale, c.fine, lim), c.want, 1e-6) << c.name;
}

TEST(ScaleBox, ScaledBoxesKeepTheBottomAndTheFootprintCentre) {
  const worldBox b0{glm::vec3(10, 20, 5), glm::vec3(50, 40, 15)};
  const glm::vec3 ext = b0[1] - b0[0];
  const worldBox top = sbScaled(b0, ext, 2, 2);
  EXPECT_EQ(top[0], glm::vec3(10, 20, 5));
  EXPECT_EQ(top[1], glm::vec3(50, 40, 25));
  const worldBox side = sbScaled(b0, ext, 0, 0.5f);
  EXPECT_EQ(side[0], glm::vec3(20, 20, 5));
  EXPECT_EQ(side[1], glm::vec3(40, 40, 15));
  const worldBox all = sbScaled(b0, ext, -1, 1.5f);
  EXPECT_EQ(all[1] - all[0], ext * 1.5f);
  EXPECT_EQ((all[0] + all[1]) * 0.5f, glm::vec3(30, 30, 12.5f));
}

TEST(MoveDrag, PositionsSnapToHalfMillimetresAndStayOnThePlate) {
  EXPECT_EQ(snapHalf(0.25f), 0.5f);
  EXPECT_EQ(snapHalf(-0.25f), -0.5f);
  EXPECT_EQ(snapHalf(1.74f), 1.5f);
  struct Case {
    const char* name;
    glm::vec2 p;
    bool free;
    float fw, fd;
    glm::vec2 want;
  };
  const Case cases[] = {
      {"snapped", {10.3f, -4.8f}, false, 20, 20, {10.5f, -5}},
      {"free", {10.3f, -4.8f}, true, 20, 20, {10.3f, -4.8f}},
      {"kept on the plate", {500, -500}, true, 20, 20, {90, -40}},
      {"exactly as wide as the plate", {3, 0}, true, 200, 20, {0, 0}},
      {"wider than the plate", {3, 2}, true, 260, 120, {0, 0}},
      {"NaN footprint stays centred", {3, 2}, true, NAN, 20, {0, 2}},
  };
  for (const Case& c : cases) {
    const glm::vec2 got = dragPosition(c.p, c.free, c.fw, c.fd, 200, 100);
    EXPECT_FLOAT_EQ(got.x, c.want.x) << c.name;
    EXPECT_FLOAT_EQ(got.y, c.want.y) << c.name;
  }
}

TEST(ObjectMenu, CopiesAreClamped) {
  EXPECT_EQ(clampCopies(0), 1);
  EXPECT_EQ(clampCopies(-7), 1);
  EXPECT_EQ(clampCopies(250), 200);
  EXPECT_EQ(clampCopies(12), 12);
}

}  // namespace
}  // namespace ui
