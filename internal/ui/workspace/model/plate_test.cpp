#include "ui/workspace/model/plate.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "core/testdir.h"
#include "ui/rooms.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

using testing::box;
using testing::put;
using testing::settle;

TEST(Plate, LayoutPutsTheDeepestFirstAndFillsOnlyTheLastRow) {
  // 40, 60, 40 mm deep, 100 mm wide: the 60 mm one opens the first row; the
  // first 40 mm one joins it (206 <= 221.6), the second starts a new row.
  const layoutResult r = layout({{100, 40}, {100, 60}, {100, 40}}, 223.6f, 126.5f);
  ASSERT_EQ(r.pos.size(), 3u);
  EXPECT_FLOAT_EQ(r.total, 60 + 6 + 40);
  EXPECT_TRUE(r.fits);
  EXPECT_FLOAT_EQ(r.pos[1].first, -103 + 50);  // row width 206, from -103
  EXPECT_FLOAT_EQ(r.pos[0].first, -103 + 106 + 50);
  EXPECT_FLOAT_EQ(r.pos[1].second, -53 + 30);  // both centred on the row's middle
  EXPECT_FLOAT_EQ(r.pos[0].second, -53 + 30);
  EXPECT_FLOAT_EQ(r.pos[2].first, 0);
  EXPECT_FLOAT_EQ(r.pos[2].second, -53 + 66 + 20);

  const struct {
    std::vector<std::pair<float, float>> fp;
    bool fits;
    float total;
  } cases[] = {
      {{{224, 10}}, false, 10},                  // wider than the plate
      {{{100, 124.5f}}, true, 124.5f},           // exactly H - 2
      {{{100, 124.6f}}, false, 124.6f},          // deeper than H - 2
      {{{107.8f, 10}, {107.8f, 10}}, true, 10},  // 107.8 + 6 + 107.8 = 221.6: one row
      {{{107.9f, 10}, {107.9f, 10}}, true, 26},  // one past: two rows
      {{}, true, 0},
  };
  for (const auto& c : cases) {
    const layoutResult x = layout(c.fp, 223.6f, 126.5f);
    EXPECT_EQ(x.fits, c.fits) << c.fp.size();
    EXPECT_NEAR(x.total, c.total, 1e-3) << c.fp.size();
  }
  // A depth that is not a number goes last in the row.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const layoutResult n = layout({{50, nan}, {50, 10}}, 223.6f, 126.5f);
  EXPECT_FLOAT_EQ(n.pos[1].first, -28);
  EXPECT_FLOAT_EQ(n.pos[0].first, 28);
}

TEST(Plate, FootprintsCloserThanOneMillimetreOverlap) {
  auto app = NewApp({});
  meshDocPtr a = put(*app, 20, 20, 5);
  meshDocPtr b = put(*app, 20, 20, 5);
  meshDocPtr c = put(*app, 20, 20, 5);
  c->pp.y = 50;
  const struct {
    float gap;
    bool overlap;
  } cases[] = {{0.5f, true}, {1.0f, false}, {-3, true}, {10, false}};
  for (const auto& t : cases) {
    b->pp.x = 20 + t.gap;
    const auto pairs = overlapping(*app);
    EXPECT_EQ(!pairs.empty(), t.overlap) << t.gap;
    if (t.overlap) {
      EXPECT_EQ(pairs.front(), std::make_pair(0, 1));
    }
  }
  const auto fp = a->footprint();
  EXPECT_NEAR(fp.first, 20, 1e-4);
  EXPECT_NEAR(fp.second, 20, 1e-4);
}

TEST(Plate, ArrangeLaysOutAndReportsWhatDoesNotFit) {
  auto app = NewApp({});
  put(*app, 100, 40, 5);
  put(*app, 100, 60, 5);
  ASSERT_TRUE(arrange(*app).ok());
  EXPECT_TRUE(overlapping(*app).empty());
  put(*app, 100, 100, 5);
  core::Status st = arrange(*app);
  ASSERT_FALSE(st.ok());
  EXPECT_EQ(st.error().Message(),
            "the 3 objects do not fit on the plate side by side (146 mm of 126): make them "
            "smaller or take some off");
  // The objects stay where the layout put them.
  EXPECT_NEAR(workOf(*app).plate[0]->pp.y, -73 + 106 + 20, 1e-3);
}

