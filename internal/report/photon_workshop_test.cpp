// A Photon Workshop file laid out as the printers' own slicers write them,
// read through the real reader and followed into the settings, the advice's
// time plans and the report.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <limits>

#include "advice/advice.h"
#include "core/text.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws.h"
#include "format/pws/pws_testfile.h"
#include "report/report.h"
#include "resin/resin.h"

namespace report {
namespace {

using std::chrono::minutes;

// n layers of 0.05 mm, a line lit on each, the first `bottom` exposed
// bottomS and the others exposureS; the header and every layer lift
// liftMM at speed mm/s.
pws::TestFile layout(int n, int bottom, float bottomS, float exposureS, float liftMM, float speed) {
  pws::TestFile t;
  t.LiftHeightMM = liftMM;
  t.LiftSpeedMMPerS = speed;
  t.ExposureS = exposureS;
  t.BottomExposureS = bottomS;
  t.BottomLayers = static_cast<float>(bottom);
  std::vector<uint8_t> px(16 * 8, 0);
  for (int x = 2; x < 12; ++x) px[static_cast<size_t>(3 * 16 + x)] = 255;
  for (int i = 0; i < n; ++i) {
    pws::TestLayer l;
    l.Image = pw0::Encode(px);
    l.LiftHeightMM = liftMM;
    l.ExposureS = i < bottom ? bottomS : exposureS;
    t.Layers.push_back(l);
  }
  return t;
}

slice::File opened(const pws::TestFile& t) {
  auto f = pws::OpenMemory(pws::BuildTestFile(t));
  EXPECT_TRUE(f.ok()) << f.error().Message();
  return std::move(*f);
}

// 426 layers of 0.05 mm, 4 bottom layers; header and every layer lift 6 mm
// at 3.0 mm/s, and the file's own print time is 40 minutes.
slice::File realLayout() {
  pws::TestFile t = layout(426, 4, 25, 1.5f, 6, 3);
  t.MachineName = "Anycubic Photon Mono X";
  t.PrintTimeS = 40 * 60;
  return opened(t);
}

// A profile of the file's own settings, for no printer in particular, so its
// preset plan applies.
resin::ProfilePtr sameSettings() {
  auto p = std::make_shared<resin::Profile>();
  p->Name = "Grey";
  resin::Preset pr;
  pr.LayerHeight = 0.05;
  pr.Exposure = 1.5;
  pr.OffTime = 0.5;
  pr.LiftHeight = 6;
  pr.LiftSpeed = 3;
  pr.BottomExposure = 25;
  pr.BottomLayers = {4, 4};
  p->Presets = {pr};
  return p;
}

// The page of a file with the chosen resin, without statistics.
std::string pageOf(const slice::File& f, const resin::ProfilePtr& p) {
  advice::Advice a = advice::Build(f, nullptr, p.get(), {p});
  Input in;
  in.File = &f;
  in.Advice = &a;
  in.Resin = p.get();
  auto page = Render(in);
  EXPECT_TRUE(page.ok()) << page.error().Message();
  return page.ok() ? *page : "";
}

std::string row(const std::string& page, const std::string& label) {
  const std::string open = "<dt>" + label + "</dt><dd>";
  size_t at = page.find(open);
  if (at == std::string::npos) return "<none>";
  at += open.size();
  return page.substr(at, page.find("</dd>", at) - at);
}

TEST(PhotonWorkshopFile, LiftSpeedAndPrintTimeMatchWhatTheFileStates) {
  slice::File f = realLayout();
  ASSERT_EQ(f.LayerCount(), 426);
  slice::Settings s = f.Settings();
  EXPECT_EQ(s.LiftHeight, 6);
  EXPECT_EQ(s.LiftSpeed, 3);
  EXPECT_EQ(s.BottomLayers, 4);

  resin::ProfilePtr p = sameSettings();
  advice::Advice a = advice::Build(f, nullptr, p.get(), {p});
  ASSERT_EQ(a.Plans.size(), 2u);
  const advice::Duration stated = minutes(40);
  const advice::Duration asSliced = a.Plans[0].Time;
  EXPECT_EQ(a.Plans[0].Name, "As sliced");
  EXPECT_GT(asSliced, stated / 2);
  EXPECT_LT(asSliced, stated * 2);
  // The estimate from the layers alone agrees with the file well enough to
  // be scaled to it.
  EXPECT_NE(a.TimeFactor, 1);
  EXPECT_GT(a.TimeFactor, 0.7);
  for (const advice::Item& i : a.Items) EXPECT_NE(i.Topic, "Print time") << i.Message;
}

TEST(PhotonWorkshopFile, ReportShowsTheLiftAsStated) {
  slice::File f = realLayout();
  const std::string page = pageOf(f, sameSettings());
  EXPECT_EQ(row(page, "Lift"), "6.0 mm @ 3.0 mm/s");
  EXPECT_EQ(row(page, "Slicer"), "–");
  EXPECT_EQ(row(page, "Print time (slicer)"), "40m");
  EXPECT_NE(page.find("Anycubic Photon Mono X · 426 layers · 21.30 mm · Grey"), std::string::npos);
}

TEST(PhotonWorkshopFile, ASlicerTimeFarFromOursIsShownWithWhichFigureEachPlaceUses) {
  slice::File f = realLayout();
  f.Summary.PrintTime = std::chrono::hours(5);
  resin::ProfilePtr p = sameSettings();
  advice::Advice a = advice::Build(f, nullptr, p.get(), {p});
  EXPECT_EQ(a.TimeFactor, 1);
  const std::string page = pageOf(f, p);
  const std::string ours = advice::FmtDuration(a.Plans[0].Time);
  EXPECT_EQ(row(page, "Print time (slicer)"), "5h 00m");
  EXPECT_NE(page.find("<td>As sliced</td><td class=\"n\">0.05 mm</td><td class=\"n\">426</td>"
                      "<td class=\"n\">" +
                      ours + "</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<b>Print time</b> The slicer states 5h 00m, the layers&apos; own settings "
                      "give " +
                      ours),
            std::string::npos)
      << page;
  EXPECT_EQ(page.find("times scaled"), std::string::npos);
}

resin::ProfilePtr catalogue(const std::string& name) {
  static auto all = resin::Catalog();
  for (const resin::ProfilePtr& p : *all)
    if (p->Name == name) return p;
  ADD_FAILURE() << name;
  return nullptr;
}

// 200 layers of 0.05 mm for the printer the catalogue's presets are for,
// lifting 6 mm at 3 mm/s; the first `bottom` layers exposed bottomS.
slice::File exposedFile(int bottom, float bottomS, float exposureS) {
  pws::TestFile t = layout(200, bottom, bottomS, exposureS, 6, 3);
  t.MachineName = "Anycubic Photon Mono M7 Pro";
  return opened(t);
}

// What the report says of a file's settings, and what Standard Resin's
// presets (0.05 mm: 2.0 s, 3–4 bottom layers of 25 s) find in them.
TEST(PrintFiles, SettingsAndResinFindingsComeFromTheLayersThemselves) {
  const std::string tip = "tip Layer height";
  struct Case {
    const char* name;
    int bottom;
    float bottomS, exposureS;
    std::string bottomRow;
    std::vector<std::string> findings;  // severity and setting, in order
  } cases[] = {
      // Badly under-exposed on every layer, so no layer stands apart as a
      // bottom layer.
      {"one exposure on every layer",
       0,
       0,
       1.0f,
       "none, every layer 1.00 s",
       {"warn Exposure", "warn Bottom layers", tip}},
      {"one bottom layer", 1, 25, 2.0f, "25.0 s × 1 layer", {"warn Bottom layers", tip}},
      {"normal", 4, 25, 2.0f, "25.0 s × 4 layers", {tip}},
  };
  resin::ProfilePtr standard = catalogue("Standard Resin");
  for (const Case& c : cases) {
    slice::File f = exposedFile(c.bottom, c.bottomS, c.exposureS);
    slice::Settings s = f.Settings();
    EXPECT_EQ(s.LayerHeight, 0.05) << c.name;
    EXPECT_EQ(s.Exposure, c.exposureS) << c.name;
    EXPECT_EQ(s.LiftHeight, 6) << c.name;
    EXPECT_EQ(s.LiftSpeed, 3) << c.name;

    advice::Advice a = advice::Build(f, nullptr, standard.get(), {standard});
    std::vector<std::string> got;
    for (const advice::Item& i : a.Items) {
      if (i.Topic != "Print time") got.push_back(resin::SeverityName(i.Severity) + (" " + i.Topic));
    }
    EXPECT_EQ(got, c.findings) << c.name;
    EXPECT_EQ(a.Plans[0].LayerHeight, 0.05) << c.name;

    const std::string page = pageOf(f, standard);
    EXPECT_EQ(row(page, "Layer height"), "0.050 mm") << c.name;
    EXPECT_EQ(row(page, "Exposure"), core::Sprintf("%.2f s", c.exposureS)) << c.name;
    EXPECT_EQ(row(page, "Bottom"), c.bottomRow) << c.name;
    EXPECT_EQ(row(page, "Lift"), "6.0 mm @ 3.0 mm/s") << c.name;
  }
}

// 426 layers, 4 bottom ones, each lifting 8 mm at 1 mm/s in the layer
// table, as version 516 files write it besides EXTRA.
pws::TestFile version516() {
  pws::TestFile t = layout(426, 4, 25, 2, 8, 1);
  t.MachineName = "Anycubic Photon Mono M5s";
  return t;
}

TEST(PhotonWorkshopFile, TwoStageLiftsFromExtraAreShownAndTimed) {
  const pws::TestLiftStages normal{2, 2, 1, 1.5f, 6, 1, 1.5f};
  // The time of the file as sliced: exposure, 0.5 s of rest and each stage
  // up and down at its lift speed, on every layer.
  const double bottomTime = 4 * (25 + 0.5), normalTime = 422 * (2 + 0.5);
  struct Case {
    const char* name;
    std::function<void(pws::TestFile&)> extra;
    std::string lift;
    double seconds;
  } cases[] = {
      // The bottom layers lift in one stage of the layer table's 8 mm.
      {"two stages", [&](pws::TestFile& t) { t.ExtraNormal = normal; },
       "2.0 mm @ 1.0 mm/s + 6.0 mm @ 1.0 mm/s",
       bottomTime + normalTime + 4 * 16 + 422 * (4 + 12.0)},
      {"short", [](pws::TestFile& t) { t.ExtraData = std::string(40, '\0'); }, "8.0 mm @ 1.0 mm/s",
       bottomTime + normalTime + 426 * 16.0},
      {"absent",
       [](pws::TestFile& t) {
         t.Order = {"HEADER", "PREVIEW", "LAYERDEF", "MACHINE"};
       },
       "8.0 mm @ 1.0 mm/s", bottomTime + normalTime + 426 * 16.0},
  };
  for (const Case& c : cases) {
    pws::TestFile t = version516();
    c.extra(t);
    auto f = pws::OpenMemory(pws::BuildTestFile(t));
    ASSERT_TRUE(f.ok()) << c.name << ": " << f.error().Message();
    EXPECT_EQ(row(pageOf(*f, nullptr), "Lift"), c.lift) << c.name;
    advice::Advice a = advice::Build(*f, nullptr, nullptr, {});
    EXPECT_EQ(a.Plans[0].Time, advice::RoundToMinutes(c.seconds)) << c.name;
  }
  // Both stages take as long as one of their whole height above; a faster
  // second stage shows that the estimate follows the stages.
  pws::TestFile fast = version516();
  fast.ExtraNormal = normal;
  fast.ExtraNormal->Speed2MMPerS = 6;
  auto f = pws::OpenMemory(pws::BuildTestFile(fast));
  ASSERT_TRUE(f.ok()) << f.error().Message();
  EXPECT_EQ(advice::Build(*f, nullptr, nullptr, {}).Plans[0].Time,
            advice::RoundToMinutes(bottomTime + normalTime + 4 * 16 + 422 * (4 + 2.0)));

  pws::TestFile nonsense = version516();
  nonsense.ExtraNormal = normal;
  nonsense.ExtraNormal->Height2MM = std::numeric_limits<float>::quiet_NaN();
  auto bad = pws::OpenMemory(pws::BuildTestFile(nonsense));
  ASSERT_FALSE(bad.ok());
  EXPECT_EQ(bad.error().Message(),
            "pws: EXTRA: normal layers: stage 2: lift height is not a number");
}

}  // namespace
}  // namespace report
