#include "hollow/hollow.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "format/pw0/pw0.h"
#include "mesh/models.h"
#include "slicer/slicer.h"

namespace hollow {
namespace {

// Appends the box [x0, x1] x [y0, y1] x [z0, z1].
void addBox(mesh::Mesh& m, float x0, float y0, float z0, float x1, float y1, float z1) {
  m.Prism({{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}}, z0, z1);
}

mesh::Mesh box(float x0, float y0, float z0, float x1, float y1, float z1) {
  mesh::Mesh m;
  addBox(m, x0, y0, z0, x1, y1, z1);
  return m;
}

// The 20 mm cube standing on the plate at x, y 5..25.
mesh::Mesh cube20() { return box(5, 5, 0, 25, 25, 20); }

std::shared_ptr<const Result> build(const mesh::Mesh& m, const Options& opt) {
  auto r = Build({}, m, opt);
  EXPECT_TRUE(r.ok()) << (r.ok() ? "" : r.error().Message());
  return r.ok() ? *r : nullptr;
}

Options solidWall2() {
  Options o;
  o.WallMM = 2;
  o.NoAuto = true;
  return o;
}

// Lit pixels of every layer of the 30 x 30 mm plate at 0.1 mm pixels and
// 0.1 mm layers, optionally clipped.
std::vector<slicer::Layer> slice(const mesh::Mesh& m, const slicer::Clip& clip) {
  slicer::Options so;
  so.Raster = {300, 300, 0.1, 0.1, false};
  so.LayerHeight = 0.1;
  so.Clip = clip;
  auto layers = slicer::Slice({}, std::span<const mesh::Mesh>(&m, 1), nullptr, so);
  EXPECT_TRUE(layers.ok());
  return layers.ok() ? *layers : std::vector<slicer::Layer>{};
}

TEST(Build, HollowCubeHasTheWallVolumeAndSavedResin) {
  auto r = build(cube20(), solidWall2());
  ASSERT_TRUE(r);
  EXPECT_FLOAT_EQ(r->Voxel, 0.5f);
  ASSERT_EQ(r->Cavities.size(), 1u);
  const Cavity& c = r->Cavities[0];
  EXPECT_NEAR(c.VolumeML, 4.096, 1e-12);
  EXPECT_NEAR(r->SavedML, 4.096, 1e-12);
  EXPECT_EQ(r->Pillars, 0);
  EXPECT_EQ(r->Filled, 0);
  for (auto [got, want] : {std::pair{c.Min.X, 7.f},
                           {c.Min.Y, 7.f},
                           {c.Min.Z, 2.f},
                           {c.Max.X, 23.f},
                           {c.Max.Y, 23.f},
                           {c.Max.Z, 18.f}})
    EXPECT_FLOAT_EQ(got, want);
  EXPECT_NEAR(c.Low.Z, 2.25f, 1e-6);
  EXPECT_NEAR(c.High.Z, 17.75f, 1e-6);
}

TEST(Build, ClipRemovesExactlyTheCavityFromTheSlices) {
  const mesh::Mesh m = cube20();
  auto r = build(m, solidWall2());
  ASSERT_TRUE(r);
  auto solid = slice(m, {});
  auto hollow = slice(m, r->Clip({300, 300, 0.1, 0.1, false}));
  ASSERT_EQ(solid.size(), 200u);
  ASSERT_EQ(hollow.size(), 200u);
  int64_t removed = 0;
  for (size_t i = 0; i < solid.size(); ++i) {
    const bool inCavity = i >= 20 && i < 180;  // centres 2.05 .. 17.95 mm
    EXPECT_EQ(solid[i].Lit - hollow[i].Lit, inCavity ? 160 * 160 : 0) << "layer " << i;
    removed += solid[i].Lit - hollow[i].Lit;
  }
  // 4096 mm³ of 0.001 mm³ pixels.
  EXPECT_EQ(removed, 4096000);
}

// Whether the unlit pixels connected to the plate's corner include the
// centre of the 30 x 30 mm plate.
bool outsideReachesCentre(const slicer::Layer& layer) {
  std::vector<uint8_t> img(300 * 300);
  if (!pw0::Decode(layer.Image, img).ok()) return false;
  std::vector<int> stack{0};
  std::vector<uint8_t> seen(img.size());
  seen[0] = 1;
  while (!stack.empty()) {
    int p = stack.back();
    stack.pop_back();
    int x = p % 300, y = p / 300;
    for (auto [dx, dy] : {std::pair{-1, 0}, {1, 0}, {0, -1}, {0, 1}}) {
      int qx = x + dx, qy = y + dy, q = qx + 300 * qy;
      if (qx < 0 || qy < 0 || qx >= 300 || qy >= 300 || seen[q] || img[q]) continue;
      seen[q] = 1;
      stack.push_back(q);
    }
  }
  return seen[150 + 300 * 150];
}

TEST(Build, DrainHoleLeadsFromTheCavityThroughTheWallToTheOutside) {
  const mesh::Mesh m = cube20();
  Options o = solidWall2();
  o.NoAuto = false;
  o.HoleMM = 3;
  auto r = build(m, o);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Holes.size(), 2u);
  const Hole& drain = r->Holes[0];
  EXPECT_TRUE(drain.Drain);
  EXPECT_FALSE(r->Holes[1].Drain);
  EXPECT_EQ(drain.Cav, 0);
  EXPECT_FLOAT_EQ(drain.R, 1.5f);
  EXPECT_TRUE(r->Sealed().empty());
  // It opens above the plate margin, its outer end 1 mm past the opening.
  EXPECT_GE(drain.Bore, 2.0f);
  const mesh::Vec out = drain.B - (drain.B - drain.A).Normalize();
  EXPECT_GE(out.Z, 1.8f);

