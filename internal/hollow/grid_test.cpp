/*
 * Checks the voxel-grid routines against slow, simple counterparts and small hand-made grids. The
 * distance transform runs on seeded random grids and must equal an exhaustive search exactly. For
 * labelling, a grid of 0 and -1 is turned into a bit map of marked cells, and each walk starts at
 * the next mark and clears its whole component, so repeated calls visit components by lowest
 * index. Fixed seeds make a failing grid repeatable.
 */
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "hollow/grid.h"

namespace hollow::detail {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

// Squared distance from every cell to the nearest 0 cell, by trying them all.
std::vector<float> bruteForce(const std::vector<float>& g, int nx, int ny) {
  // A grid without any 0 cell keeps +inf everywhere, which the transform must also return; the
  // case with a source share of 0.0 covers this.
  std::vector<float> out(g.size(), kInf);
  for (int c = 0; c < int(g.size()); ++c) {
    // x runs fastest: with nx = 7 and ny = 5, cell 38 gives x = 3, y = 5 % 5 = 0 and z = 38 / 35 =
    // 1.
    int cx = c % nx, cy = (c / nx) % ny, cz = c / (nx * ny);
    for (int s = 0; s < int(g.size()); ++s) {
      if (g[s] != 0) continue;
      int dx = s % nx - cx, dy = (s / nx) % ny - cy, dz = s / (nx * ny) - cz;
      out[c] = std::min(out[c], float(dx * dx + dy * dy + dz * dz));
    }
  }
  return out;
}

TEST(Edt, EqualsBruteForceOnRandomGridsWithAnyWorkerCount) {
  std::mt19937 rng(7);
  struct Case {
    int nx, ny, nz;
    double sources;  // share of 0 cells
  } cases[] = {{1, 1, 1, 0.5}, {7, 5, 3, 0.1},      {17, 4, 9, 0.02}, {33, 19, 2, 0.3},
               {6, 6, 6, 0.0}, {20, 18, 17, 0.005}, {2, 40, 21, 0.05}};
  // Widths 17 and 33 leave a last group of one column in the y and z passes, which gather 16
  // columns at a time; narrower grids have a single partial group.
  for (const auto& c : cases) {
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<float> g(size_t(c.nx) * c.ny * c.nz);
      std::bernoulli_distribution src(c.sources);
      for (auto& v : g) v = src(rng) ? 0.0f : kInf;
      auto want = bruteForce(g, c.nx, c.ny);
      for (int workers : {1, 0}) {
        // The transform overwrites its input, so each worker count starts from a fresh copy.
        auto got = g;
        ASSERT_TRUE(edt3({}, got, c.nx, c.ny, c.nz, workers).ok());
        // Exact comparison of floats works because finite distances are small whole numbers, at
        // most 1 + 39² + 20² = 1922 here.
        ASSERT_EQ(got, want) << c.nx << "x" << c.ny << "x" << c.nz << " workers " << workers;
      }
    }
  }
}

TEST(Edt, StoppedTokenGivesCancellation) {
  std::vector<float> g(64 * 64 * 8, kInf);
  g[0] = 0;
  std::stop_source stop;
  // Stopping before the call makes the outcome independent of how fast the passes run.
  stop.request_stop();
  auto s = edt3(stop.get_token(), g, 64, 64, 8);
  ASSERT_FALSE(s.ok());
  EXPECT_TRUE(s.error().IsCancelled());
}

// Labels a grid of 0 and -1 in scan order; returns the component sizes.
std::vector<size_t> label(std::vector<int32_t>& g, int nx, int ny, int nz) {
  std::vector<int32_t> stack, members;
  std::vector<size_t> sizes;
  // The marks are taken from g once, so writing labels into g during the loop doesn't disturb the
  // search.
  Unwalked core(g);
  for (int64_t c = core.Next(0); c >= 0; c = core.Next(c + 1)) {
    // flood appends, so without this each size would include the earlier components.
    members.clear();
    flood(core, int32_t(c), nx, ny, nz, stack, members);
    // Labels start at 1, since 0 means outside and -1 not yet labelled.
    assign(g, members, int32_t(sizes.size()) + 1);
    sizes.push_back(members.size());
  }
  return sizes;
}

TEST(Label, EdgeOrCornerContactDoesNotJoinComponents) {
  const int nx = 4, ny = 4, nz = 4;
  auto at = [&](int x, int y, int z) { return x + nx * (y + ny * z); };
  struct Case {
    std::vector<int> cells;
    std::vector<size_t> sizes;
  } cases[] = {
      {{at(1, 1, 1), at(2, 2, 1)}, {1, 1}},            // edge
      {{at(1, 1, 1), at(2, 2, 2)}, {1, 1}},            // corner
      {{at(1, 1, 1), at(2, 1, 1), at(2, 1, 2)}, {3}},  // faces
      {{at(0, 0, 0), at(3, 3, 3), at(3, 0, 0)}, {1, 1, 1}},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> g(nx * ny * nz, 0);
    for (int i : c.cells) g[i] = -1;
    EXPECT_EQ(label(g, nx, ny, nz), c.sizes);
  }
}

