#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mesh/models.h"
#include "orient/metrics.h"
#include "orient/orient.h"
#include "orient/testmesh.h"

namespace orient {
namespace {

using testmesh::Box;

constexpr Vec kDown{0, 0, -1};

Options restingOptions() {
  Options o;
  o.LiftMM = 0;
  return o;
}

TEST(OrientMetrics, UnitCubeOnItsFaceHasNoOverhangAndAFlatProfile) {
  Metrics m = Evaluate(Box(1, 1, 1), restingOptions(), kDown).M;
  EXPECT_DOUBLE_EQ(m.HeightMM, 1);
  EXPECT_EQ(m.OverhangMM2, 0);
  EXPECT_EQ(m.ShadowMM3, 0);
  EXPECT_EQ(m.Minima, 0);
  EXPECT_EQ(m.StairMM2, 0);
  EXPECT_DOUBLE_EQ(m.MaxAreaMM2, 1);
  EXPECT_DOUBLE_EQ(m.MaxAreaZ, 0.5 / 128);
  for (float a : m.AreaProfile) ASSERT_FLOAT_EQ(a, 1);
  EXPECT_TRUE(m.Fits);
}

TEST(OrientMetrics, LiftedCubeNeedsSupportUnderItsWholeBottomButNoTips) {
  Options o;
  o.LiftMM = 5;
  Metrics m = Evaluate(Box(1, 1, 1), o, kDown).M;
  EXPECT_DOUBLE_EQ(m.HeightMM, 6);
  EXPECT_DOUBLE_EQ(m.OverhangMM2, 1);
  EXPECT_DOUBLE_EQ(m.ShadowMM3, 5);
  EXPECT_DOUBLE_EQ(m.SupportML, 5 * 0.05 / 1000);
  EXPECT_EQ(m.Minima, 0);  // every bottom corner has a level neighbour

  // A negative lift rests the model on the plate like a lift of 0.
  o.LiftMM = -3;
  m = Evaluate(Box(1, 1, 1), o, kDown).M;
  EXPECT_DOUBLE_EQ(m.HeightMM, 1);
  EXPECT_EQ(m.OverhangMM2, 0);
}

// An open base or flipped normals score as the closed, outward solid the
// slicer prints: a cube missing a side is not turned open side down.
TEST(OrientMetrics, OpenAndInsideOutModelsScoreAsTheirSolid) {
  const mesh::Mesh cube = Box(20, 20, 20);
  auto without = [&](int axis, float at) {
    std::vector<mesh::Triangle> kept;
    for (size_t i = 0; i < cube.T.size(); ++i) {
      auto t = cube.Tri(i);
      auto on = [&](Vec v) { return (axis == 0 ? v.X : axis == 1 ? v.Y : v.Z) == at; };
      if (!(on(t[0]) && on(t[1]) && on(t[2]))) kept.push_back(cube.T[i]);
    }
    return mesh::Mesh{cube.V, mesh::List<mesh::Triangle>(std::move(kept))};
  };
  std::vector<mesh::Triangle> flipped(cube.T.begin(), cube.T.end());
  for (mesh::Triangle& t : flipped) std::swap(t[1], t[2]);
  const mesh::Mesh inverted{cube.V, mesh::List<mesh::Triangle>(std::move(flipped))};
  const mesh::Mesh openSide = without(0, 20), openBottom = without(2, 0);

  Options o;  // lifted: the face towards the plate needs support
  for (const mesh::Mesh* m : {&openSide, &openBottom, &inverted}) {
    for (Vec d : {Vec{1, 0, 0}, Vec{0, 0, -1}, Vec{0, 0, 1}}) {
      const Metrics want = Evaluate(cube, o, d).M, got = Evaluate(*m, o, d).M;
      EXPECT_NEAR(got.OverhangMM2, want.OverhangMM2, 1e-3) << d.X << " " << d.Z;
      EXPECT_NEAR(got.ShadowMM3, want.ShadowMM3, 1e-2) << d.X << " " << d.Z;
      EXPECT_NEAR(got.MaxAreaMM2, want.MaxAreaMM2, 1e-2) << d.X << " " << d.Z;
    }
  }
  // The whole search: the open side down scores no better than any other
  // face, so the best orientation has the closed cube's figures.
  auto ranked = Search({}, openSide, o, 200, nullptr, WeightPresets[0].W, 1);
  auto closed = Search({}, cube, o, 200, nullptr, WeightPresets[0].W, 1);
  ASSERT_TRUE(ranked.ok() && closed.ok());
  EXPECT_NEAR(ranked->front().M.OverhangMM2, closed->front().M.OverhangMM2, 1);
  EXPECT_NEAR(ranked->front().M.ShadowMM3, closed->front().M.ShadowMM3, 1);
  EXPECT_GT(ranked->front().M.OverhangMM2, 0);
}

// The running sum of projected areas is the cross-section, so the profile of
// a standing cylinder is its polygon's area at every height, and the profile
// of any closed solid integrates to its volume.
TEST(OrientMetrics, CylinderProfileIsItsCrossSectionAndIntegratesToTheVolume) {
  mesh::Mesh cyl;
  cyl.Frustum({0, 0, 0}, {0, 0, 10}, 5, 5, 32);
  const double polygon = 0.5 * 32 * 25 * std::sin(2 * std::numbers::pi / 32);

  Metrics standing = Evaluate(cyl, restingOptions(), kDown).M;
  EXPECT_NEAR(standing.HeightMM, 10, 1e-5);
  EXPECT_NEAR(standing.MaxAreaMM2, polygon, 1e-3);
  for (float a : standing.AreaProfile) ASSERT_NEAR(a, polygon, 1e-3);

  for (Vec d : {Vec{1, 0, 0}, Vec{0, 0.6f, 0.8f}, Vec{0, 0, 1}}) {
    Metrics m = Evaluate(cyl, restingOptions(), d).M;
    double integral = 0;
    for (float a : m.AreaProfile) integral += a * m.HeightMM / 128;
    EXPECT_NEAR(integral, cyl.Volume(), 0.02 * cyl.Volume()) << d.X << " " << d.Y << " " << d.Z;
  }
}

TEST(OrientMetrics, OnlyUpwardFacesBetweenTwoAndTwentyFiveDegreesShowSteps) {
  struct Case {
    double tiltDeg;
    bool stairs;
  } cases[] = {{0, false}, {1, false}, {20, true}, {30, false}, {160, false}};
  for (const auto& c : cases) {
    mesh::Mesh face = testmesh::TiltedFace(c.tiltDeg, 4);
    Metrics m = Evaluate(face, restingOptions(), kDown).M;
    EXPECT_NEAR(m.StairMM2, c.stairs ? 8 : 0, 1e-5) << c.tiltDeg;
  }
}

TEST(OrientMetrics, MinimaNearTheLowestPointCountOnlyWhenLifted) {
  // Two octahedra pointing down, one 3 mm higher than the other.
  mesh::Mesh m = testmesh::Octahedron({0, 0, 2}, 2);
  m.Append(testmesh::Octahedron({10, 0, 5}, 2));
  m.V.push_back({5, 0, 3});  // on no triangle: not a point that needs a tip
  struct Case {
    double liftMM;
    int minima;
  } cases[] = {{0, 1}, {5, 2}};
  for (const auto& c : cases) {
    Options o;
    o.LiftMM = c.liftMM;
    EXPECT_EQ(Evaluate(m, o, kDown).M.Minima, c.minima) << c.liftMM;
  }
  // Upside down the top corners are the minima, and the taller octahedron's
  // is now the lowest point of all.
  EXPECT_EQ(Evaluate(m, restingOptions(), Vec{0, 0, 1}).M.Minima, 1);
}

// The 240 mm bar tilted 27° across the plate, an edge down: its underside
// faces down at about 51°, no overhang, yet lifted the whole bar hangs on
// tips. One "Middle" tip carries 31.4 mm² of it seen from below.
TEST(OrientMetrics, ASlopingUndersideIsCountedInTipsThatCarryItsPeel) {
  const mesh::Mesh bar = mesh::TiltedBar(10, 240, 27);
  double under = 0;  // the underside seen from below: faces down, not overhangs
  for (size_t i = 0; i < bar.T.size(); ++i) {
    auto [a, b, c] = bar.Tri(i);
    const Vec n = mesh::TriNormal(a, b, c);
    if (n.Z < 0 && n.Z >= -std::cos(45 * std::numbers::pi / 180)) {
      under += 0.5 * mesh::TriCross(a, b, c).Len() * -n.Z;
    }
  }
  EXPECT_NEAR(under,
              2 * 2400 * std::cos(27 * std::numbers::pi / 180) / std::sqrt(2) +
                  100 * std::sin(27 * std::numbers::pi / 180),
              1);
  const Metrics lifted = Evaluate(bar, Options{}, kDown).M;
  EXPECT_EQ(lifted.OverhangMM2, 0);
  EXPECT_EQ(lifted.Minima, 1);
  EXPECT_EQ(lifted.PeelTips, static_cast<int>(std::ceil(under / 31.4159)));
  EXPECT_EQ(lifted.PeelTips, 98);
  // Resting on the plate, or standing upright, nothing hangs on tips.
  EXPECT_EQ(Evaluate(bar, restingOptions(), kDown).M.PeelTips, 0);
  EXPECT_EQ(Evaluate(Box(10, 10, 200), Options{}, kDown).M.PeelTips, 0);
}

TEST(OrientMetrics, PaintedFacesCountWhenTheyFaceDown) {
  struct Case {
    Vec n;
    float w;
    double protect, never, painted;
  } cases[] = {
      {{0, 0, -1}, 10, 20, 2, 2},
      {{0, 0, -1}, 1.5f, 3, 0, 2},
      {{0, 0, 1}, 10, 0, 0, 0},
      {{1, 0, 0}, 10, 0, 0, 0},  // vertical: outside the overhang angle
  };
  for (const auto& c : cases) {
    Options o;
    o.Protect = {{c.n, 2, c.w}};
    Metrics m = Evaluate(Box(1, 1, 1), o, kDown).M;
    EXPECT_DOUBLE_EQ(m.ProtectMM2, c.protect);
    EXPECT_DOUBLE_EQ(m.NeverMM2, c.never);
    EXPECT_DOUBLE_EQ(m.PaintedMM2, c.painted);
  }
}

TEST(OrientMetrics, FootprintFitsThePlateOrNot) {
  struct Case {
    float sx, sy;
    double plateW, plateH;
    bool fits;
  } cases[] = {
      {150, 50, 200, 100, true},
      {120, 120, 200, 100, false},
      {120, 120, 0, 0, true},  // no plate: everything fits
      {500, 500, 0, 0, true},
      // Longer than the plate is wide, but not than its diagonal (223.6 mm):
      // it fits turned about 25°.
      {240, 10, 200, 100, false},
      {210, 10, 200, 100, true},
      {212, 10, 200, 100, true},
      {230, 20, 200, 100, false},
  };
  for (const auto& c : cases) {
    Options o;
    o.PlateW = c.plateW;
    o.PlateH = c.plateH;
    o.MaxZ = 100;
    Metrics m = Evaluate(Box(c.sx, c.sy, 10), o, kDown).M;
    EXPECT_EQ(m.Fits, c.fits) << c.sx << "x" << c.sy;
    if (m.Fits && c.plateW > 0) {
      EXPECT_LE(m.FootW, c.plateW) << c.sx << "x" << c.sy;
      EXPECT_LE(m.FootH, c.plateH) << c.sx << "x" << c.sy;
    }
  }
  // The 240 mm bar on the printer's plate lies across it.
  const Metrics bar = Evaluate(Box(240, 10, 10), Options{}, kDown).M;
  EXPECT_TRUE(bar.Fits);
  EXPECT_NEAR(std::remainder(bar.Yaw, std::numbers::pi) * 180 / std::numbers::pi, 0, 30);
  EXPECT_GT(std::fabs(std::remainder(bar.Yaw, std::numbers::pi)), 20 * std::numbers::pi / 180);
  Options tall;
  tall.MaxZ = 12;
  EXPECT_FALSE(Evaluate(Box(10, 10, 10), tall, kDown).M.Fits);  // 10 mm + 5 mm lift
}

TEST(OrientMetrics, BarAlongYIsTurnedAQuarterSoItsLongSideRunsAlongTheWidth) {
  Metrics m = Evaluate(Box(10, 100, 5), Options{}, kDown).M;
  EXPECT_NEAR(m.Yaw, std::numbers::pi / 2, 1e-9);
  EXPECT_NEAR(m.FootW, 100, 1e-3);
  EXPECT_NEAR(m.FootH, 10, 1e-3);
  EXPECT_TRUE(m.Fits);

  // The placed footprint really has those extents.
  Candidate c = Evaluate(Box(10, 100, 5), Options{}, kDown);
  mesh::Box b = Box(10, 100, 5).Transformed(c.Rot(), 0, 0, 0).Bounds();
  EXPECT_NEAR(b.Hi.X - b.Lo.X, 100, 1e-3);
  EXPECT_NEAR(b.Hi.Y - b.Lo.Y, 10, 1e-3);
}

TEST(OrientMetrics, BatchOfEightGivesEachDirectionItsOwnFigures) {
  const mesh::Mesh m = testmesh::Lumpy();
  const detail::Prepared p = detail::prepare(m, Options{});
  const auto dirs = Directions(8);
  detail::ScoreBuffer batchBuf, oneBuf;
  Metrics batch[8];
  detail::scoreBatch(p, dirs, batch, batchBuf);
  for (int i = 0; i < 8; ++i) {
    detail::protect(p, dirs[i], batch[i]);
    Metrics one = detail::score(p, oneBuf, dirs[i]);
    EXPECT_EQ(batch[i].HeightMM, one.HeightMM);
    EXPECT_EQ(batch[i].ShadowMM3, one.ShadowMM3);
    EXPECT_EQ(batch[i].MaxAreaMM2, one.MaxAreaMM2);
    EXPECT_EQ(batch[i].Minima, one.Minima);
    EXPECT_EQ(batch[i].StairMM2, one.StairMM2);
    EXPECT_EQ(batch[i].AreaProfile, one.AreaProfile);
  }
}

// A face's normal is its cross product divided by the length, which for
// these faces differs in the last bit from multiplying by the reciprocal.
TEST(OrientMetrics, FaceNormalsAreTheCrossProductDividedByItsLength) {
  mesh::Mesh m;
  m.V = mesh::List<Vec>(
      {{0, 0, 0}, {1, 0, 0}, {0, 4, 5}, {3, 0, 0}, {0, 3, 3}, {2, 0, 0}, {0, 5, 4}});
  m.T = mesh::List<mesh::Triangle>({{0, 1, 2}, {0, 3, 4}, {0, 5, 6}});
  const detail::Prepared p = detail::prepare(m, Options{});
  for (size_t t = 0; t < m.T.size(); ++t) {
    auto [a, b, c] = p.m->Tri(t);  // the scored solid, centred on the origin
    const Vec cr = (b - a).Cross(c - a);
    const float len = cr.Len();
    EXPECT_TRUE(p.n[t] == (Vec{cr.X / len, cr.Y / len, cr.Z / len})) << "triangle " << t;
    EXPECT_FLOAT_EQ(p.area[t], 0.5f * len);
  }
}

TEST(OrientMetrics, EmptyMeshScoresAsFlatWithoutNonFiniteFigures) {
  Metrics m = Evaluate(mesh::Mesh{}, Options{}, kDown).M;
  EXPECT_DOUBLE_EQ(m.HeightMM, 5);
  EXPECT_EQ(m.MaxAreaMM2, 0);
  EXPECT_EQ(m.FootW, 0);
  EXPECT_TRUE(std::isfinite(m.MaxAreaZ));
}

}  // namespace
}  // namespace orient