  // In the layer through the inner end, the unlit area reached from the
  // plate's corner includes the cavity's centre; without holes it does not.
  const size_t k = size_t(drain.A.Z / 0.1f);
  auto drilled = slice(m, r->Clip({300, 300, 0.1, 0.1, false}));
  auto sealed = slice(m, build(m, solidWall2())->Clip({300, 300, 0.1, 0.1, false}));
  ASSERT_LT(k, drilled.size());
  EXPECT_TRUE(outsideReachesCentre(drilled[k]));
  EXPECT_FALSE(outsideReachesCentre(sealed[k]));
  EXPECT_LT(drilled[k].Lit, sealed[k].Lit);
}

// A drain that opens above the cavity's floor, or rises on its way out,
// leaves the resin below its opening in a pocket sealed towards the plate.
// Drains start on the floor's own layer and bore level or downwards; only
// where that cannot open high enough over the plate they start higher up.
TEST(Build, AutomaticDrainsAreLevelWithTheCavityFloor) {
  mesh::Mesh cylinder;
  cylinder.Frustum({20, 20, 0}, {20, 20, 30}, 10, 10, 96);
  struct Case {
    const char* name;
    mesh::Mesh model;
    float wall, ground;
    bool level;  // a level drain exists
  } cases[] = {
      {"cube on the plate", cube20(), 2, 0, true},
      {"cylinder on the plate", cylinder, 2, 0, true},
      {"lifted sphere", mesh::Sphere({20, 20, 16}, 10, 64, 32), 1.5f, 1, true},
      {"thin-walled cube on the plate", cube20(), 1, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Options o;
    o.WallMM = c.wall;
    o.GroundMM = c.ground;
    auto r = build(c.model, o);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Cavities.size(), 1u);
    ASSERT_FALSE(r->Holes.empty());
    const Hole& drain = r->Holes[0];
    ASSERT_TRUE(drain.Drain);
    const Cavity& cav = r->Cavities[0];
    const mesh::Vec opening = drain.B - (drain.B - drain.A).Normalize();  // B is 1 mm out
    EXPECT_GE(opening.Z, c.ground + drain.R + 0.3f);
    if (c.level) {
      EXPECT_LE(drain.A.Z - drain.R, cav.Min.Z);
      EXPECT_LT(drain.A.Z, cav.Min.Z + r->Voxel);
      EXPECT_LE(drain.B.Z, drain.A.Z);
    } else {
      EXPECT_GT(drain.A.Z, cav.Min.Z + r->Voxel);
    }
  }
}

TEST(Build, SkippedDrainLeavesTheVent) {
  Options o = solidWall2();
  o.NoAuto = false;
  o.Skip = {{0, true}};
  auto r = build(cube20(), o);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Holes.size(), 1u);
  EXPECT_FALSE(r->Holes[0].Drain);
  EXPECT_GE(r->Holes[0].B.Z, r->Cavities[0].High.Z);
}

