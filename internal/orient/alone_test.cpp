#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "mesh/models.h"
#include "orient/metrics.h"
#include "orient/orient.h"
#include "orient/testmesh.h"

namespace orient {
namespace {

Options bare() {
  Options o;
  o.NoSupports = true;
  return o;
}

// The area of the faces whose outward normal is n (to within a quarter
// of a degree): the flat face the model should rest on.
double faceArea(const mesh::Mesh& m, Vec n) {
  double a = 0;
  for (size_t i = 0; i < m.T.size(); ++i) {
    auto [p, q, r] = m.Tri(i);
    if (mesh::TriNormal(p, q, r).Dot(n) > 0.99999f) a += 0.5 * mesh::TriCross(p, q, r).Len();
  }
  return a;
}

// Printed straight on the plate, each shape rests on its largest flat face
// (either of two equal ones), its first layer is that face, and no island
// starts in mid-air, whatever the preset.
TEST(OrientAlone, WithoutSupportsEachShapeRestsOnItsLargestFlatFace) {
  const float coneR = static_cast<float>(std::sqrt(624 / std::numbers::pi));
  mesh::Mesh cone, disc;
  cone.Frustum({0, 0, 0}, {0, 0, 30}, coneR, 0, 96);
  disc.Frustum({0, 0, 0}, {0, 0, 0.2f}, 20, 20, 96);
  struct Case {
    const char* name;
    mesh::Mesh m;
    Vec face, or_;  // the largest flat face's normal, or that of its equal
  } cases[] = {
      {"cone", cone, {0, 0, -1}, {0, 0, -1}},
      {"0.2 mm disc", disc, {0, 0, -1}, {0, 0, 1}},
      // A medal: a 2 mm plate with a raised rim and boss on its front.
      {"flat badge",
       testmesh::Revolved(
           {{0, 0}, {20, 0}, {20, 2.8f}, {18, 2.8f}, {18, 2}, {8, 2}, {8, 2.8f}, {0, 2.8f}}, 128),
       {0, 0, -1},
       {0, 0, -1}},
      {"box", testmesh::Box(30, 20, 10), {0, 0, -1}, {0, 0, 1}},
      {"scan with a flat base", testmesh::Scan(true), {0, 0, -1}, {0, 0, -1}},
  };
  for (const Case& c : cases) {
    ASSERT_GT(c.m.Volume(), 0) << c.name;
    const double area = faceArea(c.m, c.face);
    for (const WeightPreset& p : WeightPresets) {
      auto r = Search({}, c.m, bare(), kSearchDirections, nullptr, p.W);
      ASSERT_TRUE(r.ok());
      const Candidate& best = r->front();
      const std::string what = std::string(c.name) + ", " + std::string(p.Name);
      EXPECT_TRUE(best.Down.Dot(c.face) > 0.9999f || best.Down.Dot(c.or_) > 0.9999f)
          << what << ": down " << best.Down.X << " " << best.Down.Y << " " << best.Down.Z;
      EXPECT_NEAR(best.M.FirstMM2, area, area * 0.02) << what;  // with the walls 0.025 mm up
      EXPECT_EQ(best.M.Islands, 0) << what;
      EXPECT_TRUE(best.M.StandsAlone) << what;
      EXPECT_EQ(WhyNotAlone(best.M), "") << what;
      EXPECT_TRUE(best.M.Bare) << what;
      EXPECT_EQ(best.M.PeelTips, 0) << what;  // no supports, no tips
    }
  }
}

// A model with no flat face to stand on cannot print without supports, and
// says why: on a point its first layer holds nothing.
TEST(OrientAlone, AModelWithoutAFaceToStandOnCannotPrintAloneAndSaysWhy) {
  for (const mesh::Mesh& m : {mesh::Sphere({0, 0, 0}, 15, 64, 32), testmesh::Scan(false)}) {
    auto r = Search({}, m, bare(), kSearchDirections, nullptr, WeightPresets[0].W);
    ASSERT_TRUE(r.ok());
    const Metrics& best = r->front().M;
    EXPECT_FALSE(best.StandsAlone);
    EXPECT_FALSE(FirstLayerHolds(best));
    EXPECT_LT(best.FirstMM2, FirstLayerNeedMM2(best.MaxAreaMM2));
    EXPECT_EQ(WhyNotAlone(best).rfind("its first layer on the plate would be ", 0), 0u)
        << WhyNotAlone(best);
  }

  // A cone on its tip: a first layer of π·(0.025·r/h)², the cut 0.025 mm up.
  mesh::Mesh cone;
  const float r = static_cast<float>(std::sqrt(624 / std::numbers::pi));
  cone.Frustum({0, 0, 0}, {0, 0, 30}, r, 0, 96);
  const Metrics tip = Evaluate(cone, bare(), {0, 0, 1}).M;
  const double cut = 0.025 * r / 30;
  EXPECT_NEAR(tip.FirstMM2, std::numbers::pi * cut * cut, 2e-5);
  EXPECT_EQ(FirstLayerProblem(tip),
            "its first layer on the plate would be 0.00 mm² under a largest layer of 619 mm², and "
            "it needs 40 mm² to hold");

  // A point hanging under a ledge starts an island; standing on its base the
  // model holds, but nothing would hold that point.
  mesh::Mesh ledge = testmesh::Box(30, 20, 4);
  ledge.Append(testmesh::Box(10, 20, 10, 20, 0, 4));
  ledge.Append(testmesh::Box(30, 20, 2, 0, 0, 14));
  ledge.Append(testmesh::Octahedron({6, 10, 11}, 2.5f));
  const Metrics hanging = Evaluate(ledge, bare(), {0, 0, -1}).M;
  EXPECT_TRUE(FirstLayerHolds(hanging));
  EXPECT_EQ(hanging.Islands, 1);
  EXPECT_EQ(WhyNotAlone(hanging), "1 island would start in mid-air");
}

// The first layer must carry the lever of the largest layer's peel: a
// sixteenth of it, from (4 · 0.02 / 5)^(2/3).
TEST(OrientAlone, TheFirstLayerNeedsASixteenthOfTheLargestLayer) {
  EXPECT_NEAR(FirstLayerNeedMM2(1600), 1600 * std::pow(0.016, 2.0 / 3), 1e-9);
  EXPECT_NEAR(FirstLayerNeedMM2(1600), 101.6, 0.1);
  // A triangle's share below a height: quadratic to its middle corner.
  EXPECT_DOUBLE_EQ(detail::shareBelow(2, 0, 1, 0.5f), 0.125);
  EXPECT_DOUBLE_EQ(detail::shareBelow(0, 1, 2, 1.5f), 0.875);
  EXPECT_EQ(detail::shareBelow(0, 1, 2, 0), 0);
  EXPECT_EQ(detail::shareBelow(0, 1, 2, 2), 1);
  EXPECT_EQ(detail::shareBelow(1, 1, 1, 2), 1);  // a level face below the height
}

// Without supports a model that cannot stand alone ranks after every one
// that can, and between two that can the larger first layer wins.
TEST(OrientAlone, RankPutsWhatStandsFirstAndPrefersTheLargerFirstLayer) {
  auto cand = [](float tag, double first, bool stands) {
    Candidate c;
    c.Down = {tag, 0, 0};
    c.M.Fits = true;
    c.M.Bare = true;
    c.M.FirstMM2 = first;
    c.M.StandsAlone = stands;
    c.M.HeightMM = 10 * tag;
    return c;
  };
  // Of those that cannot stand, one on a mere point (a first layer below
  // 0.1 mm²) comes last: written off the plate, the layer checks would not
  // even count its first speck as an island.
  std::vector<Candidate> cs = {cand(1, 0.05, false), cand(2, 600, false), cand(3, 100, true),
                               cand(4, 400, true)};
  Rank(cs, WeightPresets[0].W);
  EXPECT_EQ(cs[0].Down.X, 4);
  EXPECT_EQ(cs[1].Down.X, 3);
  EXPECT_EQ(cs[2].Down.X, 2);
  EXPECT_EQ(cs[3].Down.X, 1);
}

}  // namespace
}  // namespace orient
