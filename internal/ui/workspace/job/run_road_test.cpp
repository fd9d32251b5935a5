// The road of one model through the application without the frame loop: an
// STL made here is opened, the scripted start slices it and saves a .pm7
// that the reader opens with the expected layers and lit area. The model
// view needs an OpenGL context, so the test runs under a display (e.g.
// tools/with-display) with a hidden window and skips without one.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <thread>

#include "core/testdir.h"
#include "format/pm7/pm7.h"
#include "mesh/mesh.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/shell/commands.h"
#include "ui/testing/gl_testing.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/workspace/job/fixture_test.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/toolprefs.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

class Road : public ::testing::Test {
 protected:
  void SetUp() override {
    QUILLOMER_REQUIRE_GL();
    ASSERT_TRUE(testgl::openHidden(win, "road"));
    dir = fs::temp_directory_path() / ("quillomer-road-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir / "config");
  }
  void TearDown() override {
    for (const char* v : {"QUILLOMER_START", "QUILLOMER_SLICE_OUT", "QUILLOMER_NOJOB"}) unsetenv(v);
    app.reset();  // waits for its tasks; the view frees its buffers in this context
    testgl::closeWindow(win);
    if (!dir.empty()) fs::remove_all(dir);
  }

  void makeApp() { app = testing::preparingApp(dir / "config"); }

  // Runs the queue until done() holds (bounded, so a hang fails instead of
  // blocking the suite).
  template <class F>
  bool pump(F done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
      app->runQueue();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
  }

  // A 20 x 20 x 10 mm block as a binary STL.
  std::string blockSTL() {
    mesh::Mesh m;
    m.Prism({{0, 0}, {20, 0}, {20, 20}, {0, 20}}, 0, 10);
    const std::string path = (dir / "block.stl").string();
    std::ofstream(path, std::ios::binary) << m.STLBytes("block");
    return path;
  }

  GLFWwindow* win = nullptr;
  fs::path dir;
  std::unique_ptr<App> app;
};

TEST_F(Road, AnOpenedSTLIsSlicedAndSavedByTheScriptedStart) {
  const std::string out = (dir / "out.pm7").string();
  setenv("QUILLOMER_START", "sliceto", 1);
  setenv("QUILLOMER_SLICE_OUT", out.c_str(), 1);
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] {
    return workOf(*app).mdoc && !workOf(*app).mdoc->pp.busy && jobOf(*app, *workOf(*app).mdoc);
  })) << app->errorMsg;
  const prepState& pp = workOf(*app).mdoc->pp;
  const std::shared_ptr<job> shown = jobOf(*app, *workOf(*app).mdoc);
  ASSERT_FALSE(pp.warn) << pp.msg;
  EXPECT_EQ(pp.saved, out);
  EXPECT_EQ(pp.msg.rfind("Saved out.pm7: 100 layers, ", 0), 0u) << pp.msg;
  EXPECT_NE(pp.msg.find(" Checks: no islands, resin traps or suction cups."), std::string::npos);
  ASSERT_TRUE(shown->saved());
  {
    std::lock_guard l(shown->mu);
    EXPECT_EQ(shown->title(), "Saved out.pm7");
    EXPECT_GT(shown->took[jobWriting].count(), 0);
  }
  EXPECT_TRUE(core::TemporariesIn(fs::path(out).parent_path()).empty());

  auto f = pm7::Open(out);
  ASSERT_TRUE(f.ok()) << f.error().Message();
  ASSERT_EQ(f->LayerCount(), 100);
  EXPECT_EQ(f->Printer.Name, "Anycubic Photon Mono M7");
  const auto enc = f->Codec->ReadLayer(50);
  ASSERT_TRUE(enc.ok());
  const auto lit = f->Codec->LitSum(*enc, f->Printer.ResX * f->Printer.ResY);
  ASSERT_TRUE(lit.ok());
  // Lit pixels are summed as grey levels (255 per full pixel).
  const double area = double(*lit) / 255 * f->Printer.PixelAreaMM2();
  EXPECT_NEAR(area, 400, 400 * 0.03);
  EXPECT_TRUE(f->Codec->Close().ok());
}