TEST(Build, DrillWithoutDiameterCutsNothingAndLeavesTheCavitySealed) {
  const mesh::Mesh m = cube20();
  struct Case {
    float D, HoleMM;
    float R;
    bool sealed;
  } cases[] = {{2, 0, 1, false}, {0, 0, 0, true}, {0, -3, 0, true}, {0, 4, 2, false}};
  for (const auto& c : cases) {
    Options o = solidWall2();
    o.HoleMM = c.HoleMM;
    o.Drills = {{{15, 25, 10}, {0, 1, 0}, c.D}};  // on the +y face, centred
    auto r = build(m, o);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->Holes.size(), 1u);
    const Hole& h = r->Holes[0];
    EXPECT_EQ(h.Drill, 1);
    EXPECT_FALSE(h.Blind);
    EXPECT_EQ(h.Cav, 0);
    EXPECT_FLOAT_EQ(h.R, c.R) << c.D << " " << c.HoleMM;
    EXPECT_EQ(r->Sealed().size(), c.sealed ? 1u : 0u) << c.D << " " << c.HoleMM;
    if (c.R == 0) {
      auto a = slice(m, r->Clip({300, 300, 0.1, 0.1, false}));
      auto b = slice(m, build(m, solidWall2())->Clip({300, 300, 0.1, 0.1, false}));
      for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i].Lit, b[i].Lit) << i;
    }
  }
}

TEST(Build, ManualDrillMissingEveryCavityIsBlind) {
  Options o = solidWall2();
  o.Drills = {{{0, 0, 0}, {0, 0, 1}, 2}};
  auto r = build(mesh::Mesh{}, o);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->nx, 5);
  EXPECT_EQ(r->nz, 5);
  EXPECT_TRUE(r->Cavities.empty());
  ASSERT_EQ(r->Holes.size(), 1u);
  EXPECT_TRUE(r->Holes[0].Blind);
  EXPECT_EQ(r->Holes[0].Cav, -1);
  EXPECT_NEAR(r->Holes[0].A.Z, -(r->Voxel + 2), 1e-6);
  EXPECT_TRUE(r->Clip({300, 300, 0.1, 0.1, false}));  // cuts the hole
}

TEST(Build, CavityOfExactlyMinCavityIsKeptAndOneVoxelLessFilled) {
  const mesh::Mesh m = cube20();
  auto first = build(m, solidWall2());
  ASSERT_TRUE(first);
  const double V = first->Cavities[0].VolumeML;
  for (auto [min, kept] : {std::pair{V, true}, {std::nextafter(V, 1e9), false}}) {
    Options o = solidWall2();
    o.MinCavity = min;
    auto r = build(m, o);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->Cavities.size(), kept ? 1u : 0u);
    EXPECT_EQ(r->Filled, kept ? 0 : 1);
    EXPECT_FALSE(bool(r->Clip({300, 300, 0.1, 0.1, false})) && !kept);
  }
}

TEST(Build, CavitiesComeInScanOrderWithLatticeBookkeeping) {
  // The larger block stands higher, so the smaller one is found first.
  mesh::Mesh m = box(0, 0, 0, 10, 10, 10);
  addBox(m, 12, 0, 1, 32, 20, 21);
  Options o = solidWall2();
  o.MinCavity = 0;
  o.LatticeMM = 5;
  auto r = build(m, o);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->Cavities.size(), 2u);
  EXPECT_LT(r->Cavities[0].VolumeML, r->Cavities[1].VolumeML);
  EXPECT_FLOAT_EQ(r->strut, 1.2f);
  const double K = 3 * 0.24 * 0.24 - 2 * 0.24 * 0.24 * 0.24;
  EXPECT_NEAR(K, 0.145152, 1e-12);
  double total = 0;
  for (const Cavity& c : r->Cavities) {
    EXPECT_NEAR(c.LatticeML, c.VolumeML * K, 1e-6);
    total += c.VolumeML;
  }
  EXPECT_NEAR(r->SavedML, total * (1 - K), 1e-6);

  o.StrutMM = 4;
  EXPECT_FLOAT_EQ(build(m, o)->strut, 2.5f);
}