TEST(Label, UncheckedWalkMatchesTheCheckedOneWhenTheBoundaryIsClear) {
  std::mt19937 rng(3);
  const int nx = 12, ny = 9, nz = 7;
  std::bernoulli_distribution core(0.6);
  std::vector<int32_t> g(nx * ny * nz, 0);
  // The outermost layer stays 0 on all six sides, the precondition for the unchecked walk below.
  for (int z = 1; z + 1 < nz; ++z)
    for (int y = 1; y + 1 < ny; ++y)
      for (int x = 1; x + 1 < nx; ++x) g[x + nx * (y + ny * z)] = core(rng) ? -1 : 0;
  ASSERT_TRUE(boundaryClear(g, nx, ny, nz));
  Unwalked a(g), b(g);
  std::vector<int32_t> stack, ma, mb;
  int32_t label = 0;
  for (int64_t c = a.Next(0); c >= 0; c = a.Next(c + 1)) {
    ++label;
    // ma and mb are never cleared: they collect all components, so one comparison at the end
    // covers every walk.
    flood(a, int32_t(c), nx, ny, nz, stack, ma, false);
    flood(b, int32_t(c), nx, ny, nz, stack, mb, true);
  }
  EXPECT_GT(label, 1);
  EXPECT_EQ(ma, mb);
  EXPECT_EQ(a.Next(0), -1);
  EXPECT_EQ(b.Next(0), -1);
  // Index 5 is cell (5, 0, 0), on the boundary.
  g[5] = -1;
  EXPECT_FALSE(boundaryClear(g, nx, ny, nz));
}

// The walk the labelling has always made, on the labels themselves: its pop
// order decides which members win ties when holes are placed, so the bit map
// must reproduce it exactly.
std::vector<int32_t> referenceWalk(std::vector<int32_t>& g, int32_t start, int nx, int ny, int nz) {
  std::vector<int32_t> stack{start}, out;
  // Cells are marked when pushed, not when popped, so one reached from two neighbours enters the
  // stack once.
  g[start] = 1;
  while (!stack.empty()) {
    const int32_t c = stack.back();
    stack.pop_back();
    out.push_back(c);
    const int x = c % nx, y = (c / nx) % ny, z = c / (nx * ny);
    // A neighbour outside the grid becomes -1. Without the x test, cell 12 of a 13-wide row would
    // step to 13, the start of the next row.
    const int32_t next[6] = {x > 0 ? c - 1 : -1,       x + 1 < nx ? c + 1 : -1,
                             y > 0 ? c - nx : -1,      y + 1 < ny ? c + nx : -1,
                             z > 0 ? c - nx * ny : -1, z + 1 < nz ? c + nx * ny : -1};
    for (int32_t m : next)
      if (m >= 0 && g[m] == -1) g[m] = 1, stack.push_back(m);
  }
  return out;
}

TEST(Label, WalkKeepsTheDepthFirstOrderAndNumbersComponentsInScanOrder) {
  std::mt19937 rng(11);
  std::bernoulli_distribution core(0.55);
  // Sizes that are no multiple of 64, so components cross the bit map's words.
  for (auto [nx, ny, nz] : {std::tuple{13, 7, 5}, {70, 3, 2}, {5, 5, 40}}) {
    std::vector<int32_t> g(size_t(nx * ny * nz));
    for (auto& v : g) v = core(rng) ? -1 : 0;
    auto ref = g;
    Unwalked walk(g);
    std::vector<int32_t> stack, members;
    for (int32_t c = 0; c < int32_t(g.size()); ++c) {
      if (ref[c] != -1) continue;
      // All components starting before c are already cleared, so the first mark left must be c.
      ASSERT_EQ(walk.Next(0), c);
      members.clear();
      flood(walk, c, nx, ny, nz, stack, members);
      ASSERT_EQ(members, referenceWalk(ref, c, nx, ny, nz)) << nx << "x" << ny << "x" << nz;
    }
    EXPECT_EQ(walk.Next(0), -1);
  }
}

TEST(Label, ExtremesPickTheMemberNearestEachEndLayersCentroid) {
  const int nx = 10, ny = 10;
  auto at = [&](int x, int y, int z) { return int32_t(x + nx * (y + ny * z)); };
  // Bottom layer: a row of three (centroid at its middle); top layer: two
  // cells equally near the centroid, the first listed wins.
  std::vector<int32_t> members = {at(5, 5, 2), at(3, 1, 1), at(4, 1, 1),
                                  at(5, 1, 1), at(7, 7, 4), at(8, 7, 4)};
  auto [bottom, top] = extremes(members, nx, ny);
  // The centroid's x is (3 + 4 + 5) / 3 = 4. The member on layer 2, though listed first, is on
  // neither end layer and must not count.
  EXPECT_EQ(bottom, at(4, 1, 1));
  EXPECT_EQ(top, at(7, 7, 4));
}

}  // namespace
}  // namespace hollow::detail