TEST_F(Road, AReusedResultOnlySlicesAndASecondRunCancelsTheFirst) {
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] { return workOf(*app).mdoc && !workOf(*app).mdoc->busy; })) << app->errorMsg;
  std::shared_ptr<meshDoc> d = workOf(*app).mdoc;
  runPrepare(*app, d);
  ASSERT_TRUE(pump([&] { return !d->pp.busy; }));
  ASSERT_TRUE(d->pp.res) << d->pp.msg;
  const int resGen = d->pp.resGen;

  // Nothing changed: the same result is reused and the job needs no steps.
  runPrepare(*app, d);
  {
    std::lock_guard l(jobOf(*app, *d)->mu);
    EXPECT_EQ(jobOf(*app, *d)->use, (std::array<bool, 7>{}));
  }
  ASSERT_TRUE(pump([&] { return !d->pp.busy; }));
  EXPECT_EQ(d->pp.resGen, resGen + 1);
  EXPECT_FALSE(jobOf(*app, *d)->active());  // a quiet supports job never shows

  // A save run started and replaced at once: only the second completes.
  const std::string a = (dir / "a.pm7").string(), b = (dir / "b.pm7").string();
  prepare(*app, d, a, false);
  std::shared_ptr<job> first = jobOf(*app, *d);
  prepare(*app, d, b, false);
  {
    std::lock_guard l(jobOf(*app, *d)->mu);
    EXPECT_EQ(jobOf(*app, *d)->use,
              (std::array<bool, 7>{false, false, true, true, true, true, true}));
  }
  ASSERT_TRUE(pump([&] { return !d->pp.busy; }));
  EXPECT_EQ(d->pp.saved, b) << d->pp.msg;
  EXPECT_TRUE(fs::exists(b));
  std::lock_guard l(first->mu);
  EXPECT_FALSE(first->done);  // its completion was dropped by the generation
}

TEST_F(Road, ARefusedPrinterLeavesTheStateIdleWithTheMessage) {
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] { return workOf(*app).mdoc != nullptr; })) << app->errorMsg;
  app->prefs.Printer = "Anycubic Photon Mono M3";
  EXPECT_FALSE(app->rooms->sliceable(*app));
  runPrepare(*app, workOf(*app).mdoc);
  const prepState& pp = workOf(*app).mdoc->pp;
  EXPECT_FALSE(pp.busy);
  EXPECT_TRUE(pp.warn);
  EXPECT_EQ(pp.msg, "Quillomer can only write files for the Anycubic Photon Mono M7 so far");
  app->prefs.Printer = "Anycubic Photon Mono M7 Pro";
  EXPECT_TRUE(app->rooms->sliceable(*app));
}

