#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "core/parallel.h"
#include "mesh/models.h"
#include "slicer/slicer.h"
#include "support/internal.h"
#include "support/testmodels.h"

namespace support {
namespace {

using testing::Cells;

mesh::Mesh moved(mesh::Mesh m, Vec d) {
  for (Vec& v : m.V.mut()) v = v + d;
  return m;
}

mesh::Mesh box(Vec lo, Vec size) {
  mesh::Rot r;
  r.M = {size.X, 0, 0, 0, size.Y, 0, 0, 0, size.Z};
  return moved(Cells(1, 1, 1, 1, {}, [](int, int, int) { return true; }).Linear(r), lo);
}

std::vector<Vec> starts(const mesh::Mesh& m, bool onPlate, int workers = 0) {
  grid g = newGrid(m, 2);
  return islandStarts(g, m, onPlate, m.Bounds().Lo.Z, workers);
}

TEST(SupportIslands, StartsOfRegionsWithNothingBelow) {
  mesh::Mesh two = moved(box({}, {4, 4, 2}), {10, 10, 0});
  two.Append(moved(box({}, {4, 4, 2}), {20, 10, 0}));
  EXPECT_TRUE(starts(two, true).empty());  // resting on the plate
  std::vector<Vec> lifted = starts(moved(two, {0, 0, 1}), false);
  ASSERT_EQ(lifted.size(), 2u);
  EXPECT_FLOAT_EQ(lifted[0].Z, 1);  // on the flat underside
  EXPECT_NEAR(lifted[0].X, 12, 0.1);
  EXPECT_NEAR(lifted[1].X, 22, 0.1);

  struct {
    const char* name;
    mesh::Mesh m;
    size_t want;
  } cases[] = {
      // A block set off by its own width touches the one below only corner to corner.
      {"diagonal",
       [] {
         mesh::Mesh m = box({10, 10, 0}, {1, 1, 1});
         m.Append(box({11, 10, 1}, {1, 1, 1}));
         return m;
       }(),
       0},
      // A gap of empty layers: the upper block starts again in mid-air.
      {"gap",
       [] {
         mesh::Mesh m = box({10, 10, 0}, {2, 2, 1});
         m.Append(box({10, 10, 1.5f}, {2, 2, 1}));
         return m;
       }(),
       1},
      // Two lifted blocks touching corner to corner are two regions.
      {"corner",
       [] {
         mesh::Mesh m = box({10, 10, 1}, {1, 1, 1});
         m.Append(box({11, 11, 1}, {1, 1, 1}));
         return m;
       }(),
       2},
  };
  for (auto& c : cases) {
    bool onPlate = std::string(c.name) != "corner";
    EXPECT_EQ(starts(c.m, onPlate).size(), c.want) << c.name;
  }
}

// A lifted rod and a lifted sphere with a vertex ring exactly on every
// plane the island search slices at: a layer emptied by the rings would make
// the next one start in mid-air. Each has its lowest layer as its only start.
TEST(SupportIslands, VertexRingsOnSamplingPlanesStartNothingInside) {
  const double h = double(0.1f);  // the search's raster and layer height
  auto ringed = [&](float z0, float z1, auto radius) {
    std::vector<mesh::Ring> rings{{z0, radius(z0)}};
    for (int i = 0; slicer::SampleZ(i, h) < z1; ++i) {
      const float z = slicer::SampleZ(i, h);
      if (z > z0) rings.push_back({z, radius(z)});
    }
    rings.push_back({z1, radius(z1)});
    return mesh::Revolved({10, 10, 0}, 32, rings);
  };
  const mesh::Mesh rod = ringed(2, 14, [](float) { return 4.f; });
  const mesh::Mesh ball =
      ringed(2, 14, [](float z) { return std::sqrt(std::max(0.f, 36 - (z - 8) * (z - 8))); });
  for (const mesh::Mesh* m : {&rod, &ball}) {
    std::vector<Vec> s = starts(*m, false);
    ASSERT_EQ(s.size(), 1u);
    EXPECT_NEAR(s[0].Z, 2, 0.2);
  }
}

layerRuns runsOf(const std::vector<uint8_t>& img, int W, int H) {
  layerRuns lr;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W;) {
      if (!img[size_t(y) * W + x]) {
        ++x;
        continue;
      }
      int x0 = x;
      while (x < W && img[size_t(y) * W + x]) ++x;
      lr.runs.push_back({y, x0, x});
    }
  lr.read(H);
  return lr;
}

TEST(SupportIslands, RunSearchMatchesPixelLabelling) {
  const int W = 64, H = 48;
  mesh::Mesh none;
  grid g = newGrid(none, 2);
  std::mt19937 rng(5);
  int found = 0;
  for (int round = 0; round < 60; ++round) {
    std::vector<uint8_t> img[2];
    for (auto& im : img) {
      im.assign(size_t(W) * H, 0);
      std::uniform_int_distribution<int> ux(0, W - 1), uy(0, H - 1), us(1, 9);
      int blobs = round % 3 == 0 ? 3 : 25;
      for (int b = 0; b < blobs; ++b) {
        int x0 = ux(rng), y0 = uy(rng), w = us(rng), h = us(rng);
        for (int y = y0; y < std::min(H, y0 + h); ++y)
          for (int x = x0; x < std::min(W, x0 + w); ++x) im[size_t(y) * W + x] = 255;
      }
      for (int k = 0; k < 40; ++k) im[size_t(uy(rng)) * W + ux(rng)] = 255;  // specks
    }
    if (round % 5 == 0) img[0].assign(img[0].size(), 0);
    std::vector<Vec> a, b;
    startsFromPixels(W, H, 1, 2, g, 3, img[0], img[1], a);
    startsFromRuns(W, H, 1, 2, g, 3, runsOf(img[0], W, H), runsOf(img[1], W, H), b);
    ASSERT_EQ(a.size(), b.size()) << round;
    for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i] == b[i]) << round << " " << i;
    found += int(a.size());
  }
  EXPECT_GT(found, 100);
}

