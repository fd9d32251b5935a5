// The Analyze workspace's logic without a window: the verdict and the
// buttons of a finding, the advice cache, report names, the report export
// end to end, word wrapping, the file information rows and the layer plots'
// navigation and markers.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "core/file.h"
#include "core/testdir.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws.h"
#include "format/pws/pws_testfile.h"
#include "resin/resin.h"
#include "resin/store.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/viewer/analyze.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/info.h"
#include "ui/viewer/plots.h"
#include "ui/viewer/suggest.h"
#include "ui/viewer/viewerfixture_test.h"

namespace ui {
namespace {
namespace fs = std::filesystem;
using namespace std::chrono_literals;

using testfix::pumpUntil;

fs::path freshDir(const std::string& name) { return testfix::freshDir(name, "quillomer-an"); }

std::vector<std::string> labels(const std::vector<issueAction>& a) {
  std::vector<std::string> out;
  for (const issueAction& x : a) out.push_back(x.label);
  return out;
}

TEST(Summary, VerdictCountsWarningsWithTheRightEnding) {
  verdictText v = verdictFor(0, false);
  EXPECT_EQ(v.title, "Ready to print");
  EXPECT_EQ(v.badge, "\xE2\x9C\x93");
  v = verdictFor(1, false);
  EXPECT_EQ(v.title, "1 thing to fix before printing");
  EXPECT_EQ(v.line, "Show jumps to the spot. Fix them in the slicer, then open the file again.");
  v = verdictFor(2, true);
  EXPECT_EQ(v.title, "2 things to fix before printing");
  EXPECT_EQ(v.line, "Show jumps to the spot; the button next to it fixes it.");
  EXPECT_EQ(v.badge, "2");

  v = cannotPrintVerdict("it has no layers", 1);
  EXPECT_EQ(v.title, "This file cannot be printed");
  EXPECT_EQ(v.line, "It has no layers.");
  EXPECT_EQ(v.badge, "!");
  EXPECT_EQ(v.n, 1);

  advice::Advice a;
  a.Items = {{resin::Severity(1), "Tip", "", -1}, {resin::Severity(0), "Info", "", -1}};
  EXPECT_EQ(warnings(a), 0);  // tips and information leave it ready to print
  a.Items.push_back({resin::Severity(2), "Islands", "", 4});
  EXPECT_EQ(warnings(a), 1);
}

TEST(Summary, FindingButtonsDependOnLayerTopicAndDocument) {
  const std::string e = "\xE2\x80\xA6";
  struct Case {
    const char* topic;
    int64_t layer;
    bool model;
    std::vector<std::string> want;
  } cases[] = {
      {"Islands", 12, false, {"Show"}},
      {"Exposure", -1, false, {"Resin" + e}},
      {"Islands", 12, true, {"Show", "Add supports"}},
      {"Area jump", 3, true, {"Show", "Re-orient" + e}},
      {"Peel force", -1, true, {"Re-orient" + e}},
      {"Suction cups", 9, true, {"Show", "Add holes" + e}},
      {"Exposure", -1, true, {"Print settings" + e}},
      {"Cannot print", -1, false, {}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(labels(issueActionLabels(c.topic, c.layer, c.model)), c.want) << c.topic;
}

TEST(ReportExport, ProposedNameDropsOnlyTheFileExtension) {
  struct Case {
    const char* path;
    const char* want;
  } cases[] = {
      {"/home/u/model.pwmx", "/home/u/model-report.html"},
      {"data/printfile", "data/printfile-report.html"},
      {"/x/old.files/part", "/x/old.files/part-report.html"},
      {"C:\\prints\\old.v2\\part", "C:\\prints\\old.v2\\part-report.html"},
      {"C:\\prints\\part.pm7", "C:\\prints\\part-report.html"},
      {"a.b.pm7", "a.b-report.html"},
  };
  for (const Case& c : cases) EXPECT_EQ(reportName(c.path), c.want);
}

TEST(WordWrap, WordsFillLinesAndLongWordsStandAlone) {
  struct Case {
    const char* text;
    size_t w;
    const char* want;
  } cases[] = {
      {"a bb ccc", 4, "a bb\nccc"},
      {"abcdefgh ab", 4, "abcdefgh\nab"},
      {"  one \t\n\n  two  ", 40, "one two"},
      {"one\xC2\xA0two\xE2\x80\x83three", 40, "one two three"},  // Unicode spaces
      {"", 4, ""},
      {"abcd ef", 4, "abcd\nef"},  // a line may reach w + 1 only with the space
  };
  for (const Case& c : cases) EXPECT_EQ(wrap(c.text, c.w), c.want) << c.text;
}

// A print file in memory: three layers, a printer, a summary.
std::shared_ptr<slice::File> memFile() {
  auto f = std::make_shared<slice::File>();
  f->Path = "/prints/part.pm7";
  f->Format = "pm7";
  f->Printer = {"Anycubic Photon Mono M7 Pro", 100, 50, 22.0, 22.0, 230};
  f->Summary.Software = "ourslicer";
  f->Summary.PrintTime = std::chrono::seconds(59 * 60 + 40);
  f->Summary.VolumeML = 1.5;
  for (int i = 0; i < 3; i++) f->Layers.push_back({i, 0.05 * i, 0.05, 2, 6, 3});
  return f;
}

std::shared_ptr<analysis::Stats> memStats() {
  auto s = std::make_shared<analysis::Stats>();
  s->AreaMM2 = {10, 20, 15};
  s->CavityArea = {0, 0, 0};
  s->CavityHoles.resize(3);
  s->IslandsCount = {0, 0, 0};
  s->VolumeML = 2.25;
  s->MaxArea = 20;
  s->MaxLayer = 1;
  return s;
}

// The value of the row with this label; "<none>" without one.
std::string value(const std::vector<infoRow>& rows, const std::string& label) {
  for (const infoRow& x : rows)
    if (x.label == label) return x.value;
  return "<none>";
}

TEST(FileInfo, TablesShowTheFileAndTheMeasuredRowsOnceAnalysed) {
  auto f = memFile();
  const slice::Settings s = f->Settings();
  std::vector<infoRow> rows = printRows(*f, s, nullptr);
  EXPECT_EQ(value(rows, "Height"), "0.15 mm");
  EXPECT_EQ(value(rows, "Print time (slicer)"), "1h 00m");  // 59 min 40 s rounds up
  EXPECT_EQ(value(rows, "Volume (measured)"), "<none>");
  EXPECT_EQ(value(rows, "Cost (slicer)"), "<none>");
  rows = printRows(*f, s, memStats().get());
  EXPECT_EQ(value(rows, "Volume (measured)"), "2.25 ml");
  EXPECT_EQ(value(rows, "Largest layer"), "20 mm\xC2\xB2 @ 1");

  EXPECT_EQ(fileRows(*f), (std::vector<infoRow>{
                              {"Name", "part.pm7"}, {"Format", "pm7"}, {"Slicer", "ourslicer"}}));
  const std::vector<infoRow> pr = printerRows(f->Printer);
  EXPECT_EQ(value(pr, "Resolution"), "100 \xC3\x97 50 px");
  EXPECT_EQ(value(pr, "Plate"), "2.2 \xC3\x97 1.1 mm");

  // What the file does not state is left out or shown as a dash, never as
  // an empty name or "Max Z 0 mm".
  slice::File unnamed;
  unnamed.Path = f->Path;
  unnamed.Printer = f->Printer;
  unnamed.Printer.Name.clear();
  unnamed.Printer.BuildZ = 0;
  EXPECT_EQ(value(fileRows(unnamed), "Slicer"), "\xE2\x80\x93");
  EXPECT_EQ(value(printerRows(unnamed.Printer), "Model"), "<none>");
  EXPECT_EQ(value(printerRows(unnamed.Printer), "Max Z"), "<none>");
  EXPECT_EQ(printerRows(unnamed.Printer).size(), 3u);
  unnamed.Printer.Name = "Photon Mono X";
  unnamed.Printer.BuildZ = 245;
  EXPECT_EQ(value(printerRows(unnamed.Printer), "Model"), "Photon Mono X");
  EXPECT_EQ(value(printerRows(unnamed.Printer), "Max Z"), "245 mm");

  slice::File empty;
  rows = printRows(empty, empty.Settings(), nullptr);
  EXPECT_EQ(value(rows, "Layers"), "0");
  EXPECT_EQ(value(rows, "Height"), "0.00 mm");
  EXPECT_EQ(value(rows, "Print time (slicer)"), "\xE2\x80\x93");
}

// A Photon Workshop file as the printers' slicers write it: header and
// every layer lift 6 mm at 3.0 mm/s, 426 layers, 40 minutes stated, no
// slicer named, no build height.
TEST(FileInfo, PhotonWorkshopFileShowsItsLiftAndPrintTimeAsStated) {
  pws::TestFile t;
  t.MachineName = "Anycubic Photon Mono X";
  t.LiftHeightMM = 6;
  t.LiftSpeedMMPerS = 3;
  t.BottomLayers = 4;
  t.PrintTimeS = 40 * 60;
  t.VolumeML = 12.5f;
  std::vector<uint8_t> px(16 * 8, 0);
  for (int x = 2; x < 12; ++x) px[size_t(3 * 16 + x)] = 255;
  for (int i = 0; i < 426; ++i) {
    pws::TestLayer l;
    l.Image = pw0::Encode(px);
    l.LiftHeightMM = 6;
    l.ExposureS = i < 4 ? 30 : 2.5f;
    t.Layers.push_back(l);
  }
  auto f = pws::OpenMemory(pws::BuildTestFile(t));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  const std::vector<infoRow> rows = printRows(*f, f->Settings(), nullptr);
  EXPECT_EQ(value(rows, "Lift"), "6.0 mm @ 3.0 mm/s");
  EXPECT_EQ(value(rows, "Print time (slicer)"), "40m");
  EXPECT_EQ(value(rows, "Layers"), "426");
  EXPECT_EQ(value(rows, "Bottom exposure"), "30.0 s \xC3\x97 4 layers");
  slice::Settings one = f->Settings();
  one.BottomLayers = 1;
  EXPECT_EQ(value(printRows(*f, one, nullptr), "Bottom exposure"), "30.0 s \xC3\x97 1 layer");
  EXPECT_EQ(value(fileRows(*f), "Slicer"), "\xE2\x80\x93");
  EXPECT_EQ(value(printerRows(f->Printer), "Model"), "Anycubic Photon Mono X");
  EXPECT_EQ(value(printerRows(f->Printer), "Max Z"), "<none>");
}

// The rows of a file whose layers all share one exposure, and of a version
// 516 file lifting in two stages.
TEST(FileInfo, RowsShowTheLayersOwnSettingsAndBothLiftStages) {
  pws::TestFile t;
  for (int i = 0; i < 20; ++i) {
    pws::TestLayer l;
    l.Image = pw0::Encode(std::vector<uint8_t>(16 * 8, 255));
    t.Layers.push_back(l);
  }
  auto same = pws::OpenMemory(pws::BuildTestFile(t));
  ASSERT_TRUE(same.ok()) << same.error().Message();
  std::vector<infoRow> rows = printRows(*same, same->Settings(), nullptr);
  EXPECT_EQ(value(rows, "Layer height"), "0.050 mm");
  EXPECT_EQ(value(rows, "Bottom exposure"), "none, every layer 2.50 s");
  EXPECT_EQ(value(rows, "Normal exposure"), "2.50 s");
  EXPECT_EQ(value(rows, "Lift"), "6.0 mm @ 3.0 mm/s");

  t.ExtraNormal = pws::TestLiftStages{2, 2, 1, 1.5f, 6, 1, 1.5f};
  auto two = pws::OpenMemory(pws::BuildTestFile(t));
  ASSERT_TRUE(two.ok()) << two.error().Message();
  rows = printRows(*two, two->Settings(), nullptr);
  EXPECT_EQ(value(rows, "Lift"), "2.0 mm @ 1.0 mm/s + 6.0 mm @ 1.0 mm/s");
}

TEST(FileInfo, LiftResinRowsAndPreviewScale) {
  EXPECT_EQ(liftText(6, 3, 0, 0), "6.0 mm @ 3.0 mm/s");
  EXPECT_EQ(liftText(6, 3, 2, 0), "6.0 mm @ 3.0 mm/s");  // a stage without speed is none
  EXPECT_EQ(liftText(6, 3, 2, 1.5), "6.0 mm @ 3.0 mm/s + 2.0 mm @ 1.5 mm/s");

  resin::Profile p;
  p.Currency = "EUR";
  EXPECT_EQ(resinRows(p, 10),
            (std::vector<infoRow>{{"Cost", "set the bottle price in the profile"}}));
  p.Price = 30;
  EXPECT_EQ(resinRows(p, 10),
            (std::vector<infoRow>{{"Cost", "set the bottle price in the profile"}}));
  p.BottleML = 1000;
  p.Density = 1.1;
  EXPECT_EQ(resinRows(p, 10), (std::vector<infoRow>{{"Weight", "11.0 g"},
                                                    {"Cost",
                                                     "\xE2\x82\xAC"
                                                     "0.30"}}));

  EXPECT_NEAR(previewScale(1920, 1080, 1600, 1000), 0.7 * 1000 / 1080, 1e-6);
  EXPECT_EQ(previewScale(224, 168, 1600, 1000), 1.0f);
}

TEST(LayerPlots, PositionsRoundToLayersAndClicksFindTheNearestIsland) {
  struct Case {
    double x;
    int want;
  } cases[] = {{12.4, 12}, {12.5, 13}, {12.6, 13}, {-3, -2}, {-0.4, 0}, {NAN, 0}, {1e300, INT_MAX}};
  for (const Case& c : cases) EXPECT_EQ(layerAt(c.x), c.want) << c.x;

  std::vector<analysis::Island> shown(3);
  shown[0].Layer = 10, shown[1].Layer = 38, shown[2].Layer = 42;
  EXPECT_EQ(nearestIsland(shown, 40), 1);  // 2 against 2: the earlier wins
  EXPECT_EQ(nearestIsland(shown, 41), 2);
  EXPECT_EQ(nearestIsland(shown, -5), 0);
  EXPECT_EQ(nearestIsland({}, 40), -1);

  shown[0].AreaMM2 = 0.5, shown[1].AreaMM2 = 2, shown[2].AreaMM2 = 3;
  const std::vector<float> area(40, 7.0f);  // layer 42 lies beyond it
  std::vector<float> xs{99}, ys;
  islandMarkers(shown, &area, xs, ys);
  EXPECT_EQ(xs, (std::vector<float>{10, 38, 42}));
  EXPECT_EQ(ys, (std::vector<float>{7, 7, 0}));
  islandMarkers(shown, nullptr, xs, ys);
  EXPECT_EQ(ys, (std::vector<float>{0.5f, 2, 3}));
}

// An application with the built-in resins and a document made in memory.
struct fixture {
  std::unique_ptr<App> app = NewApp(Host{});
  std::shared_ptr<document> d = std::make_shared<document>();
  fixture() {
    auto cat = resin::Catalog();
    EXPECT_TRUE(cat.ok());
    app->resins.emplace();
    app->resins->Profiles = *cat;
    d->file = memFile();
    d->settings = d->file->Settings();
    d->stats = memStats();
  }
};

TEST(AdviceCache, RebuildsWhenOldOrWhenAnInputChanges) {
  fixture fx;
  App& app = *fx.app;
  document& d = *fx.d;
  const auto t0 = std::chrono::steady_clock::now();
  auto a = adviceFor(app, d, t0);
  ASSERT_TRUE(a);
  EXPECT_EQ(adviceFor(app, d, t0 + 300ms), a);
  EXPECT_EQ(adviceFor(app, d, t0 + 500ms), a);  // not more than 500 ms yet
  auto b = adviceFor(app, d, t0 + 501ms);       // strictly more: rebuilt
  EXPECT_NE(b, a);
  d.issues.minArea = 0.5f;  // a threshold moves: rebuilt on the same frame
  auto c = adviceFor(app, d, t0 + 502ms);
  EXPECT_NE(c, b);
  app.prefs.Resin = app.resins->Profiles.back()->Name;  // another resin
  auto e = adviceFor(app, d, t0 + 503ms);
  EXPECT_NE(e, c);
  app.resins->Profiles.pop_back();  // the store shrinks (and the active resin with it)
  EXPECT_NE(adviceFor(app, d, t0 + 504ms), e);

  // Distinct inputs give distinct keys.
  analysis::Stats s1, s2;
  resin::Profile r;
  EXPECT_NE(adviceKey(&s1, &r, 0, 2, 5), adviceKey(&s2, &r, 0, 2, 5));
  EXPECT_NE(adviceKey(&s1, &r, 0, 2, 5), adviceKey(nullptr, &r, 0, 2, 5));
  EXPECT_NE(adviceKey(&s1, &r, 0, 2, 5), adviceKey(&s1, nullptr, 0, 2, 5));
  EXPECT_NE(adviceKey(&s1, &r, 0, 2, 5), adviceKey(&s1, &r, 0, 2.0001f, 5));
  EXPECT_NE(adviceKey(&s1, &r, 0, 2, 5), adviceKey(&s1, &r, 0, 2, 6));
  EXPECT_EQ(adviceKey(&s1, &r, 0.25f, 2, 5), adviceKey(&s1, &r, 0.25f, 2, 5));
}

TEST(ReportExport, CapturedInputIsTheStateAtTheRequest) {
  fixture fx;
  App& app = *fx.app;
  app.host.Version = "v9";
  reportJob j = captureReport(app, *fx.d);
  ASSERT_TRUE(j.adv && j.resin);
  EXPECT_EQ(j.stats, fx.d->stats);
  EXPECT_EQ(j.version, "v9");
  EXPECT_TRUE(j.snap.Pix.empty());  // the 3D view was never drawn
  EXPECT_EQ(j.input().Snapshot, nullptr);
  // Editing the profile afterwards changes nothing the report reads.
  const std::string name = j.resin->Name;
  app.resin()->Name = "renamed";
  EXPECT_EQ(j.resin->Name, name);
  for (const advice::ResinOption& o : j.adv->Options) EXPECT_NE(o.Profile, app.resin());
}

TEST(ReportExport, WritesTheFileOrSaysWhyNot) {
  fixture fx;
  const fs::path dir = freshDir("write");
  reportJob j = captureReport(*fx.app, *fx.d);
  const fs::path ok = dir / "r.html";
  { std::ofstream(ok) << std::string(100000, 'x'); }  // an older, longer file is truncated
  ASSERT_TRUE(writeReport(ok.string(), j.input()).ok());
  std::ifstream in(ok);
  std::stringstream ss;
  ss << in.rdbuf();
  EXPECT_NE(ss.str().find("<html"), std::string::npos);
  EXPECT_EQ(ss.str().find("xxxxxxxx"), std::string::npos);
  EXPECT_TRUE(core::TemporariesIn(dir).empty());

  core::Status st = writeReport((dir / "no" / "such" / "r.html").string(), j.input());
  ASSERT_FALSE(st.ok());
  EXPECT_NE(st.error().Message().find("no/such/r.html"), std::string::npos);
  report::Input bad = j.input();
  bad.Advice = nullptr;  // a render failure writes nothing and keeps an older report
  EXPECT_FALSE(writeReport((dir / "bad.html").string(), bad).ok());
  EXPECT_FALSE(fs::exists(dir / "bad.html"));
  EXPECT_FALSE(writeReport(ok.string(), bad).ok());
  EXPECT_EQ(core::ReadFile(ok).value(), ss.str());
}

TEST(ReportExport, ExportAsksForTheNameAndReportsTheOutcome) {
  const fs::path dir = freshDir("export");
  pm7::testdata::Plate plate{.W = 320, .H = 160, .Parts = 3, .Seed = 5};
  const fs::path file = dir / "part.pm7";
  ASSERT_TRUE(pm7::testdata::Save(file, pm7::testdata::MakeJob(plate, 10, 2), 2).ok());
  auto app = NewApp(Host{});
  app->configDir = dir / "config";
  fs::create_directories(app->configDir);
  exportReport(*app);  // nothing open: nothing happens
  app->runQueue();
  EXPECT_FALSE(app->fb.req);

  app->Open(file.string());
  ASSERT_TRUE(pumpUntil(*app, [&] { return openDoc(*app) && openDoc(*app)->stats; }));
  exportReport(*app);
  app->runQueue();
  ASSERT_TRUE(app->fb.req);
  EXPECT_EQ(app->fb.title, "Export report");
  EXPECT_EQ(app->fb.name, "part-report.html");
  EXPECT_EQ(fs::path(app->fb.dir), dir);
  ASSERT_TRUE(app->fb.pick((dir / "Report").string()));  // the extension is added
  ASSERT_TRUE(pumpUntil(*app, [&] { return !app->status.empty(); }));
  EXPECT_EQ(app->status, "Report saved: " + (dir / "Report.html").string());
  EXPECT_EQ(app->errorMsg, "");
  EXPECT_GT(fs::file_size(dir / "Report.html"), 1000u);
  closeSliced(*app);
  app->tasks->wait();
}

}  // namespace
}  // namespace ui
