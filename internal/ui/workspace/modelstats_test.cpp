#include "ui/workspace/modelstats.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <random>

#include "prep/prep.h"
#include "ui/kit/figures.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/view/views.h"
#include "ui/workspace/workspace.h"

namespace ui {
namespace {

std::string valueOf(const std::vector<figure>& fs, const std::string& label) {
  for (const figure& f : fs)
    if (f.label == label) return f.value;
  return "(none)";
}

// The Move panel's height and the status bar's are one figure: the placed
// model's top, whatever the orientation's own estimate says.
TEST(ModelStats, TheMovePanelsHeightIsTheStatusBarsHeight) {
  auto app = NewApp({});
  meshDocPtr d = testing::put(*app, 10, 10, 49.46f);
  for (float estimate : {54.4f, 0.0f, 54.5f}) {
    d->cur.M.HeightMM = estimate;  // measured on the simplified model
    EXPECT_EQ(heightWithLiftText(*d), valueOf(modelFigures(*app), "tall")) << estimate;
  }
  EXPECT_EQ(heightWithLiftText(*d), fmtMM(49.46 + d->opt.LiftMM));
}

TEST(ModelStats, SupportsShowThePreparedVolumeOnlyWhileItMatchesThePlate) {
  auto app = NewApp({});
  EXPECT_TRUE(modelFigures(*app).empty());
  meshDocPtr d = testing::put(*app, 10, 10, 10);
  d->scale = 2;  // 8 ml of model
  d->apply("As loaded", d->cur);
  d->cur.M.SupportML = -1;  // never shown below 0
  std::vector<figure> f = modelFigures(*app);
  EXPECT_EQ(valueOf(f, "tall"), fmtMM(20 + d->opt.LiftMM));
  EXPECT_EQ(valueOf(f, "model"), "8.0 ml");
  EXPECT_EQ(valueOf(f, "supports"), "~0.0 ml");

  auto res = std::make_shared<prep::Prepared>();
  res->Sup.emplace();
  res->Sup->VolumeMM3 = 2500;
  auto hol = std::make_shared<hollow::Result>();
  hol->SavedML = 3;
  res->Hol = hol;
  d->pp.res = res;
  d->pp.hollow = true;
  d->pp.resKey = prepKey(*app, *d);
  f = modelFigures(*app);
  EXPECT_EQ(valueOf(f, "model"), "5.0 ml");  // minus what hollowing saves
  EXPECT_EQ(valueOf(f, "supports"), "2.5 ml");

  d->pp.x += 5;  // moved: the result no longer matches
  d->cur.M.SupportML = 1.25;
  f = modelFigures(*app);
  EXPECT_EQ(valueOf(f, "supports"), "~1.2 ml");
  EXPECT_EQ(valueOf(f, "model"), "8.0 ml");  // nor does its hollow

  d->pp.supports = false;  // none to estimate
  EXPECT_EQ(valueOf(modelFigures(*app), "supports"), "0.0 ml");
  const modelPrint p = modelPrintOf(*app);
  EXPECT_TRUE(p.any);
  EXPECT_DOUBLE_EQ(p.volumeML, 8.0);
  EXPECT_NEAR(p.heightMM, 20 + d->opt.LiftMM, 1e-4);
}

// The status bar's height and the canvas ruler's label are one value: the
// model's top as placed, whatever lifts it (the orientation's lift, or the
// supports' lift and raft of a prepared result).
TEST(ModelStats, HeightFigureMatchesTheRulerForEveryLift) {
  auto app = NewApp({});
  meshDocPtr d = testing::put(*app, 10, 10, 56.45f);
  const mesh::Rot r = d->cur.Rot();
  const mesh::Box b = d->full.RotatedBounds(r, d->scale);
  for (float lift : {0.0f, 5.0f, 6.0f, 0.05f}) {
    d->placed = placeModel(d->scale, 60, 40, lift, r, b.Lo, b.Hi);
    EXPECT_EQ(valueOf(modelFigures(*app), "tall"), fmtMM(d->placed.box[1].z)) << lift;
    EXPECT_NEAR(modelPrintOf(*app).heightMM, lift + 56.45, 1e-3) << lift;
  }
}

// A plate of several objects prints all of them: the bar counts them and
// adds up their resin and cost, and the Resin & cost dialog prices the same
// total; a plate of one object shows that object alone.
TEST(ModelStats, SeveralObjectsShowThePlatesTotals) {
  auto app = NewApp({});
  meshDocPtr first = testing::put(*app, 10, 10, 10);  // 1 ml
  EXPECT_EQ(valueOf(modelFigures(*app), "objects"), "(none)");
  EXPECT_EQ(valueOf(modelFigures(*app), "model"), "1.0 ml");
  testing::put(*app, 20, 10, 10);                         // 2 ml
  meshDocPtr tall = testing::put(*app, 10, 10, 30, "b");  // 3 ml, the tallest
  for (const meshDocPtr& d : workOf(*app).plate) d->cur.M.SupportML = 0.5;
  ASSERT_EQ(workOf(*app).mdoc, first);  // the small one stays selected
  const std::vector<figure> f = modelFigures(*app);
  EXPECT_EQ(valueOf(f, "objects"), "3");
  EXPECT_EQ(valueOf(f, "model"), "(none)");
  EXPECT_EQ(valueOf(f, "models"), "6.0 ml");
  EXPECT_EQ(valueOf(f, "supports"), "~1.5 ml");
  EXPECT_EQ(valueOf(f, "tall"), fmtMM(tall->placed.box[1].z));
  const modelPrint p = modelPrintOf(*app);
  EXPECT_NEAR(p.volumeML, 7.5, 1e-9);
  EXPECT_NEAR(p.heightMM, tall->placed.box[1].z, 1e-4);
  if (resin::ProfilePtr r = app->resin(); r && r->CostPerML() > 0)
    EXPECT_EQ(valueOf(f, ""), fmtMoney(r->CostPerML() * 7.5, r->Currency));
}

TEST(ModelStats, ProgressShowsAPreparationOnlyWithoutItsJobWindow) {
  auto app = NewApp({});
  EXPECT_FALSE(modelJobProgress(*app).active);
  meshDocPtr d = testing::put(*app, 10, 10, 10);
  EXPECT_FALSE(modelJobProgress(*app).active);
  d->busy = true;
  EXPECT_EQ(modelJobProgress(*app).label, "Searching orientations");
  d->pp.busy = true;
  d->pp.stage = "Generating supports";
  EXPECT_EQ(modelJobProgress(*app).label, "Generating supports");
  jobOf(*app, *d) = std::make_shared<job>();  // its window shows the run instead
  EXPECT_EQ(modelJobProgress(*app).label, "Searching orientations");
  jobOf(*app, *d)->closed = true;
  EXPECT_EQ(modelJobProgress(*app).label, "Generating supports");
}

}  // namespace
}  // namespace ui