// A 20 mm block with a 4 x 4 mm dent, 4 mm deep, in the middle of its top.
mesh::Mesh dented() {
  mesh::Mesh m = box(0, 0, 0, 20, 20, 16);
  addBox(m, 0, 0, 15, 8, 20, 20);
  addBox(m, 12, 0, 15, 20, 20, 20);
  addBox(m, 8, 0, 15, 12, 8, 20);
  addBox(m, 8, 12, 15, 12, 20, 20);
  return m;
}

TEST(Build, PillarHoldsTheSolidUnderADentAndIsDeductedFromTheCavity) {
  Options o = solidWall2();
  auto with = build(dented(), o);
  o.NoPillars = true;
  auto without = build(dented(), o);
  ASSERT_TRUE(with && without);
  ASSERT_EQ(with->Cavities.size(), 1u);
  EXPECT_EQ(with->Pillars, 1);
  EXPECT_EQ(without->Pillars, 0);
  const double unit = 0.125 / 1000;
  const double carved = (without->Cavities[0].VolumeML - with->Cavities[0].VolumeML) / unit;
  // A pillar of radius 2 voxels takes 13 voxels per layer.
  EXPECT_GT(carved, 13);
  EXPECT_NEAR(std::fmod(carved + 0.5, 13.0), 0.5, 1e-6);
  EXPECT_NEAR(with->SavedML, with->Cavities[0].VolumeML, 1e-12);
  // The pillar's centre is solid from the cavity floor up.
  EXPECT_FALSE(with->InCavity({10.25f, 10.25f, 5}));
  EXPECT_TRUE(without->InCavity({10.25f, 10.25f, 5}));
}

TEST(Build, InvalidInputGivesAnErrorNotAGrid) {
  const mesh::Mesh big = box(0, 0, 0, 200, 200, 200);
  const mesh::Mesh sheet = box(0, 0, 0, 100000, 100000, 0.0001f);
  mesh::Mesh nan = cube20();
  nan.V.mut()[3].Y = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const mesh::Mesh* m;
    float wall;
    int maxVoxels;
    const char* want;
  } cases[] = {
      {&big, 0.1f, INT_MAX, "too large"},
      {&sheet, 0.1f, 0, "too large"},
      {&nan, 2, 0, "non-finite"},
      {&big, std::numeric_limits<float>::quiet_NaN(), 0, "wall thickness"},
      {&big, std::numeric_limits<float>::infinity(), 0, "wall thickness"},
      {&big, -1, 0, "wall thickness"},
      {&big, 0, 0, "wall thickness"},
  };
  for (const auto& c : cases) {
    Options o = solidWall2();
    o.WallMM = c.wall;
    o.MaxVoxels = c.maxVoxels;
    auto r = Build({}, *c.m, o);
    ASSERT_FALSE(r.ok()) << c.want;
    EXPECT_NE(r.error().Message().find(c.want), std::string::npos) << r.error().Message();
    EXPECT_EQ(r.error().Message().rfind("hollow: ", 0), 0u);
  }
}

// A rod 12 mm across and 12 mm tall standing on the plate; with `ringed`, a
// vertex ring lies exactly on every sampling height of the voxel layers as
// the slicer sees them (vertices moved into the grid, whose origin is 2
// voxels below the rod).
mesh::Mesh rod(bool ringed, float voxel) {
  const float r = 6, top = 12, oz = 0 - 2 * voxel;
  std::vector<mesh::Ring> rings{{0, r}};
  for (int k = 0; ringed && slicer::SampleZ(k, voxel) + oz < top; ++k) {
    const float want = slicer::SampleZ(k, voxel);
    float z = want + oz;
    for (int step = 0; step < 8 && z - oz != want; ++step)
      z = std::nextafter(z, z - oz < want ? top : -top);
    if (z - oz == want && z > 0) rings.push_back({z, r});
  }
  rings.push_back({top, r});
  return mesh::Revolved({10, 10, 0}, 24, rings);
}

