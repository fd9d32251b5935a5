/*
 * Checks the orientation search from the spread of directions to the final ranking, and the
 * ranking helpers on their own. The search tests run whole searches on small built meshes and
 * compare the lists rank by rank, mostly with exact equality, because the same model must give the
 * same bits whatever the number of workers or the model's position. The ranking tests skip the
 * geometry: they fill in a few metrics by hand and carry a tag in Down.X, which shows where a
 * candidate went after sorting.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>

#include "orient/orient.h"
#include "orient/testmesh.h"

namespace orient {
namespace {

constexpr double kDeg = std::numbers::pi / 180;

// Compares with exact equality on purpose: it serves cases where both sides must come from the
// same arithmetic, so even a last-bit difference counts as a failure.
void expectSameMetrics(const Metrics& a, const Metrics& b) {
  EXPECT_EQ(a.HeightMM, b.HeightMM);
  EXPECT_EQ(a.OverhangMM2, b.OverhangMM2);
  EXPECT_EQ(a.ShadowMM3, b.ShadowMM3);
  EXPECT_EQ(a.SupportML, b.SupportML);
  EXPECT_EQ(a.MaxAreaMM2, b.MaxAreaMM2);
  EXPECT_EQ(a.MaxAreaZ, b.MaxAreaZ);
  EXPECT_EQ(a.Minima, b.Minima);
  EXPECT_EQ(a.StairMM2, b.StairMM2);
  EXPECT_EQ(a.ProtectMM2, b.ProtectMM2);
  EXPECT_EQ(a.NeverMM2, b.NeverMM2);
  EXPECT_EQ(a.PaintedMM2, b.PaintedMM2);
  EXPECT_EQ(a.FootW, b.FootW);
  EXPECT_EQ(a.FootH, b.FootH);
  EXPECT_EQ(a.Yaw, b.Yaw);
  EXPECT_EQ(a.Fits, b.Fits);
  EXPECT_EQ(a.AreaProfile, b.AreaProfile);
}

// The painted underside of the lumpy test solid, so painted areas take part.
Options paintedOptions() {
  Options o;
  o.Protect = {{{0, 0, -1}, 40, 1}, {{0.6f, 0, -0.8f}, 5, 10}};
  return o;
}

// An unknown name fails the test but still returns default weights, so the test goes on without
// following a null pointer.
Weights preset(std::string_view name) {
  const WeightPreset* p = FindPreset(name);
  EXPECT_NE(p, nullptr) << name;
  return p ? p->W : Weights{};
}

// A candidate whose only differences are the given figures.
Candidate cand(float tag, double heightMM, bool fits = true) {
  Candidate c;
  // The tag takes the place of a direction and need not have unit length; the tests read it back
  // to see the order.
  c.Down = {tag, 0, 0};
  c.M.HeightMM = heightMM;
  c.M.Fits = fits;
  return c;
}

// For n = 1 the spiral has z = 1 - 0.5 * 2 = 0, radius 1 and angle 0, hence exactly +X. For n = 2
// z is 0.5 and -0.5, with radius sqrt(0.75).
TEST(OrientSearch, DirectionsFollowTheGoldenSpiral) {
  auto one = Directions(1);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], (Vec{1, 0, 0}));
  auto two = Directions(2);
  ASSERT_EQ(two.size(), 2u);
  EXPECT_FLOAT_EQ(two[0].X, std::sqrt(0.75f));
  EXPECT_FLOAT_EQ(two[0].Z, 0.5f);
  EXPECT_FLOAT_EQ(two[1].Z, -0.5f);
  for (Vec d : Directions(300)) ASSERT_NEAR(d.Len(), 1, 1e-6);
  EXPECT_TRUE(Directions(0).empty());
}

// With n = 0 the first pass scores the 6 axes. They lie at least 90 degrees apart, so five
// distinct centres are found, and 5 caps of 60 directions bring the count to 306.
TEST(OrientSearch, AxesAloneAreRefinedIntoThreeHundredSixCandidates) {
  Progress progress;
  auto r = Search({}, testmesh::Lumpy(), Options{}, 0, &progress, WeightPresets[0].W);
  ASSERT_TRUE(r.ok());
  EXPECT_EQ(r->size(), 306u);
  EXPECT_EQ(progress.Total.load(), 306);
  EXPECT_EQ(progress.Done.load(), 306);
  for (size_t i = 1; i < r->size(); ++i) ASSERT_LE((*r)[i - 1].Score, (*r)[i].Score);
}

TEST(OrientSearch, CancelledSearchReturnsTheCancellationAndNoCandidates) {
  std::stop_source stop;
  // The stop is requested before the search begins, so the outcome does not depend on timing.
  stop.request_stop();
  auto r = Search(stop.get_token(), testmesh::Lumpy(), Options{}, 100, nullptr, WeightPresets[0].W);
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().IsCancelled());
}

TEST(OrientSearch, SameRankingOnEveryRunAndWithAnyNumberOfWorkers) {
  const mesh::Mesh m = testmesh::Lumpy();
  const Options o = paintedOptions();
  const Weights w = preset("Balanced");
  auto ref = Search({}, m, o, 200, nullptr, w, 1);
  ASSERT_TRUE(ref.ok());
  // The 0 stands twice so that two runs with the same setting are compared as well.
  for (int workers : {3, 8, 0, 0}) {
    auto r = Search({}, m, o, 200, nullptr, w, workers);
    ASSERT_TRUE(r.ok());
    ASSERT_EQ(r->size(), ref->size());
    for (size_t i = 0; i < r->size(); ++i) {
      ASSERT_EQ((*r)[i].Down, (*ref)[i].Down) << workers << " workers, rank " << i;
      ASSERT_EQ((*r)[i].Score, (*ref)[i].Score);
      // Compares the bytes, which is stricter than == on floats: 0 and -0 count as different.
      ASSERT_EQ(std::memcmp(&(*r)[i].M.AreaProfile, &(*ref)[i].M.AreaProfile,
                            sizeof(Metrics::AreaProfile)),
                0);
    }
  }
}

// The search scores in batches while Evaluate scores one direction, so this ties the two paths
// together. The list has 40 + 6 + 300 = 346 candidates, and every seventh is checked.
TEST(OrientSearch, EvaluateGivesTheSearchsFiguresForTheSameDirection) {
  const mesh::Mesh m = testmesh::Lumpy();
  const Options o = paintedOptions();
  auto r = Search({}, m, o, 40, nullptr, preset("Balanced"), 4);
  ASSERT_TRUE(r.ok());
  for (size_t i = 0; i < r->size(); i += 7) {
    const Candidate& c = (*r)[i];
    Candidate e = Evaluate(m, o, c.Down);
    EXPECT_EQ(e.Down, c.Down);
    // Evaluate ranks nothing, so the score stays at its initial 0.
    EXPECT_EQ(e.Score, 0);
    expectSameMetrics(e.M, c.M);
  }
}

TEST(OrientSearch, EvaluateRotGivesBackTheCandidatesDirectionAndYaw) {
  const mesh::Mesh m = testmesh::Lumpy();
  const Options o = paintedOptions();
  auto r = Search({}, m, o, 60, nullptr, preset("Balanced"), 4);
  ASSERT_TRUE(r.ok());
  for (size_t i = 0; i < r->size(); i += 11) {
    const Candidate& c = (*r)[i];
    Candidate e = EvaluateRot(m, o, c.Rot());
    EXPECT_NEAR(e.Down.Sub(c.Down).Len(), 0, 1e-5) << i;
    // The remainder brings the difference into -pi to pi, so yaws of 3.14 and -3.14 count as
    // nearly equal and not as a full turn apart.
    EXPECT_NEAR(std::remainder(e.M.Yaw - c.M.Yaw, 2 * std::numbers::pi), 0, 1e-4) << i;
    EXPECT_NEAR(e.M.HeightMM, c.M.HeightMM, 1e-3);
    EXPECT_NEAR(e.M.FootW, c.M.FootW, 1e-3);
    EXPECT_NEAR(e.M.FootH, c.M.FootH, 1e-3);
    EXPECT_EQ(e.M.Fits, c.M.Fits);
  }

  // A rotation keeps its own yaw where Evaluate picks the smallest footprint.
  const Vec d = Vec{0.3f, -0.5f, 0.8f}.Normalize();
  Candidate e = EvaluateRot(m, o, mesh::AxisAngle({0, 0, 1}, 30 * kDeg).Mul(mesh::DownTo(d)));
  EXPECT_NEAR(e.Down.Sub(d).Len(), 0, 1e-6);
  EXPECT_NEAR(e.M.Yaw, 30 * kDeg, 1e-5);
  Candidate best = Evaluate(m, o, d);
  // The yaw chosen by Evaluate may not give a larger footprint than the fixed 30 degrees; the
  // small slack covers float rounding.
  EXPECT_LE(best.M.FootW * best.M.FootH, e.M.FootW * e.M.FootH + 1e-3);
}

// A model far from the origin ranks exactly as the same model at the
// origin: the models' coordinates lie on a 1/16 mm grid, which a float holds
// exactly out to a million millimetres, so every copy is the same model.
TEST(OrientSearch, RankingDoesNotDependOnWhereTheModelLies) {
  // Rounds each coordinate to the nearest sixteenth: 3.3 becomes 53 / 16 = 3.3125. Lumpy needs it
  // because its round parts have corners off the grid.
  auto onGrid = [](mesh::Mesh m) {
    for (Vec& v : m.V.mut())
      v = {std::round(v.X * 16) / 16, std::round(v.Y * 16) / 16, std::round(v.Z * 16) / 16};
    return m;
  };
  const mesh::Mesh models[] = {testmesh::Box(30, 20, 10), onGrid(testmesh::Lumpy())};
  // These offsets are whole millimetres, so the moved corners stay on the grid. Floats between
  // 524288 and 1048576 are exactly 1/16 apart, which leaves room for the model beside the largest
  // offset; a larger one could round corners and change the shape.
  const Vec offsets[] = {{1e6f, 0, 0}, {0, -5e5f, 0}, {0, 0, 2.5e5f}, {-3e5f, 2e5f, 1e5f}};
  const Weights w = preset("Balanced");
  for (const mesh::Mesh& m : models) {
    auto here = Search({}, m, Options{}, 300, nullptr, w);
    ASSERT_TRUE(here.ok());
    for (Vec d : offsets) {
      mesh::Mesh far = m;
      for (Vec& v : far.V.mut()) v = v.Add(d);
      auto there = Search({}, far, Options{}, 300, nullptr, w);
      ASSERT_TRUE(there.ok());
      ASSERT_EQ(there->size(), here->size());
      for (size_t i = 0; i < here->size(); ++i) {
        ASSERT_EQ((*there)[i].Down, (*here)[i].Down)
            << "offset " << d.X << " " << d.Y << " " << d.Z << ", rank " << i;
        ASSERT_EQ((*there)[i].Score, (*here)[i].Score);
        expectSameMetrics((*there)[i].M, (*here)[i].M);
      }
    }
  }
}

TEST(OrientSearch, PresetsPickTheObviousOrientationOfAThinPlate) {
  const mesh::Mesh plate = testmesh::Box(100, 60, 2);
  struct Case {
    const char* preset;
    bool flat;
  } cases[] = {{"Fastest", true}, {"fewest SUPPORTS", false}};
  for (const auto& c : cases) {
    auto r = Search({}, plate, Options{}, kSearchDirections, nullptr, preset(c.preset));
    ASSERT_TRUE(r.ok());
    const Candidate& best = r->front();
    if (c.flat) {
      // Flat to within a few degrees (a slight tilt shrinks the peel area;
      // the tips its slightly sloping rim needs weigh little against it).
      EXPECT_GT(std::fabs(best.Down.Z), 0.996f) << c.preset;
      // The Z bound above allows a tilt of about 5 degrees. Over the plate's 117 mm diagonal that
      // lifts a corner by some 10 mm, so 16 leaves a margin.
      EXPECT_LT(best.M.HeightMM, 16);
    } else {
      // Standing on an edge: the large faces are upright.
      EXPECT_LT(std::fabs(best.Down.Z), 0.05f) << c.preset;
      // Standing squarely on the long edge gives exactly 60 mm, so a taller pose is asked for,
      // such as one leaning within the plane of the plate or on the short edge.
      EXPECT_GT(best.M.HeightMM, 60);
    }
    EXPECT_TRUE(best.M.Fits);
  }
}

// The heights run from 10 to 30, so 20 scores (20 - 10) / (30 - 10) = 0.5. The other metrics are
// equal in all three and add nothing.
TEST(OrientRank, ScoresNormaliseEachCriterionOverTheCandidates) {
  std::vector<Candidate> cs = {cand(1, 30), cand(2, 10), cand(3, 20)};
  Rank(cs, preset("Fastest"));
  EXPECT_EQ(cs[0].Down.X, 2);
  EXPECT_EQ(cs[1].Down.X, 3);
  EXPECT_EQ(cs[2].Down.X, 1);
  EXPECT_EQ(cs[0].Score, 0);
  EXPECT_DOUBLE_EQ(cs[1].Score, 0.5);
  EXPECT_DOUBLE_EQ(cs[2].Score, 1);
}

TEST(OrientRank, PenaltiesAndTiesOrderAsPromised) {
  struct Case {
    const char* what;
    std::vector<Candidate> in;
    Weights w;
    std::vector<float> order;  // tags in the expected order
  } cases[] = {
      {"ties keep entry order",
       {cand(1, 10), cand(2, 10), cand(3, 10)},
       preset("Balanced"),
       {1, 2, 3}},
      {"a misfit sorts after every fitting one",
       {cand(1, 5, false), cand(2, 50), cand(3, 40)},
       preset("Fastest"),
       {3, 2, 1}},
      {"never-support area is penalised", {cand(1, 10), cand(2, 20)}, preset("Balanced"), {2, 1}},
      {"but only with a protect weight",
       {cand(1, 10), cand(2, 20)},
       Weights{1, 1, 1, 1, 1, 0},
       {1, 2}},
      {"tips that carry the peel count as support points",
       {cand(1, 10), cand(2, 12)},
       preset("Fewest supports"),
       {2, 1}},
  };
  // These indexes refer to rows of the table above and must follow if a row is added or moved.
  cases[2].in[0].M.NeverMM2 = 1.5;
  cases[3].in[0].M.NeverMM2 = 1.5;
  cases[4].in[0].M.PeelTips = 40;
  cases[4].in[1].M.Minima = 2;
  for (auto& c : cases) {
    Rank(c.in, c.w);
    ASSERT_EQ(c.in.size(), c.order.size());
    for (size_t i = 0; i < c.order.size(); ++i) EXPECT_EQ(c.in[i].Down.X, c.order[i]) << c.what;
  }
  std::vector<Candidate> never = {cand(1, 10)};
  never[0].M.NeverMM2 = 1.5;
  never[0].M.Fits = false;
  Rank(never, preset("Balanced"));
  // A lone candidate has no spread to normalise, so the score comes from the penalties alone.
  EXPECT_EQ(never[0].Score, 103);
}

// A NaN compares false with everything, so a plain less-than would not give the sort a consistent
// order. The fixed seed makes the same mixed list on each run.
TEST(OrientRank, NotANumberScoresSortFirstAndNothingIsLost) {
  std::mt19937 rng(7);
  std::vector<Candidate> cs;
  for (int i = 0; i < 200; ++i) {
    double h = rng() % 4 == 0 ? std::nan("") : static_cast<double>(rng() % 50);
    cs.push_back(cand(static_cast<float>(i), h, rng() % 5 != 0));
  }
  Rank(cs, preset("Fastest"));
  std::vector<bool> seen(200);
  bool numbers = false;
  for (size_t i = 0; i < cs.size(); ++i) {
    // The tag is the original index. With 200 entries and 200 marks, a lost or doubled candidate
    // would leave a mark unset.
    seen[static_cast<int>(cs[i].Down.X)] = true;
    if (!std::isnan(cs[i].Score)) numbers = true;
    // Once the first real number has appeared, no NaN may follow.
    if (numbers) {
      ASSERT_FALSE(std::isnan(cs[i].Score)) << i;
    }
    if (i > 0 && !std::isnan(cs[i - 1].Score)) {
      ASSERT_LE(cs[i - 1].Score, cs[i].Score);
    }
  }
  EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 200);
  EXPECT_TRUE(std::isnan(cs[0].Score));

  // The front skips what is not a number and still runs lowest to tallest.
  for (auto& c : cs) c.M.SupportML = 100 - c.M.HeightMM;
  auto front = Pareto(cs);
  for (size_t i = 1; i < front.size(); ++i) {
    ASSERT_LT(cs[front[i - 1]].M.HeightMM, cs[front[i]].M.HeightMM);
  }
}

// Directions are compared with those kept, not with those dropped: 19 degrees is too close to 0
// and goes, 21 stays although it is only 2 from 19, and 42 is 21 away from the last one kept.
TEST(OrientRank, DistinctKeepsDirectionsAtLeastTheAngleApart) {
  auto tilted = [](double deg) {
    return Vec{static_cast<float>(std::sin(deg * kDeg)), 0,
               static_cast<float>(-std::cos(deg * kDeg))};
  };
  std::vector<Candidate> cs(4);
  cs[0].Down = tilted(0);
  cs[1].Down = tilted(19);
  cs[2].Down = tilted(21);
  cs[3].Down = tilted(42);
  auto d = Distinct(cs, 5, 20);
  ASSERT_EQ(d.size(), 3u);
  EXPECT_EQ(d[0].Down, cs[0].Down);
  EXPECT_EQ(d[1].Down, cs[2].Down);
  EXPECT_EQ(d[2].Down, cs[3].Down);
  EXPECT_EQ(Distinct(cs, 2, 20).size(), 2u);
  EXPECT_TRUE(Distinct(cs, 0, 20).empty());
}

// The first entry loses to 12 mm with 3 ml on both figures. The last would beat that one too but
// does not fit, so indexes 2 and 1 remain, in order of height.
TEST(OrientRank, ParetoTakesTheFittingFrontOfHeightAgainstSupport) {
  struct HS {
    double h, s;
    bool fits;
  };
  std::vector<HS> in = {{15, 4, true}, {12, 3, true}, {10, 5, true}, {11, 1, false}};
  std::vector<Candidate> cs;
  for (const auto& x : in) {
    Candidate c;
    c.M.HeightMM = x.h;
    c.M.SupportML = x.s;
    c.M.Fits = x.fits;
    cs.push_back(c);
  }
  EXPECT_EQ(Pareto(cs), (std::vector<int>{2, 1}));
}

TEST(OrientPresets, NamesWeightsAndDefaults) {
  ASSERT_EQ(WeightPresets.size(), 6u);
  EXPECT_EQ(WeightPresets[0].Name, "Balanced");
  // Compares addresses: the lookup must hand out the table's own entry.
  EXPECT_EQ(FindPreset("fewest SUPPORTS"), &WeightPresets[1]);
  EXPECT_EQ(FindPreset("PROTECT painted")->W.Protect, 4.0);
  EXPECT_EQ(FindPreset(""), nullptr);
  // The start of a name is not enough for a match.
  EXPECT_EQ(FindPreset("Fast"), nullptr);
  Options d = DefaultOptions();
  EXPECT_EQ(d.OverhangDeg, 45);
  EXPECT_EQ(d.LiftMM, 5);
  EXPECT_EQ(d.SupportFill, 0.05);
  EXPECT_NEAR(d.PlateW, 223.642, 1e-3);
  EXPECT_NEAR(d.PlateH, 126.480, 1e-3);
  EXPECT_EQ(d.MaxZ, 230);
  EXPECT_TRUE(d.Protect.empty());
}

}  // namespace
}  // namespace orient