TEST(SupportIslands, RasterLimitAndWorkerCount) {
  EXPECT_TRUE(starts(box({0, 0, 1}, {500, 500, 0.3f}), false).empty());
  EXPECT_EQ(starts(box({0, 0, 1}, {400, 400, 0.3f}), false).size(), 1u);
  // A model with many separate starts gives the same list on one worker and on all.
  mesh::Mesh m = mesh::Sphere({10, 10, 10}, 7, 24, 12);
  m.Append(mesh::Torus({26, 14, 9}, 5, 2, 24, 12));
  for (int i = 0; i < 6; ++i) m.Append(box({float(3 * i), 24, 2.0f + i}, {1.5f, 1.5f, 0.6f}));
  std::vector<Vec> one = starts(m, false, 1), all = starts(m, false, core::Workers());
  ASSERT_GE(one.size(), 8u);
  ASSERT_EQ(one.size(), all.size());
  for (size_t i = 0; i < one.size(); ++i) EXPECT_TRUE(one[i] == all[i]);
}

std::vector<Point> points(const mesh::Mesh& m, const Options& o) {
  grid g = newGrid(m, 2);
  float sp = std::max(o.Spacing, 0.5f);
  return candidates(g, m, m.Bounds().Lo.Z, float(std::cos(o.OverhangDeg * M_PI / 180)), sp, o);
}

// The smallest distance of a sampled (not lowest, not hand-added) point to
// any point before it.
float minGap(const std::vector<Point>& pts, uint8_t mask) {
  float best = kInf;
  for (size_t i = 0; i < pts.size(); ++i) {
    if (pts[i].Min || pts[i].Manual || pts[i].Mask != mask) continue;
    for (size_t j = 0; j < i; ++j) best = std::min(best, (pts[i].P - pts[j].P).Len());
  }
  return best;
}

TEST(SupportPoints, SamplesAreThinnedBySpacingAndPaint) {
  mesh::Mesh plate = box({0, 0, 6}, {30, 30, 2});
  Options o;
  std::vector<Point> a = points(plate, o), b = points(plate, o);
  ASSERT_EQ(a.size(), b.size());
  for (size_t i = 0; i < a.size(); ++i) EXPECT_TRUE(a[i].P == b[i].P && a[i].Area == b[i].Area);
  EXPECT_GE(minGap(a, 0), 3.5f);
  EXPECT_LT(minGap(a, 0), 5.0f);
  double area = 0;
  for (const Point& p : a) area += p.Area;
  EXPECT_NEAR(area, 900, 5);  // every sample hands its area to a point
  // Painted "avoid": twice the distance.
  o.Mask.assign(plate.T.size(), 2);
  EXPECT_GE(minGap(points(plate, o), 2), 7.0f);
  // Painted "never": no samples, the lowest corners stay with their class.
  o.Mask.assign(plate.T.size(), 3);
  std::vector<Point> never = points(plate, o);
  ASSERT_FALSE(never.empty());
  int corners = 0;
  for (const Point& p : never) {
    EXPECT_TRUE(p.Min);
    corners += p.Mask == 3;
  }
  EXPECT_GT(corners, 0);
}