// Vertices on the voxel planes must not empty a voxel layer: that would put
// a slab of outside across the core, split the cavity in two and leave the
// upper part without a working drain.
TEST(Build, VertexRingsOnVoxelPlanesHollowLikeAPlainRod) {
  Options o;
  o.WallMM = 1.2f;
  o.HoleMM = 3;
  const mesh::Mesh ringed = rod(true, 0.3f);
  ASSERT_GT(ringed.V.size(), 30u * 24);
  auto plain = build(rod(false, 0.3f), o), got = build(ringed, o);
  ASSERT_TRUE(plain && got);
  ASSERT_FLOAT_EQ(got->Voxel, 0.3f);
  ASSERT_EQ(plain->Cavities.size(), 1u);
  ASSERT_EQ(got->Cavities.size(), 1u);
  EXPECT_EQ(got->Cavities[0].VolumeML, plain->Cavities[0].VolumeML);
  EXPECT_TRUE(got->Sealed().empty());
  ASSERT_EQ(got->runs.size(), plain->runs.size());
  for (size_t i = 0; i < got->runs.size(); ++i) {
    ASSERT_EQ(got->runs[i].size(), plain->runs[i].size()) << "row " << i;
    for (size_t k = 0; k < got->runs[i].size(); ++k) {
      EXPECT_EQ(got->runs[i][k].x0, plain->runs[i][k].x0);
      EXPECT_EQ(got->runs[i][k].x1, plain->runs[i][k].x1);
    }
  }
}

TEST(Build, CancelledTokenGivesTheCancellationErrorAndNoResult) {
  std::stop_source stop;
  stop.request_stop();
  auto r = Build(stop.get_token(), cube20(), solidWall2());
  ASSERT_FALSE(r.ok());
  EXPECT_TRUE(r.error().IsCancelled());
}

TEST(Query, CavityFloorsCeilingsAndCoreSlices) {
  auto r = build(cube20(), solidWall2());
  ASSERT_TRUE(r);
  EXPECT_TRUE(r->InCavity({15, 15, 10}));
  EXPECT_FALSE(r->InCavity({15, 15, 19}));
  EXPECT_FALSE(r->InCavity({6, 15, 10}));
  EXPECT_FLOAT_EQ(r->FloorBelow({15, 15, 10}), 2);
  EXPECT_EQ(r->FloorBelow({15, 15, 19}), -std::numeric_limits<float>::infinity());

  EXPECT_TRUE(r->CeilingPoints(0).empty());
  auto pts = r->CeilingPoints(3);
  ASSERT_FALSE(pts.empty());
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_FLOAT_EQ(pts[i].Z, 18);
    for (size_t j = 0; j < i; ++j) EXPECT_GE((pts[i] - pts[j]).Len(), 3);
  }

  auto core = r->CoreSlice(10);
  ASSERT_EQ(core.Mask.size(), size_t(r->nx) * r->ny);
  int lit = 0;
  for (uint8_t b : core.Mask) lit += b == 255;
  EXPECT_EQ(lit, 32 * 32);
  EXPECT_TRUE(r->CoreSlice(-5).Mask.empty());
  EXPECT_EQ(r->CoreSlice(-5).NX, 0);
}

TEST(Query, LatticeBarsStayOutOfTheCavity) {
  Options o = solidWall2();
  o.LatticeMM = 5;
  auto r = build(cube20(), o);
  ASSERT_TRUE(r);
  // origin is (4, 4, -1): vertical bars cover x, y in [4 + 5k, 5.2 + 5k).
  const Vec bar{14.5f, 14.5f, 10};
  EXPECT_TRUE(r->inStrut(bar));
  EXPECT_FALSE(r->InCavity(bar));
  EXPECT_TRUE(r->InCavity({12, 12, 10}));
  for (float z : {3.f, 10.f, 17.f}) {
    EXPECT_TRUE(r->inStrut({14.5f, 14.5f, z}));
    EXPECT_TRUE(r->strutNear(0.5f, {14.8f, 14.6f, z}));
  }
  // Above a horizontal bar (z band [4, 5.2)) the floor is the bar's top.
  const float f = r->FloorBelow({14.5f, 12, 6});
  EXPECT_GE(f, 5.0f);
  EXPECT_LE(f, 5.2f + 0.125f);
  // Core slice in the z band leaves the x bars of rows in no y band.
  auto core = r->CoreSlice(4.5f);
  int lit = 0;
  for (uint8_t b : core.Mask) lit += b == 255;
  EXPECT_GT(lit, 0);
  EXPECT_LT(lit, 32 * 32);
}