TEST_F(Road, RefusalsAndFailuresShowTheirJobWindowWithTheStepAndTheReason) {
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] { return workOf(*app).mdoc && !workOf(*app).mdoc->busy; })) << app->errorMsg;
  std::shared_ptr<meshDoc> d = workOf(*app).mdoc;

  // Supports for a model moved past the plate edge: the run fails before
  // its first step; the window names that step and the reason.
  d->pp.supports = true;
  d->pp.x = 200;
  runPrepare(*app, d);
  ASSERT_TRUE(pump([&] { return !d->pp.busy; }));
  EXPECT_TRUE(d->pp.warn);
  EXPECT_NE(d->pp.msg.find("does not fit on the Anycubic Photon Mono M7"), std::string::npos)
      << d->pp.msg;
  std::shared_ptr<job> j = jobOf(*app, *d);
  ASSERT_TRUE(j);
  EXPECT_TRUE(j->active());
  EXPECT_TRUE(j->failed());
  {
    std::lock_guard l(j->mu);
    EXPECT_EQ(j->title(), "Supports failed");
    EXPECT_EQ(j->failedAt, 1);
    EXPECT_EQ(j->msg, d->pp.msg);
    EXPECT_EQ(j->rowLocked(1, job::clock::now(), 0, 0).right, "failed");
    EXPECT_EQ(j->rowLocked(2, job::clock::now(), 0, 0).right, "not run");
  }
  EXPECT_FALSE(d->pp.res);

  // Two objects on one spot: the save is refused at once, in the window.
  d->pp.x = 0;
  duplicate(*app, d);
  ASSERT_EQ(workOf(*app).plate.size(), 2u);
  workOf(*app).plate[1]->pp.x = 0;
  workOf(*app).plate[1]->pp.y = 0;
  workOf(*app).plate[1]->apply(workOf(*app).plate[1]->curName, workOf(*app).plate[1]->cur);
  d->apply(d->curName, d->cur);
  ASSERT_FALSE(overlapping(*app).empty());
  workOf(*app).mdoc = d;
  prepare(*app, d, (dir / "both.pm7").string(), false);
  EXPECT_FALSE(d->pp.busy);
  EXPECT_EQ(d->pp.msg, "Objects 1 and 2 overlap: arrange them first (Move > Arrange).");
  j = jobOf(*app, *d);
  ASSERT_TRUE(j);
  EXPECT_TRUE(j->active());
  std::lock_guard l(j->mu);
  EXPECT_TRUE(j->done);
  EXPECT_EQ(j->title(), "Slicing failed");
  EXPECT_EQ(j->msg, d->pp.msg);
}

// The print settings a save run would slice with cannot print: it is
// refused at once, in the window, naming each setting, and no file is made.
TEST_F(Road, ASaveWithSettingsThatCannotPrintIsRefusedNamingTheSetting) {
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] { return workOf(*app).mdoc && !workOf(*app).mdoc->busy; })) << app->errorMsg;
  std::shared_ptr<meshDoc> d = workOf(*app).mdoc;
  prepSync(*app, *d);
  const pm7::Settings good = d->pp.set;
  ASSERT_TRUE(good.TwoStage());
  struct Case {
    double pm7::Settings::*field;
    const char* told;
  } cases[] = {{&pm7::Settings::Exposure, "Exposure 0 s: no layer would cure"},
               {&pm7::Settings::LiftSpeed, "Peel speed 0 mm/s: the plate would never rise"},
               {&pm7::Settings::RetractSpeed, "Last mm down at 0 mm/s"}};
  const fs::path out = dir / "refused.pm7";
  for (const Case& c : cases) {
    d->pp.set = good;
    d->pp.set.*c.field = 0;
    prepare(*app, d, out.string(), false);
    EXPECT_FALSE(d->pp.busy) << c.told;
    EXPECT_TRUE(d->pp.warn) << c.told;
    EXPECT_NE(d->pp.msg.find("cannot print"), std::string::npos) << d->pp.msg;
    EXPECT_NE(d->pp.msg.find(c.told), std::string::npos) << d->pp.msg;
    std::shared_ptr<job> j = jobOf(*app, *d);
    ASSERT_TRUE(j);
    std::lock_guard l(j->mu);
    EXPECT_TRUE(j->done);
    EXPECT_EQ(j->title(), "Slicing failed");
    EXPECT_EQ(j->msg, d->pp.msg);
  }
  EXPECT_FALSE(fs::exists(out));
  // The Slice button says so before it asks for a file.
  d->pp.set = good;
  d->pp.set.Exposure = 0;
  sliceSave(*app, d);
  app->queue->run();
  EXPECT_FALSE(app->fb.req) << "no file asked for";
  EXPECT_NE(d->pp.msg.find("Exposure 0 s: no layer would cure"), std::string::npos) << d->pp.msg;
  {
    std::shared_ptr<job> j = jobOf(*app, *d);
    ASSERT_TRUE(j);
    std::lock_guard l(j->mu);
    EXPECT_EQ(j->title(), "Slicing failed");
  }
  // The same settings made good again save.
  d->pp.set = good;
  prepare(*app, d, out.string(), false);
  ASSERT_TRUE(pump([&] { return !d->pp.busy; }));
  EXPECT_EQ(d->pp.saved, out.string()) << d->pp.msg;
}