TEST(Plate, MultiplyMakesAtMost200CopiesAndFillsWhatFits) {
  auto app = NewApp({});
  meshDocPtr d = put(*app, 2, 2, 2);
  d->pp.drills = {hollow::Drill{{1, 1, 1}, {0, 0, 1}, 2}};
  d->pp.noHole = {hollow::Auto{0, true}};
  d->paintGen = 3;
  d->pp.x = 7;
  EXPECT_EQ(multiply(*app, d, 0), 0);
  EXPECT_EQ(d->pp.x, 7);  // nothing arranged
  EXPECT_EQ(multiply(*app, d, 250), 200);
  EXPECT_EQ(workOf(*app).plate.size(), 201u);
  EXPECT_EQ(workOf(*app).mdoc, d);  // copies are not selected
  const meshDoc& c = *workOf(*app).plate[5];
  EXPECT_FALSE(c.autoApply);
  EXPECT_EQ(c.pp.drills.size(), 1u);
  EXPECT_TRUE(c.pp.noHole.empty());
  EXPECT_EQ(c.paintGen, 4);
  EXPECT_EQ(c.curName, d->curName);

  auto big = NewApp({});
  meshDocPtr e = put(*big, 100, 50, 5);
  EXPECT_EQ(multiply(*big, e, -1), 3);  // 2 x 2 of 100 x 50 fit on 223.6 x 126.5
  EXPECT_TRUE(arrange(*big).ok());
  EXPECT_EQ(multiply(*big, e, -1), 0);
}

TEST(Plate, RemovingTheSelectedLastObjectSelectsTheFirst) {
  auto app = NewApp({});
  meshDocPtr a = put(*app, 10, 10, 10, "a.stl");
  removeObj(*app, a);  // the only object stays
  EXPECT_EQ(workOf(*app).plate.size(), 1u);
  meshDocPtr b = put(*app, 10, 10, 10, "b.stl");
  meshDocPtr c = put(*app, 10, 10, 10, "c.stl");
  selectObj(*app, c);
  EXPECT_EQ(app->title, "c.stl \xE2\x80\x94 Quillomer");
  removeObj(*app, c);
  EXPECT_EQ(workOf(*app).mdoc, a);
  EXPECT_EQ(workOf(*app).plate.size(), 2u);
  selectObj(*app, a);
  removeObj(*app, a);
  EXPECT_EQ(workOf(*app).mdoc, b);
}

TEST(Plate, SelectingCarriesTheCameraAndIdlesThePreviousTools) {
  auto app = NewApp({});
  meshDocPtr a = put(*app, 10, 10, 10);
  meshDocPtr b = put(*app, 10, 10, 10);
  viewOf(*app, *a).yaw = 2;
  viewOf(*app, *a).dist = 77;
  viewStateOf(*app).layFlat.of(*app) = true;
  viewStateOf(*app).giz.of(*app).axis = 1;
  viewStateOf(*app).giz.of(*app).active = true;
  selectObj(*app, b);
  EXPECT_EQ(workOf(*app).mdoc, b);
  EXPECT_FLOAT_EQ(viewOf(*app, *b).yaw, 2);
  EXPECT_FLOAT_EQ(viewOf(*app, *b).dist, 77);
  EXPECT_FALSE(viewStateOf(*app).layFlat.of(*app));
  EXPECT_EQ(viewStateOf(*app).giz.of(*app).axis, -1);
  EXPECT_FALSE(viewStateOf(*app).giz.of(*app).active);
}

TEST(Plate, AddingAnStlJoinsThePlateOrOpensItWhenTheModelClosed) {
  core::TestDir dir;
  const std::string path = (dir / "second.stl").string();
  {
    std::ofstream f(path, std::ios::binary);
    f << box(30, 20, 10).STLBytes("test");
  }
  auto app = NewApp({});
  meshDocPtr first = put(*app, 30, 20, 10);
  first->pp.hollow = true;
  addMeshFile(*app, path);
  EXPECT_EQ(app->status, "Adding second.stl...");
  settle(*app);
  ASSERT_EQ(workOf(*app).plate.size(), 2u);
  EXPECT_EQ(workOf(*app).mdoc, workOf(*app).plate[1]);
  EXPECT_TRUE(workOf(*app).mdoc->pp.hollow);  // shared settings from the selection
  EXPECT_TRUE(overlapping(*app).empty());

  addMeshFile(*app, path);
  closeMesh(*app);
  settle(*app);
  ASSERT_EQ(workOf(*app).plate.size(), 1u);
  EXPECT_EQ(workOf(*app).mdoc->path, path);

  addMeshFile(*app, (dir / "none.stl").string());
  settle(*app);
  EXPECT_NE(app->errorMsg.find("none.stl"), std::string::npos);
  EXPECT_EQ(workOf(*app).plate.size(), 1u);
}

}  // namespace
}  // namespace ui
