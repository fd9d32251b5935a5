// A print file made for the viewer's tests by our own writer: a 2000 × 1000
// pixel plate of ten layers with a block holding a sealed hollow (a resin
// trap on layers 3 to 6), an island that starts in mid-air on layer 5 and a
// tiny island on layer 7 below the default area filter; and an application
// without a window that opens it. Tests of documents without a window also
// take their folders and the posted-work pump from here.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "format/pm7/pm7.h"
#include "format/pm7/testdata.h"
#include "format/pw0/pw0.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"

namespace ui::testfix {
namespace fs = std::filesystem;

inline constexpr int kW = 2000, kH = 1000, kLayers = 10;

// A new empty folder for one test, named after the binary's run and the
// test.
inline fs::path freshDir(const std::string& name, const std::string& prefix = "quillomer-v2d") {
  static const std::string run = std::to_string(std::random_device{}());
  fs::path d = fs::temp_directory_path() / (prefix + "-" + run + "-" + name);
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

inline std::vector<uint8_t> layerPixels(int i) {
  std::vector<uint8_t> px(size_t(kW) * kH, 0);
  auto fill = [&](int x0, int y0, int x1, int y1, uint8_t v) {
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) px[size_t(y) * kW + size_t(x)] = v;
  };
  fill(200, 200, 800, 700, 255);
  if (i >= 3 && i <= 6) fill(300, 300, 700, 600, 0);
  if (i >= 5) fill(1200, 400, 1300, 500, 255);
  if (i == 7) fill(1500, 100, 1503, 103, 255);
  return px;
}

inline fs::path writeFile(const fs::path& dir) {
  pm7::testdata::Plate plate{.W = kW, .H = kH, .Parts = 1, .Seed = 1};
  pm7::Job job = pm7::testdata::MakeJob(plate, kLayers, 1);
  for (int i = 0; i < kLayers; i++) job.Layers[size_t(i)].Image = pw0::Encode(layerPixels(i));
  fs::path p = dir / "plate.pm7";
  EXPECT_TRUE(pm7::testdata::Save(p, job, 1).ok());
  return p;
}

// Runs the posted work until the condition holds (at most ten seconds).
template <class F>
bool pumpUntil(App& app, F&& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
  while (std::chrono::steady_clock::now() < deadline) {
    app.runQueue();
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return false;
}

inline bool settled(const App& app) {
  return openDoc(app) && openDoc(app)->stats && !openDoc(app)->pending &&
         openDoc(app)->viewer->shown >= 0 && openDoc(app)->viewer->shown == openDoc(app)->layer;
}

// An application with the fixture open, analysed and its layer shown.
inline std::unique_ptr<App> openApp(const fs::path& dir) {
  auto app = NewApp(Host{});
  app->configDir = dir;
  app->OpenAt(writeFile(dir).string(), 0);
  EXPECT_TRUE(pumpUntil(*app, [&] { return settled(*app); }));
  return app;
}

}  // namespace ui::testfix
