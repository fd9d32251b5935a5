#include "support/support.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <stop_token>

#include "analysis/analysis.h"
#include "format/pw0/pw0.h"
#include "mesh/models.h"
#include "slice/slice.h"
#include "slicer/slicer.h"
#include "support/internal.h"
#include "support/testmodels.h"

namespace support {
namespace {

using testing::Cells;

mesh::Mesh plateAt(float z) {
  return Cells(12, 12, 1, 2, {20, 20, z}, [](int, int, int) { return true; });
}

TEST(Support, SizeSelection) {
  Options o;
  EXPECT_EQ(SizeFor(1, o).Name, "Middle");  // Std with no shaft: presets only
  o.Std = {"Mine", 0.5f, 2.5f, 1.1f, 2.0f, 9};
  struct {
    int minSize, cls;
    std::string want;
  } cases[] = {{1, 1, "Mine"}, {1, 2, "Heavy"}, {1, 0, "Light"}, {0, 0, "Mine"}, {2, 1, "Middle"}};
  for (auto c : cases) {
    o.MinSize = c.minSize;
    EXPECT_EQ(SizeFor(c.cls, o).Name, c.want) << c.minSize << " " << c.cls;
  }
  const float sp = 2;
  auto pt = [](float area, bool min, bool manual, uint8_t mask) {
    Point p;
    p.Area = area, p.Min = min, p.Manual = manual, p.Mask = mask;
    return p;
  };
  struct {
    Point p;
    int minSize, want;
  } classes[] = {
      {pt(1.5f * 4, false, false, 0), 0, 2},  // large area: heavy
      {pt(0, true, false, 0), 0, 1},          // lowest point without area: middle
      {pt(0.5f, false, false, 0), 0, 0},      // little area: light
      {pt(0.5f, false, false, 0), 2, 2},      // unless the minimum raises it
      {pt(0, false, true, 0), 0, 1},          // hand-added: at least middle
      {pt(9, false, false, 1), 2, 0},         // painted: light whatever the minimum
      {pt(0, false, true, 3), 2, 2},          // painted by hand keeps its class
  };
  for (const auto& c : classes) EXPECT_EQ(sizeClass(c.p, sp, c.minSize), c.want);
}

TEST(Support, TallPaintedColumnsAreRaisedOnce) {
  for (auto [z, cls] : {std::pair{20.0f, 0}, {30.0f, 1}}) {
    mesh::Mesh m = plateAt(z);
    Options o;
    o.MinSize = 2;
    o.Mask.assign(m.T.size(), 1);
    Result r = Generate(m, o);
    ASSERT_GT(r.Points.size(), 4u);
    int painted = 0;
    for (const Point& p : r.Points) painted += p.Mask == 1;
    EXPECT_GT(painted, 4);
    EXPECT_EQ(r.Counts[size_t(cls)], painted) << z;  // the island start is unpainted: heavy
    EXPECT_EQ(r.Counts[2], int(r.Points.size()) - painted) << z;
    EXPECT_EQ(r.Protected, 0);
  }
}

TEST(Support, BaseAndResultRecords) {
  mesh::Mesh m = plateAt(6);
  Options o;
  o.Extra = {{30, 30, 5.9f}, {30.1f, 30, 5.9f}};
  Result pads = Generate(m, o);
  EXPECT_FLOAT_EQ(pads.RaftTop, 1);
  EXPECT_EQ(pads.Extra().size(), 2u);
  EXPECT_EQ(pads.Dropped, int(pads.Drops.size()));
  EXPECT_GT(pads.VolumeMM3, 0);
  EXPECT_LE(pads.VolumeMM3, pads.Mesh->Volume());  // overlapping pads count once
  EXPECT_FLOAT_EQ(pads.Mesh->Bounds().Lo.Z, 0);
  o.Base = BaseRaft;
  Result raft = Generate(m, o);
  EXPECT_NEAR(raft.VolumeMM3, raft.Mesh->Volume(), 1e-6);
  EXPECT_EQ(raft.Points.size(), pads.Points.size());
  // Resting on the plate: no base whatever the kind, columns on the plate.
  mesh::Mesh low = plateAt(5);
  o.LiftMM = 0;
  Result none = Generate(low, o);
  o.Base = BasePads;
  Result none2 = Generate(low, o);
  EXPECT_FLOAT_EQ(none.RaftTop, 0);
  EXPECT_EQ(none.Mesh->T.size(), none2.Mesh->T.size());
  for (const Point& p : none.Points) EXPECT_TRUE(p.OnBody || p.Foot.Z == 0);
  EXPECT_NEAR(none.VolumeMM3, none.Mesh->Volume(), 1e-6);
}

TEST(Support, SameResultOnEveryRun) {
  mesh::Mesh m = testing::Shapes(6)[0].mesh;
  Result a = Generate(m, Options{}), b = Generate(m, Options{});
  ASSERT_EQ(a.Points.size(), b.Points.size());
  for (size_t i = 0; i < a.Points.size(); ++i)
    EXPECT_TRUE(a.Points[i].P == b.Points[i].P && a.Points[i].Foot == b.Points[i].Foot);
  EXPECT_EQ(a.Drops.size(), b.Drops.size());
  EXPECT_EQ(a.Mesh->T.size(), b.Mesh->T.size());
  EXPECT_EQ(a.VolumeMM3, b.VolumeMM3);
}

TEST(Support, IslandPointsInCavitiesBecomeCavityColumns) {
  // The box with a sealed void from z = 8 to 16 over x, y in 22..34 / 32..44.
  mesh::Mesh m = testing::Shapes(6)[5].mesh;
  auto inVoid = [](Vec p) {
    return p.X > 22 && p.X < 34 && p.Y > 32 && p.Y < 44 && p.Z > 8 && p.Z < 16;
  };
  Options o;
  o.InCavity = inVoid;
  o.CavityFloor = [&](Vec p) { return inVoid(p) ? 8.0f : -kInf; };
  o.Extra = {{28, 38, 16.5f}, {28, 38, 5.9f}};
  o.Inner = {{28, 38, 30}};
  Result r = Generate(m, o);
  EXPECT_EQ(r.Extra().size(), 2u);
  EXPECT_EQ(r.Inside(), 1);
  ASSERT_FALSE(r.Points.empty());
  EXPECT_TRUE(r.Points[0].Inside);  // cavity columns come first
  EXPECT_FLOAT_EQ(r.Points[0].Foot.Z, 8);
  ASSERT_FALSE(r.Drops.empty());
  EXPECT_FLOAT_EQ(r.Drops[0].P.Z, 30);  // a cavity top without floor: the first drop
  EXPECT_EQ(r.Dropped, int(r.Drops.size()));
}

TEST(Support, IslandPointsAreHeldBesideHolesOrListedAsDrops) {
  // A 24 mm plate lifted to z = 6 (x, y 20..44), drilled at (36, 36) and at
  // its edge (43.5, 30); a no-support zone around (30, 30) and a region
  // removed by hand around (24, 40).
  mesh::Mesh m = plateAt(6);
  Options o;
  o.Avoid = {{{30, 30, 6}, 4}};
  o.Holes = {{{36, 36, 8.5f}, {36, 36, 5}, 1}, {{43.5f, 30, 8.5f}, {43.5f, 30, 5}, 1}};
  o.Remove = {{{24, 40, 6}, 1.5f}};
  o.Extra = {{30, 30, 6}, {36, 36, 6}, {24, 40, 6}, {43.5f, 30, 6}};
  Result r = Generate(m, o);
  bool held = false, beside = false;
  for (const Point& p : r.Points) {
    held |= (p.P - Vec{30, 30, 6}).Len() < 0.5f;
    // Moved out of the hole onto the plate's underside beside it.
    const float d = std::hypot(p.P.X - 36, p.P.Y - 36);
    beside |= d >= 1 + kRimMargin - 1e-4f && d < 1.5f && p.P.Z == 6;
  }
  EXPECT_TRUE(held) << "an island in a no-support zone is still supported";
  EXPECT_TRUE(beside) << "an island in a hole is supported beside the hole";
  for (const Point& p : r.Points) EXPECT_FALSE(crossesBore(o.Holes, p.P, p.Foot, 0)) << p.P.X;
  // Beside the hole at the edge there is no underside to stand under.
  struct Want {
    Vec p;
    DropReason why;
  } want[] = {{{43.5f, 30, 6}, InHole}, {{24, 40, 6}, Removed}};
  for (const Want& w : want) {
    bool found = false;
    for (const Drop& d : r.Drops) found |= d.P == w.p && d.Why == w.why && d.Island;
    EXPECT_TRUE(found) << "drop " << int(w.why);
  }
  EXPECT_EQ(r.DroppedIslands, 2);
  EXPECT_EQ(r.Dropped, int(r.Drops.size()));
  // A later round that finds the same islands again adds their points once
  // more, beside the earlier ones: still one drop per island.
  Options again = o;
  for (Vec e : o.Extra) again.Extra.push_back(e + Vec{0.1f, 0.05f, 0});
  Result r2 = Generate(m, again);
  EXPECT_EQ(r2.DroppedIslands, 2);
  EXPECT_EQ(r2.Extra().size(), 2 * o.Extra.size());
  // Other points whose supports would stand in a hole are drops too.
  for (const Drop& d : r.Drops)
    if (!d.Island) EXPECT_TRUE(d.Why == InHole || d.Why == NoWayDown) << int(d.Why);

  // In a cavity: a column whose way down to the floor crosses a hole is a
  // drop; one beside a no-support zone stands on the floor.
  mesh::Mesh box = testing::Shapes(6)[5].mesh;  // sealed void z 8..16, x 22..34, y 32..44
  auto inVoid = [](Vec p) {
    return p.X > 22 && p.X < 34 && p.Y > 32 && p.Y < 44 && p.Z > 8 && p.Z < 16;
  };
  Options c;
  c.InCavity = inVoid;
  c.CavityFloor = [&](Vec p) { return inVoid(p) ? 8.0f : -kInf; };
  c.Holes = {{{28, 38, 9}, {28, 38, 5}, 1.5f}};
  c.Avoid = {{{25, 35, 16}, 3}};
  c.Extra = {{28.5f, 38, 16}, {25, 35, 16}};
  Result in = Generate(box, c);
  ASSERT_EQ(in.Inside(), 1);
  EXPECT_FLOAT_EQ(in.Points[0].P.X, 25);
  EXPECT_FLOAT_EQ(in.Points[0].Foot.Z, 8);
  ASSERT_FALSE(in.Drops.empty());
  EXPECT_EQ(in.Drops[0].Why, InHole);
  EXPECT_TRUE(in.Drops[0].Island);
  EXPECT_EQ(in.DroppedIslands, 1);
}

// Slices a model with its supports at 0.05 mm and returns the islands the
// layer analysis still finds.
std::vector<analysis::Island> islandsLeft(const mesh::Mesh& model, const Result& r) {
  const double px = 0.05;
  slicer::Options so;
  so.Raster = {1600, 1600, px, px, false};
  so.LayerHeight = px;
  std::vector<mesh::Mesh> meshes{model, *r.Mesh};
  auto layers = slicer::Slice(std::stop_token{}, std::span<const mesh::Mesh>(meshes), nullptr, so);
  EXPECT_TRUE(layers.ok());
  if (!layers.ok()) return {};
  slice::File f;
  f.Printer.ResX = f.Printer.ResY = 1600;
  f.Printer.PixelX = f.Printer.PixelY = px * 1000;
  std::vector<std::string> enc;
  for (size_t i = 0; i < layers->size(); ++i) {
    f.Layers.push_back({int64_t(i), double(i) * px, px, 2, 5, 1});
    enc.push_back((*layers)[i].Image);
  }
  f.Codec = std::make_unique<slice::MemCodec>(std::move(enc));
  auto stats = analysis::Analyze(std::stop_token{}, f);
  EXPECT_TRUE(stats.ok());
  return stats.ok() ? stats->Islands : std::vector<analysis::Island>{};
}

TEST(Support, SupportsHoldThePrint) {
  for (const auto& [name, m] : testing::Shapes(6)) {
    Options o;
    o.Bed = {0, 0, 80, 80};
    EXPECT_FALSE(islandsLeft(m, Result{}).empty()) << name;  // it floats without supports
    Result r = Generate(m, o);
    EXPECT_EQ(r.Dropped, int(r.Drops.size())) << name;
    EXPECT_FALSE(r.Points.empty()) << name;
    std::vector<analysis::Island> left = islandsLeft(m, r);
    for (const analysis::Island& is : left) {
      Vec at{float((is.CX + 0.5) * 0.05), float((is.CY + 0.5) * 0.05), float(is.Layer * 0.05)};
      bool dropped = false;
      for (const Drop& d : r.Drops) {
        float dx = d.P.X - at.X, dy = d.P.Y - at.Y;
        dropped |= std::sqrt(dx * dx + dy * dy) < 2 && std::fabs(d.P.Z - at.Z) < 1;
      }
      EXPECT_TRUE(dropped) << name << ": island at " << at.X << ", " << at.Y << ", " << at.Z << " ("
                           << is.Pixels << " px)";
    }
  }
}

// A model made of overlapping shells (as many are): the underside of a
// shell inside another is no overhang of the print. No support is placed
// under it, none is counted as dropped, and no foot sticks out under the
// outer shell.
TEST(Support, FacesOfAShellInsideAnotherGetNoSupport) {
  mesh::Mesh m;
  m.Prism({{20, 20}, {40, 20}, {40, 40}, {20, 40}}, 6, 12);
  m.Prism({{25, 25}, {35, 25}, {35, 35}, {25, 35}}, 10, 14);  // its underside inside
  Options o;
  o.Bed = {0, 0, 80, 80};
  Result r = Generate(m, o);
  for (const Point& p : r.Points) EXPECT_LT(p.P.Z, 7) << p.P.X << ", " << p.P.Y << ", " << p.P.Z;
  EXPECT_EQ(r.Dropped, 0);
  EXPECT_TRUE(islandsLeft(m, r).empty());
}

// Contact tips reach 0.2 mm into the model. At the bottom edges of a lifted
// box and cylinder, the part of every tip within those first layers of the
// model lies inside the model's outline: no nub stands out of a side wall.
TEST(Support, ContactTipsStayInsideTheModelsOutline) {
  struct Case {
    const char* name;
    mesh::Mesh model;
    std::function<bool(double, double)> inside;  // within the footprint
  };
  mesh::Mesh cyl;
  cyl.Frustum({40, 40, 6}, {40, 40, 16}, 12, 12, 96);
  Case cases[] = {
      {"box", plateAt(6),
       [](double x, double y) { return x >= 20 && x <= 44 && y >= 20 && y <= 44; }},
      {"cylinder", cyl, [](double x, double y) { return std::hypot(x - 40, y - 40) <= 12; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Result r = Generate(c.model, Options{});
    ASSERT_FALSE(r.Points.empty());
    const double px = 0.025;
    slicer::Options so;
    so.Raster = {3200, 3200, px, px, false};
    so.LayerHeight = 0.05;
    std::vector<mesh::Mesh> meshes{*r.Mesh};
    auto layers =
        slicer::Slice(std::stop_token{}, std::span<const mesh::Mesh>(meshes), nullptr, so);
    ASSERT_TRUE(layers.ok());
    std::vector<uint8_t> img(size_t(3200) * 3200);
    int64_t outside = 0;
    for (size_t i = 120; i < 124; ++i) {  // sampled at 6.025 ... 6.175 mm
      ASSERT_TRUE(pw0::Decode((*layers)[i].Image, img).ok());
      for (int y = 0; y < 3200; ++y)
        for (int x = 0; x < 3200; ++x)
          if (img[size_t(y) * 3200 + x] != 0 && !c.inside((x + 0.5) * px, (y + 0.5) * px))
            ++outside;
    }
    EXPECT_EQ(outside, 0);
  }
}

TEST(Support, OneTipCarriesThePeelOf250TimesItsContactArea) {
  EXPECT_NEAR(PeelPerTipMM2(0.4), 31.4, 0.05);
  EXPECT_NEAR(PeelPerTipMM2(0.3), 17.7, 0.05);
  EXPECT_NEAR(PeelPerTipMM2(0.6), 70.7, 0.05);
  EXPECT_DOUBLE_EQ(PeelPerTipMM2(0.4), 250 * std::numbers::pi * 0.2 * 0.2);
}

// The 240 mm bar tilted 27° across the plate, an edge down, lifted: its
// underside faces down at about 51°, so it has no overhang and only its
// lowest corner used to get a tip, the whole bar hanging on it. Every layer
// must now be carried by the tips beneath it, each holding at most the peel
// of its tip's PeelPerTipMM2 (the rule above).
TEST(Support, EveryLayerOfABarTiltedAcrossThePlateIsCarriedByTheTipsBeneathIt) {
  mesh::Mesh bar = mesh::TiltedBar(10, 240, 27);
  for (Vec& v : bar.V.mut()) v = v + Vec{5, 50, 6};
  const Result r = Generate(bar, Options{});
  EXPECT_EQ(r.Dropped, 0);
  ASSERT_GE(r.Points.size(), 98u);  // its underside seen from below, 3071 mm², over 31.4 mm²

  const float px = 0.25f, h = 0.5f;
  slicer::Options so;
  so.Raster = {900, 400, px, px, false};
  so.LayerHeight = h;
  auto layers = slicer::Slice({}, std::span<const mesh::Mesh>(&bar, 1), nullptr, so);
  ASSERT_TRUE(layers.ok());
  std::vector<uint8_t> img(size_t(so.Raster.W) * so.Raster.H);
  int checked = 0;
  for (size_t k = 0; k < layers->size(); ++k) {
    const double area = double((*layers)[k].Lit) * px * px;
    if (area < 1) continue;
    ASSERT_TRUE(pw0::Decode((*layers)[k].Image, img).ok());
    const float z = (float(k) + 0.5f) * h;
    // A tip is beneath the layer when it lies below it, inside its outline.
    double held = 0;
    for (const Point& p : r.Points) {
      if (p.P.Z > z) continue;
      const int c = int(p.P.X / px), w = int(p.P.Y / px);
      bool under = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) under |= img[size_t(w + dy) * so.Raster.W + c + dx] != 0;
      if (under) held += PeelPerTipMM2(SizeFor(p.Size, Options{}).TipD);
    }
    // Less than half a tip's worth may be left to the tips beside it (the
    // top corner, above the last stretch of underside).
    EXPECT_GE(held + PeelPerTipMM2(0.4) / 2, area) << "layer at " << z << " mm";
    ++checked;
  }
  EXPECT_GT(checked, 200);
}

// A later round of island supports on the same model takes over the island
// starts the earlier round found and builds exactly what finding them again
// would build.
TEST(Support, IslandStartsTakenOverFromAnEarlierRoundChangeNothing) {
  for (const testing::Model& md : testing::Shapes(6)) {
    SCOPED_TRACE(md.name);
    Options o;
    Result first = Generate(md.mesh, o);
    ASSERT_TRUE(first.Starts());
    Options later = o;
    later.Extra = {md.mesh.Bounds().Lo + Vec{2, 2, 0.5f}};
    Result anew = Generate(md.mesh, later);
    later.Starts = first.Starts();
    Result taken = Generate(md.mesh, later);
    EXPECT_EQ(taken.Starts(), first.Starts());
    EXPECT_EQ(*anew.Starts(), *first.Starts());
    ASSERT_EQ(taken.Points.size(), anew.Points.size());
    for (size_t i = 0; i < anew.Points.size(); ++i) EXPECT_EQ(taken.Points[i].P, anew.Points[i].P);
    EXPECT_EQ(std::vector<Vec>(taken.Mesh->V.begin(), taken.Mesh->V.end()),
              std::vector<Vec>(anew.Mesh->V.begin(), anew.Mesh->V.end()));
    EXPECT_EQ(taken.Mesh->T.size(), anew.Mesh->T.size());
    EXPECT_EQ(taken.Drops.size(), anew.Drops.size());
  }
}

}  // namespace
}  // namespace support
