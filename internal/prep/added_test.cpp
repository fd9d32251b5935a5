// What preparation adds to a model (supports, pads, drilled holes) never
// makes a print fail: the analysis of the written file finds no island it
// did not have to, and no resin trap or suction cup the user never made.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <random>

#include "analysis/analysis.h"
#include "format/pm7/pm7.h"
#include "mesh/models.h"
#include "prep/prep.h"

namespace prep {
namespace {

using mesh::Vec;

std::filesystem::path tempFile(const std::string& name) {
  static const std::filesystem::path dir = [] {
    auto d = std::filesystem::path(::testing::TempDir()) /
             ("prep_added_" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(d);
    return d;
  }();
  return dir / name;
}

mesh::Mesh cylinder(float r, float h) {
  mesh::Mesh m;
  m.Frustum({0, 0, 0}, {0, 0, h}, r, r, 96);
  return m;
}

mesh::Mesh box(float x, float y, float z) {
  mesh::Mesh m;
  m.Prism({{0, 0}, {x, 0}, {x, y}, {0, y}}, 0, z);
  return m;
}

// A flat ring (an annulus of n sides) standing on its face.
mesh::Mesh ring(float outer, float inner, float h, int n = 96) {
  std::vector<Vec> v;
  for (int k = 0; k < n; ++k) {
    const double a = 2 * std::numbers::pi * k / n;
    const float c = float(std::cos(a)), s = float(std::sin(a));
    v.push_back({outer * c, outer * s, 0});
    v.push_back({outer * c, outer * s, h});
    v.push_back({inner * c, inner * s, 0});
    v.push_back({inner * c, inner * s, h});
  }
  std::vector<mesh::Triangle> t;
  for (int k = 0; k < n; ++k) {
    auto at = [&](int j, int corner) { return uint32_t(4 * ((k + j) % n) + corner); };
    const uint32_t o0 = at(0, 0), O0 = at(0, 1), i0 = at(0, 2), I0 = at(0, 3);
    const uint32_t o1 = at(1, 0), O1 = at(1, 1), i1 = at(1, 2), I1 = at(1, 3);
    t.push_back({o0, o1, O1}), t.push_back({o0, O1, O0});  // outer wall
    t.push_back({i0, I1, i1}), t.push_back({i0, I0, I1});  // inner wall
    t.push_back({O0, O1, I1}), t.push_back({O0, I1, I0});  // top
    t.push_back({o0, i1, o1}), t.push_back({o0, i0, i1});  // bottom
  }
  return mesh::Mesh{mesh::List<Vec>(std::move(v)), mesh::List<mesh::Triangle>(std::move(t))};
}

// An L of two 10 mm wide arms, 30 mm long.
mesh::Mesh lShape(float h) {
  mesh::Mesh m;
  m.Prism({{0, 0}, {30, 0}, {30, 10}, {0, 10}}, 0, h);
  m.Prism({{0, 10}, {10, 10}, {10, 30}, {0, 30}}, 0, h);
  return m;
}

float distanceToSegment(Vec p, Vec a, Vec b) {
  const Vec d = b - a;
  const float t = std::clamp((p - a).Dot(d) / d.Dot(d), 0.0f, 1.0f);
  return (p - (a + d * t)).Len();
}

struct Made {
  Prepared prepared;
  analysis::Stats written;  // the analysis of the written and read-back file
};

// Prepares, slices and writes the plan, and analyses the file read back.
Made sliceAndCheck(const Plan& p, const std::string& name) {
  auto prepared = Prepare({}, p);
  EXPECT_TRUE(prepared.ok()) << prepared.error().Message();
  if (!prepared.ok()) return {};
  auto job = prepared->Slice({}, nullptr);
  EXPECT_TRUE(job.ok()) << job.error().Message();
  if (!job.ok()) return {};
  const std::filesystem::path path = tempFile(name + ".pm7");
  EXPECT_TRUE(WriteFile(path, *job).ok());
  auto file = pm7::Open(path);
  EXPECT_TRUE(file.ok()) << file.error().Message();
  if (!file.ok()) return {};
  auto stats = analysis::Analyze({}, *file);
  EXPECT_TRUE(stats.ok()) << stats.error().Message();
  EXPECT_TRUE(file->Close().ok());
  return {std::move(*prepared), stats.ok() ? std::move(*stats) : analysis::Stats{}};
}

Plan planFor(mesh::Mesh model) {
  Plan p;
  p.Printer = Printers()[0];
  p.Model = std::move(model);
  p.Settings = SettingsFor(nullptr, 0.05);
  p.Resin = ResinFor(nullptr);
  return p;
}

std::string describe(const analysis::Stats& s) {
  std::string out;
  for (const analysis::Island& i : s.Islands)
    out += "island at layer " + std::to_string(i.Layer) + " of " + std::to_string(i.Pixels) +
           " pixels; ";
  for (const analysis::Cavity& c : s.Cavities)
    out += std::string(analysis::String(c.Kind)) + " in layers " + std::to_string(c.FirstLayer) +
           "-" + std::to_string(c.LastLayer) + ", " + std::to_string(c.MaxAreaMM2) + " mm²; ";
  return out;
}

// Rims of closely spaced columns must not close rings of foot cones over
// the pads: each would be a pocket sealed towards the plate.
TEST(Added, SupportsOfSolidFootprintsMakeNoTrapOrCup) {
  struct Case {
    const char* name;
    mesh::Mesh model;
    const char* density;
  } cases[] = {
      {"cylinder", cylinder(15, 20), "Normal"}, {"small cylinder, dense", cylinder(8, 10), "Dense"},
      {"box", box(30, 20, 15), "Normal"},       {"ring", ring(15, 8, 10), "Normal"},
      {"L-shape", lShape(12), "Sparse"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p = planFor(c.model);
    p.Supports = true;
    for (const support::Density& d : support::Densities)
      if (d.Name == c.density) p.Support.Spacing = d.SpacingMM;
    Made m = sliceAndCheck(p, c.name);
    EXPECT_TRUE(m.written.Islands.empty()) << describe(m.written);
    EXPECT_TRUE(m.written.Cavities.empty()) << describe(m.written);
  }
}

// The smallest island the layer checks count, mm²: below it are single
// pixels the raster leaves where a hole's wall meets the surface at a
// glancing angle.
constexpr double kCountedIslandMM2 = 0.01;

// A supported hollow sphere drains at its lowest point, right where it
// hangs from its supports: the supports hold the rim around the drain's
// mouth, and none stands in the hole.
TEST(Added, HollowedSpheresOnSupportsKeepNoIsland) {
  struct Case {
    float radius;
    int slices;
  } cases[] = {{12.5f, 64}, {25, 128}};
  for (const Case& c : cases) {
    for (float wall : {1.5f, 2.0f}) {
      const std::string name =
          "sphere " + std::to_string(c.radius) + " mm, wall " + std::to_string(wall);
      SCOPED_TRACE(name);
      Plan p = planFor(mesh::Sphere({0, 0, c.radius}, c.radius, c.slices, c.slices / 2));
      p.Supports = true;
      p.Hollow = true;
      p.HollowOpt.WallMM = wall;
      Made m = sliceAndCheck(p, name);
      ASSERT_TRUE(m.prepared.Hol && m.prepared.Sup);
      ASSERT_FALSE(m.prepared.Hol->Holes.empty());
      for (const analysis::Island& i : m.written.Islands)
        EXPECT_LT(i.AreaMM2, kCountedIslandMM2) << describe(m.written);
      for (const support::Point& pt : m.prepared.Sup->Points)
        for (const hollow::Hole& h : m.prepared.Hol->Holes)
          EXPECT_GE(distanceToSegment(pt.P, h.A, h.B), h.R) << "a contact inside a hole";
    }
  }
}

// Hollowed models standing on the plate: the drain opens the cavity down to
// its floor, so no pocket of resin is left under it.
TEST(Added, DrainsLeaveNoCupAtTheCavityFloor) {
  struct Case {
    const char* name;
    mesh::Mesh model;
  } cases[] = {
      {"cylinder", cylinder(10, 30)},
      {"wide cylinder", cylinder(15, 20)},
      {"box", box(30, 20, 15)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Plan p = planFor(c.model);
    p.Hollow = true;
    p.HollowOpt.WallMM = 2;
    Made m = sliceAndCheck(p, std::string("hollow ") + c.name);
    ASSERT_TRUE(m.prepared.Hol);
    EXPECT_EQ(m.prepared.Hol->Cavities.size(), 1u);
    EXPECT_TRUE(m.written.Islands.empty()) << describe(m.written);
    EXPECT_TRUE(m.written.Cavities.empty()) << describe(m.written);
  }
}

}  // namespace
}  // namespace prep
