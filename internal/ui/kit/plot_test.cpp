// The chart layer's arithmetic: nice ticks and their labels, fitting an
// axis to the data, the value-to-pixel mapping, colour maps, annotation
// placement and the merging of legend labels.
#include "ui/kit/plot.h"

#include <gtest/gtest.h>

#include <cmath>

namespace ui::plot {
namespace {

TEST(ChartTicks, NiceTicksFallOnOneTwoFiveStepsInsideTheRange) {
  struct Case {
    double lo, hi;
    int target;
    std::vector<double> want;
  } cases[] = {
      {0, 100, 6, {0, 20, 40, 60, 80, 100}},
      {0, 19, 5, {0, 5, 10, 15}},
      {-0.3, 0.3, 4, {-0.2, 0, 0.2}},
      {3, 4, 3, {3, 3.5, 4}},
      {0.1, 0.45, 5, {0.1, 0.2, 0.3, 0.4}},
      {5, 5, 4, {}},    // an empty range has no ticks
      {0, NAN, 4, {}},  // nor has a broken one
      {1000, 1001, 2, {1000, 1001}},
      {0, 9.7, 2, {0, 5}},  // a short axis still gets two ticks
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi);
    std::vector<double> got = niceTicks(c.lo, c.hi, c.target);
    ASSERT_EQ(got.size(), c.want.size());
    for (size_t i = 0; i < got.size(); i++) EXPECT_NEAR(got[i], c.want[i], 1e-9);
  }
  // Zero is exactly 0, never a tiny negative number.
  for (double v : niceTicks(-0.3, 0.3, 4)) {
    if (std::abs(v) < 1e-6) {
      EXPECT_FALSE(std::signbit(v));
    }
  }
}

// A layer axis around a single layer or over a few layers has whole ticks.
TEST(ChartTicks, WholeAxesTickOnlyAtWholeNumbers) {
  struct Case {
    double lo, hi;
    std::vector<double> want;
  } cases[] = {
      {9.5, 10.5, {10}},                   // one island at layer 10
      {0, 2, {0, 1, 2}},                   // three layers
      {-0.5, 0.5, {0}},                    // one layer
      {0, 100, {0, 20, 40, 60, 80, 100}},  // a nice step of 1 or more stays
      {5, 5, {5}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(axisTicks(c.lo, c.hi, 6, true), c.want) << c.lo << ".." << c.hi;
  }
  EXPECT_GT(axisTicks(9.5, 10.5, 6, false).size(), 2u);  // 9.6, 9.8, ... without the flag
}

TEST(ChartFit, FromZeroStartsAtZeroWithRoomAboveTheTop) {
  extents y;
  y.add(0.025);  // one island of 0.025 mm²
  limits l = fitLimits(extents{}, y, limits{});
  EXPECT_LT(l.y0, 0);  // plain fitting widens below zero
  fitFromZero(y, l);
  EXPECT_EQ(l.y0, 0);
  EXPECT_NEAR(l.y1, 0.025 * 1.05, 1e-12);
  extents zeros;
  zeros.add(0);
  fitFromZero(zeros, l);
  EXPECT_EQ(l.y0, 0);
  EXPECT_EQ(l.y1, 1);
  extents negative;
  negative.add(-2);
  negative.add(3);
  l = fitLimits(extents{}, negative, limits{});
  fitFromZero(negative, l);  // values below zero keep their range
  EXPECT_EQ(l.y0, -2);
  EXPECT_EQ(l.y1, 3);
}

TEST(ChartTicks, LabelsCarryTheDecimalsOfTheStep) {
  struct Case {
    double v, step;
    const char* want;
  } cases[] = {{20, 20, "20"},      {0.2, 0.2, "0.2"}, {-0.2, 0.1, "-0.2"}, {0.25, 0.05, "0.25"},
               {1e-12, 0.1, "0.0"}, {3.5, 0.5, "3.5"}, {2e7, 1e7, "2e+07"}};
  for (const Case& c : cases) EXPECT_EQ(tickLabel(c.v, c.step), c.want) << c.v;
  EXPECT_EQ(tickTarget(400, 80), 5);
  EXPECT_EQ(tickTarget(10, 80), 2);
  EXPECT_EQ(tickTarget(1e6, 1), 20);
}

TEST(ChartFit, AxesShowTheExtentsAndWidenASingleValue) {
  extents x, y;
  limits fallback{-1, 2, -3, 4};
  limits l = fitLimits(x, y, fallback);  // no data: unchanged
  EXPECT_EQ(l.x0, -1);
  EXPECT_EQ(l.y1, 4);
  for (double v : {3.0, 7.0, double(NAN), double(INFINITY)}) x.add(v);
  y.add(5);
  l = fitLimits(x, y, fallback);
  EXPECT_EQ(l.x0, 3);
  EXPECT_EQ(l.x1, 7);
  EXPECT_EQ(l.y0, 4.5);
  EXPECT_EQ(l.y1, 5.5);
}

// The room of an axis: the old range ends stand that many pixels inside
// the ends it is drawn between (at the top only, for a range from zero);
// a range without width and an axis too short stay as they are.
TEST(ChartFit, RoomKeepsTheRangeThatManyPixelsInsideTheEnds) {
  struct Case {
    double lo, hi;
    float pixels, room;
    bool both;
    double wantLo, wantHi;
  } cases[] = {
      {0, 59, 610, 10, true, -1, 60},  // 59 layers over 590 pixels: a layer is 10
      {0, 8, 410, 10, false, 0, 8.2},  // 8 mm over 400 pixels, room above only
      {2, 2, 400, 10, true, 2, 2},     // no width
      {0, 1, 20, 10, true, 0, 1},      // no place for the room
      {0, 1, 10, 10, false, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lo << ".." << c.hi << " over " << c.pixels);
    double lo = c.lo, hi = c.hi;
    addRoom(lo, hi, c.pixels, c.room, c.both);
    EXPECT_NEAR(lo, c.wantLo, 1e-9);
    EXPECT_NEAR(hi, c.wantHi, 1e-9);
    if (lo == c.lo && hi == c.hi) continue;
    EXPECT_NEAR(c.pixels - toPixel(c.hi, lo, hi, 0, c.pixels), c.room, 1e-3);
    EXPECT_NEAR(toPixel(c.lo, lo, hi, 0, c.pixels), c.both ? c.room : 0, 1e-3);
  }
}

TEST(ChartFit, PixelsAndValuesMapBothWays) {
  EXPECT_FLOAT_EQ(toPixel(5, 0, 10, 100, 300), 200);
  EXPECT_FLOAT_EQ(toPixel(0, 0, 10, 300, 100), 300);  // y grows upwards
  EXPECT_DOUBLE_EQ(fromPixel(150, 0, 10, 100, 300), 2.5);
  EXPECT_FLOAT_EQ(toPixel(1, 2, 2, 7, 9), 7);  // degenerate axis
  EXPECT_DOUBLE_EQ(fromPixel(8, 2, 3, 7, 7), 2);
}

TEST(ChartColours, ViridisRunsFromPurpleToYellowAndClamps) {
  const ImVec4 lo = colormapAt(colormap::viridis, 0), hi = colormapAt(colormap::viridis, 1);
  EXPECT_NEAR(lo.x * 255, 0x44, 0.5);
  EXPECT_NEAR(lo.z * 255, 0x54, 0.5);
  EXPECT_NEAR(hi.x * 255, 0xFD, 0.5);
  EXPECT_NEAR(hi.y * 255, 0xE7, 0.5);
  const ImVec4 under = colormapAt(colormap::viridis, -3), nan = colormapAt(colormap::viridis, NAN);
  EXPECT_EQ(under.x, lo.x);
  EXPECT_EQ(nan.y, lo.y);
  EXPECT_EQ(colormapAt(colormap::viridis, 9).x, hi.x);
  EXPECT_NE(seriesColor(0).x, seriesColor(1).x);
  EXPECT_EQ(seriesColor(10).x, seriesColor(0).x);
}

TEST(ChartAnnotations, BoxesSitByTheOffsetAndStayInside) {
  const ImVec2 lo(0, 0), hi(100, 100), box(20, 10);
  struct Case {
    ImVec2 pos, off;
    bool clamp;
    ImVec2 want;
  } cases[] = {
      {{50, 50}, {8, -8}, true, {58, 32}},    // right of and above the point
      {{50, 50}, {-8, 8}, true, {22, 58}},    // left of and below
      {{95, 3}, {8, -8}, true, {80, 0}},      // pushed back inside
      {{95, 3}, {8, -8}, false, {103, -15}},  // left where it falls
  };
  for (const Case& c : cases) {
    ImVec2 p = annotationPos(c.pos, c.off, box, lo, hi, c.clamp);
    EXPECT_FLOAT_EQ(p.x, c.want.x);
    EXPECT_FLOAT_EQ(p.y, c.want.y);
  }
}

// Labels of close neighbours (the best orientations #6 and #7 a few pixels
// apart, four in a cluster, points at the chart's corners) never overlap
// each other nor cover another point, and stay inside the chart.
TEST(ChartAnnotations, LabelsOfNeighboursDoNotOverlap) {
  const ImVec2 lo(0, 0), hi(400, 300), box(22, 14);
  const float gap = 8, dot = gap / 2;
  const std::vector<std::vector<ImVec2>> layouts = {
      {{200, 150}, {206, 146}},
      {{100, 100}, {108, 104}, {96, 110}, {104, 96}},
      {{2, 2}, {398, 2}, {2, 298}, {398, 298}, {12, 6}},
      {{300, 40}, {301, 41}, {310, 60}, {290, 30}, {305, 50}, {295, 45}},
  };
  auto overlap = [](ImVec2 a0, ImVec2 a1, ImVec2 b0, ImVec2 b1) {
    return std::min(a1.x, b1.x) > std::max(a0.x, b0.x) &&
           std::min(a1.y, b1.y) > std::max(a0.y, b0.y);
  };
  for (size_t l = 0; l < layouts.size(); l++) {
    const std::vector<ImVec2>& a = layouts[l];
    const std::vector<ImVec2> boxes(a.size(), box);
    const std::vector<ImVec2> at = placeAnnotations(a, boxes, lo, hi, gap);
    ASSERT_EQ(at.size(), a.size());
    for (size_t i = 0; i < at.size(); i++) {
      const ImVec2 p0 = at[i], p1(at[i].x + box.x, at[i].y + box.y);
      EXPECT_TRUE(p0.x >= lo.x && p0.y >= lo.y && p1.x <= hi.x && p1.y <= hi.y) << l << "/" << i;
      for (size_t j = 0; j < at.size(); j++) {
        if (j != i) {
          EXPECT_FALSE(overlap(p0, p1, at[j], ImVec2(at[j].x + box.x, at[j].y + box.y)))
              << "layout " << l << ": labels " << i << " and " << j;
        }
        EXPECT_FALSE(
            overlap(p0, p1, ImVec2(a[j].x - dot, a[j].y - dot), ImVec2(a[j].x + dot, a[j].y + dot)))
            << "layout " << l << ": label " << i << " covers point " << j;
      }
    }
  }
  // A lone point keeps the usual place, above right of it.
  const std::vector<ImVec2> one = placeAnnotations({{200, 150}}, {box}, lo, hi, gap);
  EXPECT_FLOAT_EQ(one[0].x, 208);
  EXPECT_FLOAT_EQ(one[0].y, 150 - 8 - 14);
}

TEST(ChartLegend, OneEntryPerVisibleLabel) {
  EXPECT_EQ(legendLabels({"area", "area", "best", "##hidden", "best##2", "Pareto front"}),
            (std::vector<std::string>{"area", "best", "Pareto front"}));
}

}  // namespace
}  // namespace ui::plot
