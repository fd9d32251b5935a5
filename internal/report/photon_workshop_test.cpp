// A Photon Workshop file laid out as the printers' own slicers write them,
// read through the real reader and followed into the settings, the advice's
// time plans and the report.
#include <gtest/gtest.h>

#include <chrono>

#include "advice/advice.h"
#include "format/pw0/pw0.h"
#include "format/pws/pws.h"
#include "format/pws/pws_testfile.h"
#include "report/report.h"

namespace report {
namespace {

using std::chrono::minutes;

// 426 layers of 0.05 mm, 4 bottom layers; header and every layer lift 6 mm
// at 3.0 mm/s, and the file's own print time is 40 minutes.
slice::File realLayout() {
  pws::TestFile t;
  t.MachineName = "Anycubic Photon Mono X";
  t.LiftHeightMM = 6;
  t.LiftSpeedMMPerS = 3;
  t.ExposureS = 1.5f;
  t.BottomExposureS = 25;
  t.BottomLayers = 4;
  t.PrintTimeS = 40 * 60;
  std::vector<uint8_t> px(16 * 8, 0);
  for (int x = 2; x < 12; ++x) px[static_cast<size_t>(3 * 16 + x)] = 255;
  for (int i = 0; i < 426; ++i) {
    pws::TestLayer l;
    l.Image = pw0::Encode(px);
    l.LiftHeightMM = 6;
    l.ExposureS = i < 4 ? 25 : 1.5f;
    t.Layers.push_back(l);
  }
  auto f = pws::OpenMemory(pws::BuildTestFile(t));
  EXPECT_TRUE(f.ok()) << f.error().Message();
  return std::move(*f);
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
  resin::ProfilePtr p = sameSettings();
  advice::Advice a = advice::Build(f, nullptr, p.get(), {p});
  Input in;
  in.File = &f;
  in.Advice = &a;
  in.Resin = p.get();
  auto page = Render(in);
  ASSERT_TRUE(page.ok()) << page.error().Message();
  EXPECT_NE(page->find("<dt>Lift</dt><dd>6.0 mm @ 3.0 mm/s</dd>"), std::string::npos);
  EXPECT_NE(page->find("<dt>Slicer</dt><dd>–</dd>"), std::string::npos);
  EXPECT_NE(page->find("<dt>Print time</dt><dd>40m</dd>"), std::string::npos);
  EXPECT_NE(page->find("Anycubic Photon Mono X · 426 layers · 21.30 mm · Grey"), std::string::npos);
}

}  // namespace
}  // namespace report
