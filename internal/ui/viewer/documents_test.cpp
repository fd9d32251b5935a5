// Sliced-file documents in the application, without a window: opening a
// .pm7 made by our own writer, its background analysis and layer decode,
// identity checks of posted results, closing while tasks run, and the lists
// built from the statistics.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "core/testdir.h"
#include "format/pm7/testdata.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/shell/prefs.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/viewerfixture_test.h"

namespace ui {
namespace {
namespace fs = std::filesystem;

using testfix::pumpUntil;

fs::path freshDir(const std::string& name) { return testfix::freshDir(name, "quillomer-doc"); }

// A small plate with parts that start in mid-air and a hollow one.
fs::path writeFixture(const fs::path& dir, const std::string& name, int64_t layers) {
  pm7::testdata::Plate plate{.W = 320, .H = 160, .Parts = 4, .Seed = 3};
  fs::path p = dir / name;
  EXPECT_TRUE(pm7::testdata::Save(p, pm7::testdata::MakeJob(plate, layers, 2), 2).ok());
  return p;
}

struct titles {
  std::vector<std::string> seen;
};

std::unique_ptr<App> newApp(const fs::path& config, std::shared_ptr<titles> t) {
  Host h;
  h.SetTitle = [t](const std::string& s) { t->seen.push_back(s); };
  auto app = NewApp(std::move(h));
  app->configDir = config;
  return app;
}

bool settled(const App& app) {
  return openDoc(app) && openDoc(app)->stats && openDoc(app)->view.vol && !openDoc(app)->pending &&
         openDoc(app)->viewer->shown >= 0;
}

TEST(Documents, DroppedFileOpensAnalysesAndIsRemembered) {
  fs::path dir = freshDir("open");
  fs::path file = writeFixture(dir, "a.pm7", 12);
  auto t = std::make_shared<titles>();
  auto app = newApp(dir / "config", t);
  fs::create_directories(dir / "config");
  app->Drop({file.string(), (dir / "b.pm7").string()});
  app->runQueue();
  EXPECT_EQ(app->load->get().first, "a.pm7");
  EXPECT_EQ(app->status, "Opening a.pm7...");
  ASSERT_TRUE(pumpUntil(*app, [&] { return settled(*app); }));

  EXPECT_EQ(app->errorMsg, "");
  EXPECT_EQ(app->load->get().first, "");  // the loading screen is gone
  EXPECT_EQ(app->status, "");
  EXPECT_EQ(app->title, "a.pm7 \xE2\x80\x94 Quillomer");
  ASSERT_FALSE(t->seen.empty());
  EXPECT_EQ(t->seen.back(), app->title);
  EXPECT_EQ(app->sh.ws, workspaceTab::preview);
  EXPECT_EQ(app->sh.mode(workspaceTab::preview), viewMode::layers);

  // The statistics are those of the file, and the lists follow the filters.
  const document& d = *openDoc(*app);
  auto direct = analysis::Analyze({}, *d.file);
  ASSERT_TRUE(direct.ok());
  EXPECT_FALSE(direct->Islands.empty());  // the fixture has parts starting in mid-air
  EXPECT_EQ(d.stats->Islands, direct->Islands);
  EXPECT_EQ(d.stats->Cavities, direct->Cavities);
  EXPECT_EQ(d.plots.area.size(), 12u);
  EXPECT_EQ(d.plots.exposure.size(), 12u);
  EXPECT_EQ(app->issueCount(), int(d.issues.shown.size() + d.cavs.shown.size()));
  EXPECT_FALSE(app->progress().active);

  // The shown layer is the first, decoded at full size.
  EXPECT_EQ(d.viewer->shown, 0);
  EXPECT_EQ(d.viewer->front.size(), 320u * 160u);

  std::vector<figure> figs = app->statusStats();
  ASSERT_FALSE(figs.empty());
  EXPECT_EQ(figs.front().label, "print time (slicer)");
  EXPECT_EQ(figs.back().value, "12");
  EXPECT_EQ(figs.back().label, "layers @ 0.05 mm");

  // Recorded first in the recent files, as an absolute path, and saved.
  ASSERT_FALSE(app->prefs.Recent.empty());
  EXPECT_EQ(app->prefs.Recent.front(), fs::absolute(file).string());
  EXPECT_EQ(loadPrefs(dir / "config").Recent, app->prefs.Recent);
  EXPECT_TRUE(core::TemporariesIn(dir / "config").empty());

  closeSliced(*app);
  EXPECT_EQ(app->title, "Quillomer");
  app.reset();
  fs::remove_all(dir);
}

TEST(Documents, RecentListKeepsTenDistinctNewestFirst) {
  fs::path dir = freshDir("recent");
  auto app = newApp(dir, std::make_shared<titles>());
  for (int i = 0; i < 12; i++) app->addRecent((dir / ("f" + std::to_string(i))).string());
  app->addRecent((dir / "f5").string());
  ASSERT_EQ(app->prefs.Recent.size(), 10u);
  EXPECT_EQ(app->prefs.Recent[0], (dir / "f5").string());
  EXPECT_EQ(app->prefs.Recent[1], (dir / "f11").string());
  EXPECT_EQ(std::count(app->prefs.Recent.begin(), app->prefs.Recent.end(), (dir / "f5").string()),
            1);
  EXPECT_EQ(loadPrefs(dir).Recent, app->prefs.Recent);
  app.reset();
  fs::remove_all(dir);
}

TEST(Documents, ClosingWhileTasksRunDropsTheirResultsAndFreesTheFileAfterThem) {
  fs::path dir = freshDir("close");
  fs::path file = writeFixture(dir, "a.pm7", 60);
  auto app = newApp(dir, std::make_shared<titles>());
  app->OpenAt(file.string(), 0);
  ASSERT_TRUE(pumpUntil(*app, [&] { return openDoc(*app) != nullptr; }));
  // The analysis and the first decode were just started; close at once.
  std::weak_ptr<slice::File> f = openDoc(*app)->file;
  std::weak_ptr<document> w = openDoc(*app);
  closeSliced(*app);
  EXPECT_TRUE(w.expired());  // nothing on the interface side holds it
  app->tasks->wait();        // analysis, decode and the closing task end
  app->runQueue();           // their late results are dropped
  EXPECT_EQ(app->errorMsg, "");
  EXPECT_EQ(openDoc(*app), nullptr);
  EXPECT_TRUE(f.expired());
  EXPECT_EQ(app->title, "Quillomer");
  app.reset();
  fs::remove_all(dir);
}

TEST(Documents, ReplacedDocumentsResultsAreDroppedAndTheNewOnesPublished) {
  fs::path dir = freshDir("replace");
  fs::path a = writeFixture(dir, "a.pm7", 40), b = writeFixture(dir, "b.pm7", 9);
  auto app = newApp(dir, std::make_shared<titles>());
  app->OpenAt(a.string(), 0);
  ASSERT_TRUE(pumpUntil(*app, [&] { return openDoc(*app) != nullptr; }));
  std::weak_ptr<document> first = openDoc(*app);
  app->OpenAt(b.string(), 3);
  ASSERT_TRUE(pumpUntil(*app, [&] {
    return settled(*app) && openDoc(*app)->file->LayerCount() == 9 &&
           openDoc(*app)->viewer->shown == 3;
  }));
  EXPECT_EQ(app->errorMsg, "");
  EXPECT_EQ(app->title, "b.pm7 \xE2\x80\x94 Quillomer");
  EXPECT_EQ(openDoc(*app)->plots.area.size(), 9u);
  EXPECT_EQ(openDoc(*app)->layer, 3);

  // A result that names another document, gone or alive, changes nothing.
  auto fake = std::make_shared<const analysis::Stats>();
  auto before = openDoc(*app)->stats;
  analysisDone(*app, first, fake, core::Ok());
  analysisDone(*app, first, nullptr, core::Error("boom"));
  auto other = newDocument(*app, openDoc(*app)->file);
  analysisDone(*app, other, fake, core::Ok());
  layerDone(*app, other, 0, core::Error("boom"));
  EXPECT_EQ(openDoc(*app)->stats, before);
  EXPECT_EQ(app->errorMsg, "");
  app.reset();
  fs::remove_all(dir);
}

TEST(Documents, RequestsWhileADecodeRunsCollapseIntoOneMoreDecode) {
  fs::path dir = freshDir("decode");
  fs::path file = writeFixture(dir, "a.pm7", 30);
  auto app = newApp(dir, std::make_shared<titles>());
  app->OpenAt(file.string(), 0);
  ASSERT_TRUE(pumpUntil(*app, [&] { return settled(*app); }));
  layerViewer& v = *openDoc(*app)->viewer;
  const int before = v.decodes;
  for (int n = 1; n <= 25; n++) requestLayer(*app, n);
  EXPECT_EQ(v.decodes, before + 1);  // the first request; the rest wait
  requestLayer(*app, 1000);          // clamped to the last layer
  EXPECT_EQ(openDoc(*app)->layer, 29);
  ASSERT_TRUE(pumpUntil(*app, [&] { return !openDoc(*app)->pending && v.shown == 29; }));
  EXPECT_EQ(v.decodes, before + 2);
  requestLayer(*app, -5);
  EXPECT_EQ(openDoc(*app)->layer, 0);
  app.reset();
  fs::remove_all(dir);
}

TEST(Documents, FailedOpenKeepsTheShownDocumentAndShowsTheOpenersMessage) {
  fs::path dir = freshDir("fail");
  fs::path file = writeFixture(dir, "a.pm7", 5);
  std::ofstream(dir / "bad.pm7") << "not a zip";
  auto app = newApp(dir, std::make_shared<titles>());
  app->OpenAt(file.string(), 0);
  ASSERT_TRUE(pumpUntil(*app, [&] { return settled(*app); }));
  auto shown = openDoc(*app);
  app->OpenAt((dir / "bad.pm7").string(), 0);
  ASSERT_TRUE(pumpUntil(*app, [&] { return !app->errorMsg.empty(); }));
  EXPECT_EQ(openDoc(*app), shown);
  EXPECT_EQ(app->status, "");
  EXPECT_EQ(app->errorMsg.find("analysis"), std::string::npos);
  // The message names the file, as the batch run's does.
  EXPECT_EQ(app->errorMsg, (dir / "bad.pm7").string() + ": pm7: zip: not a zip file");
  app.reset();
  fs::remove_all(dir);
}

TEST(Documents, ListsFilterAndSortTheStatistics) {
  analysis::Stats s;
  auto island = [](int64_t layer, int64_t px, double area) {
    analysis::Island i;
    i.Layer = layer;
    i.Pixels = px;
    i.AreaMM2 = area;
    return i;
  };
  s.Islands = {island(2, 10, 0.005), island(3, 40, 0.2), island(3, 90, 0.4), island(7, 40, 0.2)};
  auto cavity = [](double mm3) {
    analysis::Cavity c;
    c.VolumeMM3 = mm3;
    return c;
  };
  s.Cavities = {cavity(1), cavity(5), cavity(3), cavity(5)};
  s.AreaMM2 = {1, 2, 3};
  s.CavityArea = {0, 0, 0};

  issueView iv;
  iv.minArea = 0.01f;
  iv.selected = 2;
  iv.update(s);
  EXPECT_EQ(iv.selected, -1);
  ASSERT_EQ(iv.shown.size(), 3u);  // the 0.005 mm² island is filtered out
  EXPECT_EQ(iv.shown[0].Layer, 3);
  iv.byArea = true;
  iv.refilter();
  EXPECT_EQ(iv.shown[0].Pixels, 90);
  EXPECT_EQ(iv.shown[1].Layer, 3);  // equal sizes keep their order
  EXPECT_EQ(iv.shown[2].Layer, 7);

  cavityView cv;
  cv.minVol = 2;
  cv.update(s);
  EXPECT_EQ(cv.shown, (std::vector<int>{1, 3, 2}));

  plotData p;
  p.setStats(s);
  EXPECT_EQ(p.area, (std::vector<float>{1, 2, 3}));
  EXPECT_TRUE(p.cavity.empty());
  s.CavityArea = {0, 0.5, 0};
  p.setStats(s);
  EXPECT_EQ(p.cavity, (std::vector<float>{0, 0.5f, 0}));
}

// The status bar, file info, report and plans show one print time: the
// same text, rounded to the nearest minute.
TEST(Documents, DurationsAreWholeMinutesAsEverywhere) {
  using namespace std::chrono;
  struct Case {
    nanoseconds d;
    const char* want;
  } cases[] = {{0s, "\xE2\x80\x93"},
               {-5s, "\xE2\x80\x93"},
               {29s, "0m"},
               {30s, "1m"},
               {45min, "45m"},
               {61min, "1h 01m"},
               {84min + 40s, "1h 25m"},
               {hours(25) + 59min + 31s, "26h 00m"}};
  for (const Case& c : cases) {
    EXPECT_EQ(fmtDuration(c.d), c.want) << c.d.count();
    EXPECT_EQ(fmtDuration(c.d), advice::FmtDuration(c.d));
  }
}

TEST(Documents, AnalysingTextTellsProgressThenTheFailure) {
  document d;
  d.prog->Total = 200;
  d.prog->Done = 32;
  EXPECT_EQ(analysingText(d), "Analysing... 16%");
  EXPECT_EQ(analysingText(d, "Checking the layers"), "Checking the layers... 16%");
  d.statsError = "layer 100: pw0: runs cover 7 of 64 pixels";
  EXPECT_EQ(analysingText(d), "The check failed: layer 100: pw0: runs cover 7 of 64 pixels");
}

TEST(StatusBar, MessagesShowForAFewSecondsOverThePillAndWorkGoingOnStays) {
  const std::string saved = "Report saved: /tmp/a-report.html", opening = "Opening b.pm7...";
  struct Case {
    bool progress;
    std::string status;
    double age;
    bool failed;
    int issues;
    statusRight want;
  } cases[] = {
      {true, saved, 0, false, 3, statusRight::progress},
      {false, saved, 0, false, 3, statusRight::message},
      {false, saved, kStatusSeconds - 0.1, false, 3, statusRight::message},
      {false, saved, kStatusSeconds, false, 3, statusRight::pill},
      {false, saved, 60, false, 0, statusRight::message},  // nothing else to show
      {false, opening, 60, false, 3, statusRight::message},
      {false, saved, 0, true, 0, statusRight::message},
      {false, saved, 60, true, 0, statusRight::failure},
      {false, "", 0, true, 0, statusRight::failure},
      {false, "", 0, false, 1, statusRight::pill},
      {false, "", 0, false, 0, statusRight::none},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(statusRightFor(c.progress, c.status, c.age, c.failed, c.issues), c.want)
        << c.status << " " << c.age;
  }
}

}  // namespace
}  // namespace ui
