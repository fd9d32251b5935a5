#include "ui/workspace/scripted/devreport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/support.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/fixture_test.h"
#include "ui/workspace/model/state.h"

namespace ui {
namespace {

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

TEST(DevReport, DropsPastTheEdgeCountOnlyInTheTotal) {
  support::Result r;
  r.Points.resize(3);
  r.Drops = {{{}, support::PastEdge}, {{}, support::TooLow}, {{}, support::PastEdge}};
  r.Dropped = 3;
  EXPECT_EQ(reportSupports(r),
            "report: 3 supports, 3 dropped (blocked 0, close 0, low 1, nomodel 0)\n");
}

// A block on the plate with a slab floating beside it: without supports the
// slab starts an island; with them it is held.
mesh::Mesh blockAndSlab() {
  mesh::Mesh m = testing::box(10, 10, 8);
  m.Prism({{14, 0}, {22, 0}, {22, 8}, {14, 8}}, 4, 6);
  return m;
}

class Report : public ::testing::Test {
 protected:
  // The application with the built-in resins and its settings in a folder
  // of its own.
  void SetUp() override {
    dir = std::filesystem::temp_directory_path() /
          ("quillomer-report-" + std::to_string(std::random_device{}()));
    std::filesystem::create_directories(dir);
    app->configDir = dir;
    app->rooms->loadStores(*app);
  }
  void TearDown() override {
    unsetenv("QUILLOMER_REPORT");
    unsetenv("QUILLOMER_FIX");
    app.reset();
    std::filesystem::remove_all(dir);
  }

  // Runs report frames (with the preview upkeep and the posted work) until
  // done holds or the bound is reached; returns what they printed.
  template <class F>
  std::string frames(App& app, F done) {
    ::testing::internal::CaptureStdout();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (!done() && std::chrono::steady_clock::now() < deadline) {
      devReportStep(app);
      updatePreview(app);
      app.runQueue();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return ::testing::internal::GetCapturedStdout();
  }

  std::filesystem::path dir;
  std::unique_ptr<App> app = NewApp({});
};

TEST_F(Report, AnUnsupportedModelReportsItsIslandOnceWithoutADrop) {
  setenv("QUILLOMER_REPORT", "1", 1);
  app->script = readScriptEnv();  // as a process started with it reads it
  meshDocPtr d = newMeshDoc(*app, "slab.stl", blockAndSlab(), blockAndSlab());
  d->apply("As loaded", orient::Evaluate(d->base, d->opt, {0, 0, -1}));
  workOf(*app).plate.push_back(d);
  workOf(*app).mdoc = d;
  workOf(*app).preview = std::make_shared<previewState>();
  d->pp.supports = false;
  const std::vector<std::string> l = linesOf(frames(*app, [&] { return reportOf(*app).done; }));
  ASSERT_EQ(l.size(), 2u) << d->pp.msg << workOf(*app).preview->err;
  EXPECT_EQ(workOf(*app).tool, prepTool::supports);
  EXPECT_EQ(app->sh.mode(workspaceTab::prepare), viewMode::split);
  ASSERT_TRUE(d->pp.res);
  EXPECT_FALSE(d->pp.res->Sup);
  EXPECT_EQ(l[0].rfind("report: 1 islands, hollow false, lift ", 0), 0u) << l[0];
  // The slab's underside, 4 mm up; no supports, so no drops.
  EXPECT_NE(l[1].find("nearest drop +Inf mm (why -1)"), std::string::npos) << l[1];
  const double z = std::stod(l[1].substr(l[1].find(" z ") + 3));
  EXPECT_NEAR(z, 4, 0.15) << l[1];
  const double area = std::stod(l[1].substr(l[1].find(" area ") + 6));
  EXPECT_NEAR(area, 64, 64 * 0.15) << l[1];
  // Its centre lies 7 mm right of the plate centre and 1 mm towards the near
  // edge, which is 1 mm down in image rows.
  const prep::Printer* pr = preparablePrinter(*app);
  ASSERT_TRUE(pr);
  const size_t at = l[1].find(" at ") + 4;
  EXPECT_NEAR(std::stod(l[1].substr(at)), pr->PlateW() / 2 + 7, 0.3) << l[1];
  EXPECT_NEAR(std::stod(l[1].substr(l[1].find(',', at) + 1)), pr->PlateH() / 2 + 1, 0.3) << l[1];
  // Without QUILLOMER_FIX nothing follows.
  int n = 0;
  EXPECT_EQ(frames(*app, [&] { return ++n > 50; }), "");
  testing::settle(*app);
}

TEST_F(Report, ASupportedModelIsReportedThenFixed) {
  setenv("QUILLOMER_REPORT", "1", 1);
  setenv("QUILLOMER_FIX", "1", 1);
  app->script = readScriptEnv();
  meshDocPtr d = newMeshDoc(*app, "slab.stl", blockAndSlab(), blockAndSlab());
  d->apply("As loaded", orient::Evaluate(d->base, d->opt, {0, 0, -1}));
  workOf(*app).plate.push_back(d);
  workOf(*app).mdoc = d;
  workOf(*app).preview = std::make_shared<previewState>();
  const std::vector<std::string> l = linesOf(frames(*app, [&] { return reportOf(*app).fix == 2; }));
  ASSERT_GE(l.size(), 4u) << d->pp.msg << workOf(*app).preview->err;
  ASSERT_TRUE(d->pp.res && d->pp.res->Sup) << d->pp.msg << workOf(*app).preview->err;
  EXPECT_GT(std::stoi(l[0].substr(8)), 0) << l[0];
  EXPECT_NE(l[0].find(" supports, 0 dropped (blocked 0, close 0, low 0, nomodel 0)"),
            std::string::npos);
  EXPECT_EQ(l[1].rfind("report: ", 0), 0u);
  EXPECT_NE(l[1].find(" islands, hollow false, lift "), std::string::npos) << l[1];
  EXPECT_EQ(std::find(l.begin(), l.end(), "report: fixing islands") - l.begin(),
            std::ptrdiff_t(l.size() - 2));
  EXPECT_EQ(l.back().rfind("report: after fix ", 0), 0u) << l.back();
  EXPECT_EQ(reportOf(*app).fix, 2);
  // The count agrees with the message of the fix.
  const bool allSupported = d->pp.msg == "Every island now has a support.";
  EXPECT_EQ(allSupported, l.back().find(", 0 islands; ") != std::string::npos) << l.back();
  testing::settle(*app);
}

TEST(DevReport, AfterFixCountIsTheOneTheMessageStates) {
  auto app = NewApp({});
  meshDocPtr d = testing::put(*app, 10, 10, 10);
  d->pp.res = std::make_shared<prep::Prepared>();
  d->pp.msg = "1 island could not be supported automatically";
  d->pp.fixLeft = 1;
  d->pp.islandNote = d->pp.resGen;  // the message still gives the fix's count
  // The coarser layer preview saw none.
  EXPECT_EQ(afterFixLine(*d, 0),
            "report: after fix 0 supports, 1 islands; 1 island could not be supported "
            "automatically\n");
  d->pp.islandNote = -1;  // the preview's count replaced it, or the fix failed
  d->pp.fixLeft = -1;
  d->pp.msg = "boom";
  EXPECT_EQ(afterFixLine(*d, 2), "report: after fix 0 supports, 2 islands; boom\n");
}

}  // namespace
}  // namespace ui
