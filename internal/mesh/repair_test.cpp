#include "mesh/repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "mesh/models.h"
#include "mesh/repair_caps.h"
#include "mesh/repair_loops.h"
#include "mesh/repair_scan.h"

namespace mesh {
namespace {

Mesh box(float x0, float y0, float z0, float s) {
  Mesh m;
  m.Prism({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}}, z0, z0 + s);
  return m;
}

Mesh inverted(const Mesh& m) {
  std::vector<Triangle> t(m.T.begin(), m.T.end());
  for (Triangle& tri : t) std::swap(tri[1], tri[2]);
  return Mesh{m.V, List<Triangle>(std::move(t))};
}

Mesh joined(const Mesh& a, const Mesh& b) {
  Mesh m = a;
  m.Append(b);
  return m;
}

bool allAt(const std::array<Vec, 3>& t, float z) {
  return t[0].Z == z && t[1].Z == z && t[2].Z == z;
}

// A cylinder of radius r and height h with n sides, without its bottom faces.
Mesh openCylinder(float r, float h, int n) {
  Mesh m;
  m.Frustum({0, 0, 0}, {0, 0, h}, r, r, n);
  return Without(m, [](const auto& t) { return allAt(t, 0); });
}

// The walls alone of an L-shaped prism: both ends are open and concave.
Mesh lWalls(float h) {
  const std::vector<XY> l = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  Mesh m;
  m.Prism(l, 0, h);
  return Without(m, [h](const auto& t) { return allAt(t, 0) || allAt(t, h); });
}

// A cylinder of radius 15 and height 20 with 64 sides, without the ends
// `drop` picks, split along its first side line (Frustum puts it at x = 0,
// y = 15) into two sides `gap` mm apart (none when gap is 0).
Mesh cylinder(float gap, const std::function<bool(const Corners&)>& drop) {
  Mesh m;
  m.Frustum({0, 0, 0}, {0, 0, 20}, 15, 15, 64);
  m = Without(m, drop);
  if (gap == 0) return m;
  return Seamed(
      m, [](Vec p) { return p.X == 0 && p.Y > 0; },
      [](const auto& t) { return t[0].X + t[1].X + t[2].X < 0; }, {-gap, 0, 0});
}

bool none(const Corners&) { return false; }
bool bottom(const Corners& t) { return allAt(t, 0); }
bool ends(const Corners& t) { return allAt(t, 0) || allAt(t, 20); }

// The volume of that cylinder closed.
const double kCylinder = 0.5 * 64 * 15.0 * 15.0 * std::sin(2 * std::numbers::pi / 64) * 20;

Mesh turned(const Mesh& m, Vec axis, double angle) {
  Mesh r = m;
  const Rot rot = AxisAngle(axis, angle);
  for (Vec& v : r.V.mut()) v = rot.Apply(v);
  return r;
}

TEST(Solid, LeavesAClosedOutwardMeshAsItIs) {
  for (const Mesh& m : {box(0, 0, 0, 20), Sphere({5, 5, 5}, 4, 24, 12),
                        joined(box(0, 0, 0, 10), box(20, 0, 0, 5))}) {
    Repair rep;
    Mesh s = Solid(m, &rep);
    EXPECT_FALSE(rep.Changed());
    EXPECT_TRUE(s.T.SharesWith(m.T));
    EXPECT_TRUE(s.V.SharesWith(m.V));
  }
}

// Flat holes are capped in their own plane. A seam whose sides lie a hair
// apart is no hole: the base of a cylinder open at the bottom is one flat
// loop, and the repaired solid holds the volume of the closed cylinder (a
// loop running up the seam and over the top would be closed by a cap that
// cuts a cone out of it).
TEST(Solid, ClosesOpenLoopsWithCapsThatKeepTheVolume) {
  struct Case {
    const char* name;
    Mesh open;
    double volume;
    int loops, caps, welded;
    double share = 1e-5;  // of the volume, as close as it must be
  };
  // A seam's sides still enclose the sliver of their gap.
  const double seam = 1e-4;
  const Mesh box20 = box(0, 0, 0, 20);
  auto xIs20 = [](const auto& t) { return t[0].X == 20 && t[1].X == 20 && t[2].X == 20; };
  const Case cases[] = {
      {"cube missing a side", Without(box20, xIs20), 8000, 1, 2, 0},
      {"cylinder without its bottom", openCylinder(15, 20, 64), kCylinder, 1, 62, 0},
      {"L-shaped walls open at both ends", lWalls(3), (100 - 36) * 3.0, 2, 8, 0},
      {"tilted cylinder open at the bottom", turned(cylinder(0, bottom), {1, 0, 0}, 0.5), kCylinder,
       1, 62, 0},
      {"cylinder open at the bottom, seam 1 µm apart", cylinder(0.001f, bottom), kCylinder, 1, 62,
       2, seam},
      {"closed cylinder, seam 1 µm apart", cylinder(0.001f, none), kCylinder, 0, 0, 2, seam},
      {"cylinder open at both ends, seam 4 µm apart", cylinder(0.004f, ends), kCylinder, 2, 124, 2,
       seam},
      {"box open at the bottom, a side split off 1 µm",
       Seamed(Without(box20, bottom), [](Vec p) { return p.X == 20 && p.Y == 20; }, xIs20,
              {0, -0.001f, 0}),
       8000, 1, 2, 2, seam},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repair rep;
    Mesh s = Solid(c.open, &rep);
    EXPECT_EQ(rep.Loops, c.loops);
    EXPECT_EQ(rep.CapTriangles, c.caps);
    EXPECT_EQ(rep.Welded, c.welded);
    EXPECT_EQ(rep.Uncapped, 0);
    EXPECT_EQ(rep.OpenEdges, 0);
    EXPECT_NEAR(s.Volume(), c.volume, c.volume * c.share);
    // The first triangles are the mesh's own, in order; only caps follow.
    ASSERT_EQ(s.T.size(), c.open.T.size() + size_t(c.caps));
    for (size_t i = 0; i < c.open.T.size(); ++i) EXPECT_EQ(s.T[i], c.open.T[i]);
    Box b = s.Bounds(), o = c.open.Bounds();
    EXPECT_EQ(b.Lo, o.Lo);
    EXPECT_EQ(b.Hi, o.Hi);
    // Closed now: a second repair finds nothing to do.
    Repair again;
    Solid(s, &again);
    EXPECT_FALSE(again.Changed());
  }
}

// A hole that is not flat has no cap in its own plane: it stays open, and
// the slicer closes each layer's open contour straight across it. So does a
// seam wider than the weld, whose loop runs up the seam and over the top.
TEST(Solid, HolesThatAreNotFlatAreLeftToTheSlicer) {
  struct Case {
    const char* name;
    Mesh m;
    int uncapped;
  };
  const Case cases[] = {
      {"sphere with a patch of its side missing",
       Without(Sphere({0, 0, 0}, 10, 48, 24),
               [](const auto& t) {
                 return t[0].X > 7 && t[1].X > 7 && t[2].X > 7 && std::fabs(t[0].Z) < 3;
               }),
       1},
      {"cylinder without its bottom and one strip of its side",
       cylinder(0,
                [](const auto& t) {
                  const bool side = t[0].Z != t[1].Z || t[1].Z != t[2].Z;
                  const bool strip =
                      t[0].Y > 14 && t[1].Y > 14 && t[2].Y > 14 && t[0].X + t[1].X + t[2].X > 0;
                  return allAt(t, 0) || (side && strip);
                }),
       1},
      {"cylinder open at the bottom, seam 0.1 mm apart", cylinder(0.1f, bottom), 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repair rep;
    Mesh s = Solid(c.m, &rep);
    EXPECT_EQ(rep.Uncapped, c.uncapped);
    EXPECT_EQ(rep.Loops, 0);
    EXPECT_EQ(rep.CapTriangles, 0);
    EXPECT_GT(rep.OpenEdges, 0);
    EXPECT_TRUE(s.T.SharesWith(c.m.T));
  }
}

// The check behind every cap: a flat cap adds what the slicer's straight
// closing of the open loop adds, layer by layer; a cap through a point far
// off the loop's plane (a fan to the top centre over the rim and both sides
// of a seam) cuts volume away and is refused.
TEST(Caps, AFlatCapAddsWhatTheSlicerClosesAndAFanAcrossTheSolidIsRefused) {
  const Mesh tilted = turned(cylinder(0, bottom), {1, 0, 0}, 0.5);
  bool open = false;
  holes h = findHoles(tilted, boundaryVertices(tilted, open, 0), 0);
  ASSERT_EQ(h.loops.size(), 1u);
  const std::vector<Triangle> cap = capOf(tilted, h.loops[0]);
  ASSERT_EQ(cap.size(), 62u);
  const Vec o{3, -2, 1};
  EXPECT_NEAR(capVolume(tilted, cap, o), closingVolume(tilted, h.loops[0], o), 1e-6 * kCylinder);
  EXPECT_TRUE(capKeepsVolume(tilted, h.loops[0], cap, kCylinder));

  const Mesh seam = cylinder(0.1f, bottom);
  h = findHoles(seam, boundaryVertices(seam, open, 0), 0);
  ASSERT_EQ(h.loops.size(), 1u);
  const std::vector<uint32_t>& loop = h.loops[0];
  EXPECT_TRUE(capOf(seam, loop).empty());
  // The loop passes the top centre: fan from there over the loop reversed.
  auto top = std::find_if(loop.begin(), loop.end(),
                          [&](uint32_t v) { return seam.V[v].X == 0 && seam.V[v].Y == 0; });
  ASSERT_NE(top, loop.end());
  std::vector<uint32_t> poly(loop.rbegin(), loop.rend());
  std::rotate(poly.begin(), std::find(poly.begin(), poly.end(), *top), poly.end());
  std::vector<Triangle> fan;
  for (size_t i = 1; i + 1 < poly.size(); ++i) fan.push_back({poly[0], poly[i], poly[i + 1]});
  EXPECT_FALSE(capKeepsVolume(seam, loop, fan, kCylinder - kCylinder / 3));
  // Wound inside out, the loop and the fan run the other way round.
  std::vector<uint32_t> back(loop.rbegin(), loop.rend());
  std::vector<Triangle> fanBack = fan;
  for (Triangle& t : fanBack) std::swap(t[1], t[2]);
  EXPECT_FALSE(capKeepsVolume(inverted(seam), back, fanBack, -(kCylinder - kCylinder / 3)));
  // It cuts a cone of a third of the cylinder away.
  EXPECT_NEAR(closingVolume(seam, loop, o) - capVolume(seam, fan, o), kCylinder / 3,
              0.01 * kCylinder);
}

TEST(Solid, TurnsInsideOutPartsAndKeepsCavities) {
  const Mesh outer = box(0, 0, 0, 20), inner = box(5, 5, 5, 10), apart = box(30, 0, 0, 10);
  struct Case {
    const char* name;
    Mesh m;
    int flipped;
    double volume;
  };
  const Case cases[] = {
      {"inside-out cube", inverted(outer), 1, 8000},
      {"one of two parts inside out", joined(outer, inverted(apart)), 1, 9000},
      {"a cavity shell inside a solid", joined(outer, inverted(inner)), 0, 7000},
      {"a hollow solid wholly inside out", joined(inverted(outer), inner), 2, 7000},
      {"an inside-out part with a side missing",
       inverted(Without(outer, [](const auto& t) { return allAt(t, 0); })), 1, 8000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repair rep;
    Mesh s = Solid(c.m, &rep);
    EXPECT_EQ(rep.Flipped, c.flipped);
    EXPECT_NEAR(s.Volume(), c.volume, 1e-6);
    // Turning swaps indices in place: each triangle keeps its corners.
    for (size_t i = 0; i < c.m.T.size(); ++i) EXPECT_EQ(s.T[i][0], c.m.T[i][0]);
  }
}

TEST(Solid, LeavesSheetsAndChainsThatDoNotCloseOpen) {
  // Sheets enclose nothing even when capped: a single triangle (whose cap
  // would be its back face) and a flat square of two triangles stay as they
  // are, their loops counted as open edges.
  struct Sheet {
    const char* name;
    Mesh m;
    int edges;
  } sheets[] = {
      {"a lone triangle",
       Mesh{List<Vec>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}), List<Triangle>({{0, 1, 2}})}, 3},
      {"a tilted square",
       Mesh{List<Vec>({{0, 0, 0}, {4, 0, 3}, {4, 4, 3}, {0, 4, 0}}),
            List<Triangle>({{0, 1, 2}, {0, 2, 3}})},
       4},
  };
  for (const Sheet& c : sheets) {
    SCOPED_TRACE(c.name);
    Repair rep;
    Mesh s = Solid(c.m, &rep);
    EXPECT_EQ(rep.Loops, 0);
    EXPECT_EQ(rep.OpenEdges, c.edges);
    EXPECT_FALSE(rep.Changed());
    EXPECT_TRUE(s.T.SharesWith(c.m.T));
  }

  // A sheet beside a box missing its top: only the box is capped.
  Mesh both = Without(box(10, 0, 0, 5), [](const auto& t) { return allAt(t, 5); });
  both.Append(sheets[1].m);
  Repair rep;
  Mesh s = Solid(both, &rep);
  EXPECT_EQ(rep.Loops, 1);
  EXPECT_EQ(rep.OpenEdges, 4);
  EXPECT_NEAR(s.Volume(), 125, 1e-4);

  // Two triangles wound against each other across a shared edge: the edge
  // has two uses and is no boundary, and the outer edges form no loop.
  Mesh bent{List<Vec>({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}}),
            List<Triangle>({{0, 1, 2}, {1, 2, 3}})};
  // Boundary edges 0→1, 2→0, 2→3, 3→1: no chain returns to its start.
  Repair r2;
  Mesh b = Solid(bent, &r2);
  EXPECT_EQ(r2.Loops, 0);
  EXPECT_EQ(r2.OpenEdges, 4);
  EXPECT_TRUE(b.T.SharesWith(bent.T));
}

}  // namespace
}  // namespace mesh