TEST(Clip, PixelsAndSubtraction) {
  EXPECT_EQ(pix(1.0, 0.05), 20);
  EXPECT_EQ(pix(1.1, 0.05), 22);  // removes columns 20 and 21
  EXPECT_EQ(pix(std::nan(""), 0.05), 0);
  EXPECT_EQ(pix(1e300, 0.05), INT32_MAX);
  using S = std::vector<slicer::Span>;
  struct Case {
    S in;
    int32_t a, b;
    S want;
  } cases[] = {
      {{{0, 10}}, 3, 5, {{0, 3}, {5, 10}}},
      {{{3, 5}}, 0, 10, {}},
      {{{0, 2}, {4, 6}, {8, 9}}, 1, 5, {{0, 1}, {5, 6}, {8, 9}}},
      {{{0, 10}}, 5, 5, {{0, 10}}},
      {{{0, 10}}, 10, 12, {{0, 10}}},
  };
  for (const auto& c : cases) {
    const S before = c.in;
    EXPECT_EQ(subtract(c.in, c.a, c.b), c.want);
    EXPECT_EQ(c.in, before);
  }
  Result none;
  EXPECT_FALSE(none.Clip({10, 10, 0.1, 0.1, false}));
}

TEST(Hole, VerticalCapsuleCrossSections) {
  Hole h;
  h.A = {10, 10, 2};
  h.B = {10, 10, 12};
  h.R = 1;
  struct Case {
    float y, z;
    size_t n;  // intervals
    float width;
  } cases[] = {
      {10, 7, 1, 2},  // between the ends: the cylinder only
      {10.5f, 7, 1, 2 * std::sqrt(0.75f)},
      {10, 12.5f, 1, 2 * std::sqrt(0.75f)},  // beyond B: its ball only
      {10, 1.5f, 1, 2 * std::sqrt(0.75f)},   // beyond A: its ball only
      {10, 11.5f, 2, 2},                     // ball at B and the cylinder
      {12, 7, 0, 0},
      {10, 14, 0, 0},
  };
  for (const auto& c : cases) {
    auto iv = h.intervals(c.y, c.z);
    ASSERT_EQ(iv.size(), c.n) << c.y << " " << c.z;
    for (const auto& i : iv) EXPECT_NEAR((i[0] + i[1]) / 2, 10, 1e-5);
    if (c.n > 0) {
      EXPECT_NEAR(iv.back()[1] - iv.back()[0], c.width, 1e-5);
    }
  }
}

TEST(Hole, NoRadiusCutsNoRowEvenAlongItsAxis) {
  // A bore along x, and a sloped one; rows exactly through the axis.
  for (Vec b : {Vec{20, 10, 5}, Vec{20, 10, 9}}) {
    Hole h;
    h.A = {10, 10, 5};
    h.B = b;
    h.R = 0;
    EXPECT_TRUE(h.intervals(10, 5).empty());
    h.R = 1;
    EXPECT_FALSE(h.intervals(10, 5).empty());
  }
}

TEST(Lattice, BandEdgesAreJudgedOnTheExactOffsetFromTheOrigin) {
  Result r;
  r.lat = 5;
  r.strut = 1.2f;
  // Coordinates around the band's upper edge, for origins a few steps apart:
  // the offset rounded to single precision can reach the bar thickness
  // although the exact offset stays below it.
  int differ = 0;
  float o = 0.1f;
  for (int k = 0; k < 16; ++k, o = std::nextafter(o, 0.0f)) {
    r.origin = {o, o, o};
    float c = 1.3f;
    for (int i = 0; i < 8; ++i, c = std::nextafter(c, 0.0f)) {
      const double exact = double(c) - double(o);
      EXPECT_EQ(r.band(0, c), exact < double(r.strut)) << c << " " << o;
      differ += (float(c - o) < r.strut) != (exact < double(r.strut));
    }
  }
  EXPECT_GT(differ, 0);  // the range holds such a coordinate
}

}  // namespace
}  // namespace hollow
