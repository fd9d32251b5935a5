#include "mesh/repair.h"

#include <gtest/gtest.h>

#include <functional>
#include <numbers>

#include "mesh/models.h"

namespace mesh {
namespace {

Mesh box(float x0, float y0, float z0, float s) {
  Mesh m;
  m.Prism({{x0, y0}, {x0 + s, y0}, {x0 + s, y0 + s}, {x0, y0 + s}}, z0, z0 + s);
  return m;
}

// The mesh without the triangles the predicate picks (vertices kept).
Mesh without(const Mesh& m, const std::function<bool(const std::array<Vec, 3>&)>& drop) {
  std::vector<Triangle> kept;
  for (size_t i = 0; i < m.T.size(); ++i) {
    if (!drop(m.Tri(i))) kept.push_back(m.T[i]);
  }
  return Mesh{m.V, List<Triangle>(std::move(kept))};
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
  return without(m, [](const auto& t) { return allAt(t, 0); });
}

// The walls alone of an L-shaped prism: both ends are open and concave.
Mesh lWalls(float h) {
  const std::vector<XY> l = {{0, 0}, {10, 0}, {10, 4}, {4, 4}, {4, 10}, {0, 10}};
  Mesh m;
  m.Prism(l, 0, h);
  return without(m, [h](const auto& t) { return allAt(t, 0) || allAt(t, h); });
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

TEST(Solid, ClosesOpenLoopsWithCapsThatKeepTheVolume) {
  struct Case {
    const char* name;
    Mesh open;
    double volume;
    int loops, caps;
  };
  const double cyl = 0.5 * 64 * 15.0 * 15.0 * std::sin(2 * std::numbers::pi / 64) * 20;
  const Case cases[] = {
      {"cube missing a side",
       without(box(0, 0, 0, 20),
               [](const auto& t) { return t[0].X == 20 && t[1].X == 20 && t[2].X == 20; }),
       8000, 1, 2},
      {"cylinder without its bottom", openCylinder(15, 20, 64), cyl, 1, 62},
      {"L-shaped walls open at both ends", lWalls(3), (100 - 36) * 3.0, 2, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Repair rep;
    Mesh s = Solid(c.open, &rep);
    EXPECT_EQ(rep.Loops, c.loops);
    EXPECT_EQ(rep.CapTriangles, c.caps);
    EXPECT_EQ(rep.OpenEdges, 0);
    EXPECT_NEAR(s.Volume(), c.volume, c.volume * 1e-5);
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
       inverted(without(outer, [](const auto& t) { return allAt(t, 0); })), 1, 8000},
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
  Mesh both = without(box(10, 0, 0, 5), [](const auto& t) { return allAt(t, 5); });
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