TEST(SupportPoints, SourcesAndTheirFilters) {
  mesh::Mesh onPlate = box({0, 0, 0}, {20, 20, 5});
  Options o;
  o.LiftMM = 0;
  EXPECT_TRUE(points(onPlate, o).empty());  // the bottom rests on the plate
  o.LiftMM = 5;
  EXPECT_FALSE(points(onPlate, o).empty());

  mesh::Mesh top = box({0, 0, 0}, {20, 20, 5});
  o.LiftMM = 0;
  Point hand;
  hand.P = {5, 5, 0};
  hand.N = {0, 0, -3};
  hand.Size = 2;  // an earlier placement's record is not carried over
  hand.Foot = {5, 5, -4};
  hand.OnBody = hand.Inside = true;
  o.Add = {hand, hand};
  o.Remove = {{{5, 5, 0}, 2}};
  o.Extra = {{10, 10, 5.1f}, {10.1f, 10, 5.1f}, {5, 5, 1}};
  std::vector<Point> pts = points(top, o);
  ASSERT_EQ(pts.size(),
            3u);  // both hand points; one extra (the second is within 0.3 mm, the third removed)
  EXPECT_TRUE(pts[0].Manual && pts[1].Manual);
  EXPECT_FLOAT_EQ(pts[0].N.Z, -1);
  EXPECT_TRUE(pts[0].Size == 0 && !pts[0].OnBody && !pts[0].Inside && pts[0].Foot == Vec{});
  EXPECT_TRUE(pts[2].Min && !pts[2].Manual);
  EXPECT_FLOAT_EQ(pts[2].P.Z, 5.1f);
}

TEST(SupportPoints, OverhangLimitIsExclusive) {
  // A cube turned 45 degrees about y: its two lower faces hang at 45 degrees.
  mesh::Mesh w = box({-5, 0, -5}, {10, 10, 10}).Linear(mesh::AxisAngle({0, 1, 0}, M_PI / 4));
  w = moved(w, {20, 10, 5 - w.Bounds().Lo.Z});
  float steepest = 0;
  for (size_t i = 0; i < w.T.size(); ++i) {
    auto [a, b, c] = w.Tri(i);
    Vec cr = (b - a).Cross(c - a);
    steepest = std::max(steepest, -cr.Z / cr.Len());
  }
  ASSERT_NEAR(steepest, std::sqrt(0.5f), 1e-6);
  grid g = newGrid(w, 2);
  Options o;
  // At the limit the lower faces are no overhang: no point takes over any
  // of their area (they get the lowest points and, lifted, the tips that
  // carry their peel). Just past it their 200 mm² are sampled.
  auto overhangArea = [](const std::vector<Point>& ps) {
    double a = 0;
    for (const Point& p : ps) a += p.Area;
    return a;
  };
  std::vector<Point> at = candidates(g, w, 5, steepest, 3.5f, o);
  ASSERT_FALSE(at.empty());
  EXPECT_EQ(overhangArea(at), 0);
  std::vector<Point> past = candidates(g, w, 5, steepest - 0.01f, 3.5f, o);
  EXPECT_NEAR(overhangArea(past), 200, 20);
}

// A face's normal is its cross product divided by the length, which for
// these faces differs in the last bit from multiplying by the reciprocal.
TEST(SupportPoints, SampledPointsCarryTheFaceNormalExactly) {
  struct Case {
    Vec b, c;
  } cases[] = {{{0, 4, 5}, {1, 0, 0}}, {{0, 3, 3}, {3, 0, 0}}, {{0, 5, 4}, {2, 0, 0}}};
  for (const Case& k : cases) {
    mesh::Mesh m;
    m.V = mesh::List<Vec>({{10, 10, 5}, Vec{10, 10, 5} + k.b, Vec{10, 10, 5} + k.c});
    m.T = mesh::List<mesh::Triangle>({{0, 1, 2}});
    const Vec cr = k.b.Cross(k.c);
    const float len = cr.Len();
    const Vec want{cr.X / len, cr.Y / len, cr.Z / len};
    Options o;
    o.OverhangDeg = 60;
    o.Spacing = 0.5f;
    int sampled = 0;
    for (const Point& p : points(m, o)) {
      if (p.Min) continue;
      ++sampled;
      EXPECT_TRUE(p.N == want) << p.N.X << " " << p.N.Y << " " << p.N.Z;
    }
    EXPECT_GT(sampled, 0);
  }
}

}  // namespace
}  // namespace support