// While the selected model is being prepared the Slice button waits, and
// says for what; the Slice command does nothing meanwhile.
TEST_F(Road, SlicingWaitsWhileTheSelectedModelIsPrepared) {
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] { return workOf(*app).mdoc && !workOf(*app).mdoc->busy; })) << app->errorMsg;
  std::shared_ptr<meshDoc> d = workOf(*app).mdoc;
  EXPECT_EQ(sliceWaitText(*app), "");
  d->pp.supports = true;
  runPrepare(*app, d);
  ASSERT_TRUE(d->pp.busy);  // until its completion is taken from the queue
  const std::string name = fs::path(d->path).filename().string();
  EXPECT_EQ(sliceWaitText(*app),
            "Wait until " + name + " is done (preparing): slicing now would cancel it.");
  EXPECT_EQ(app->rooms->sliceWait(*app), sliceWaitText(*app));
  app->run(command::slice);
  ASSERT_TRUE(pump([&] { return !d->pp.busy; }));
  EXPECT_FALSE(app->fb.req) << "no file asked for while the run was in flight";
  EXPECT_EQ(sliceWaitText(*app), "");
  app->run(command::slice);  // now it asks for the file
  app->queue->run();
  EXPECT_TRUE(app->fb.req);
}

TEST_F(Road, TheLayerPreviewSlicesThePlateAtAQuarterOnceItIsShown) {
  makeApp();
  app->Open(blockSTL());
  ASSERT_TRUE(pump([&] { return workOf(*app).mdoc && !workOf(*app).mdoc->busy; })) << app->errorMsg;
  previewState& pv = *workOf(*app).preview;
  app->sh.ws = workspaceTab::prepare;
  app->sh.mode() = viewMode::view3D;  // Prepare in 3D alone: the layers are not visible
  for (int i = 0; i < 3; i++) updatePreview(*app);
  EXPECT_TRUE(pv.want.empty());

  app->sh.mode() = viewMode::layers;
  ASSERT_TRUE(pump([&] {
    updatePreview(*app);
    return pv.d != nullptr;
  })) << pv.err;
  EXPECT_EQ(pv.key, previewKey(*app, *workOf(*app).mdoc));
  EXPECT_EQ(app->rooms->previewDoc(*app), pv.d);
  EXPECT_EQ(currentDoc(*app), pv.d);  // the viewer works on the preview
  const slice::File& f = *pv.d->file;
  EXPECT_EQ(f.Printer.ResX, 13312 / 4);
  // As the current orientation stands the block: its height in 0.1 mm layers.
  const meshDoc& d = *workOf(*app).mdoc;
  const mesh::Box b = d.full.RotatedBounds(d.cur.Rot(), d.scale);
  const int64_t layers = std::llround((b.Hi.Z - b.Lo.Z) / 0.1);
  EXPECT_EQ(f.LayerCount(), layers);
  EXPECT_EQ(pv.d->layer, layers / 2);
  EXPECT_FLOAT_EQ(pv.bottom, 0);

  // Another printer: refused with the message, nothing sliced.
  app->prefs.Printer = "Anycubic Photon Mono M3";
  const int gen = pv.gen;
  updatePreview(*app);
  EXPECT_EQ(pv.err, "Layer preview is available for the Anycubic Photon Mono M7.");
  EXPECT_EQ(pv.gen, gen);
}

}  // namespace
}  // namespace ui
