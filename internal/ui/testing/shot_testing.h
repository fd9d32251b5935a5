// Helpers of the interface's screenshot tests (under a display, e.g.
// tools/with-display): a fresh folder for the settings, a run of the real window
// with its scripted screenshot, the screenshot's pixels, and a frame loop
// over the application with scripted input for tests that drive it here.
#pragma once

#include <gtest/gtest.h>
#include <imgui.h>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/file.h"
#include "slice/png.h"
#include "ui/kit/fonts.h"
#include "ui/rooms.h"
#include "ui/shell/app.h"
#include "ui/shell/devdrag.h"
#include "ui/shell/shot.h"
#include "ui/shell/window.h"
#include "ui/testing/gl_testing.h"

namespace ui::testshot {
namespace fs = std::filesystem;

// A new empty folder under the temporary directory.
inline fs::path freshDir(const std::string& prefix) {
  fs::path d = fs::temp_directory_path() / (prefix + "-" + std::to_string(std::random_device{}()));
  fs::remove_all(d);
  fs::create_directories(d);
  return d;
}

// Points the settings and the cache into dir and sets the interface scale
// (null: unset, the default).
inline void useDir(const fs::path& dir, const char* scale) {
  setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (dir / "cache").c_str(), 1);
  if (scale)
    setenv("QUILLOMER_SCALE", scale, 1);
  else
    unsetenv("QUILLOMER_SCALE");
}

struct rgb {
  int r = 0, g = 0, b = 0;
  int operator[](size_t i) const { return i == 0 ? r : i == 1 ? g : b; }
};

// A colour as 0..255 channels, rounded.
inline rgb bytesOf(const ImVec4& c) {
  return rgb{int(std::lround(c.x * 255)), int(std::lround(c.y * 255)), int(std::lround(c.z * 255))};
}
inline rgb bytesOf(uint32_t hex) {
  return rgb{int(hex >> 16 & 255), int(hex >> 8 & 255), int(hex & 255)};
}

// An RGB screenshot, rows from the top.
struct image {
  int w = 0, h = 0;
  std::vector<unsigned char> px;

  bool inside(int x, int y) const { return x >= 0 && y >= 0 && x < w && y < h; }
  const unsigned char* byte(int x, int y) const {
    return px.data() + (size_t(y) * size_t(w) + size_t(x)) * 3;
  }
  // The pixel at (x, y), clamped to the image.
  rgb at(float x, float y) const {
    const unsigned char* p = byte(std::clamp(int(x), 0, w - 1), std::clamp(int(y), 0, h - 1));
    return rgb{p[0], p[1], p[2]};
  }
  ImVec4 colour(int x, int y) const {
    const unsigned char* p = byte(x, y);
    return ImVec4(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1);
  }
  // Each channel within tol/255 of the colour.
  bool is(int x, int y, const ImVec4& c, float tol = 2.5f) const {
    ImVec4 p = colour(x, y);
    return std::abs(p.x - c.x) < tol / 255 && std::abs(p.y - c.y) < tol / 255 &&
           std::abs(p.z - c.z) < tol / 255;
  }
  int count(int x0, int y0, int x1, int y1, const ImVec4& c, float tol = 2.5f) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += is(x, y, c, tol);
    return n;
  }
  // Pixels of row y between x0 and x1 that are close to the colour.
  int countRow(int y, int x0, int x1, const ImVec4& c) const { return count(x0, y, x1, y + 1, c); }
  // Pixels of the box brighter than a level (text, icons).
  int bright(int x0, int y0, int x1, int y1, float level) const {
    int n = 0;
    for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++) n += colour(x, y).x > level;
    return n;
  }
  // Each channel at most tol from the bytes; outside the image fails.
  ::testing::AssertionResult near(float xf, float yf, rgb want, int tol) const {
    const int x = int(xf), y = int(yf);
    if (!inside(x, y)) return ::testing::AssertionFailure() << "(" << x << ", " << y << ") outside";
    const unsigned char* p = byte(x, y);
    if (std::abs(p[0] - want.r) <= tol && std::abs(p[1] - want.g) <= tol &&
        std::abs(p[2] - want.b) <= tol)
      return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << "(" << xf << ", " << yf << ") is " << int(p[0]) << "," << int(p[1]) << ","
           << int(p[2]) << ", want " << want.r << "," << want.g << "," << want.b;
  }
  // The colour rounded to bytes, each channel within one.
  ::testing::AssertionResult near(float x, float y, const ImVec4& c) const {
    return near(x, y, bytesOf(c), 1);
  }
};

// The PNG's pixels; an empty image when it cannot be read.
inline image load(const fs::path& png) {
  core::Result<std::string> data = core::ReadFile(png);
  if (!data.ok()) return image{};
  core::Result<slice::Image> rgba = slice::DecodePNG(*data, int64_t(1) << 26);
  if (!rgba.ok()) return image{};
  image img;
  img.w = rgba->W;
  img.h = rgba->H;
  img.px.reserve(size_t(img.w) * size_t(img.h) * 3);
  for (size_t i = 0; i + 3 < rgba->Pix.size(); i += 4)
    img.px.insert(img.px.end(), {rgba->Pix[i], rgba->Pix[i + 1], rgba->Pix[i + 2]});
  return img;
}

// Runs the window with the options until its screenshot and reads it. The
// shot is taken once `after` seconds have passed and nothing has been
// pending for a few frames (analysis, decodes, jobs, the scripted input); a
// test whose work never settles fails with what was still pending.
inline image run(WindowOptions opt, const fs::path& png, double after) {
  setenv("QUILLOMER_SHOT", png.string().c_str(), 1);
  setenv("QUILLOMER_SHOT_AFTER", std::to_string(secondsSinceStart() + after).c_str(), 1);
  opt.ShotWhenSettled = true;
  if (!opt.MakeApp) opt.MakeApp = NewApp;
  opt.KeepPlatform = true;
  std::string stillPending;
  const std::function<void(const App&)> onExit = opt.OnExit;
  opt.OnExit = [&](const App& app) {
    stillPending = app.shotWait.stillPending;
    if (onExit) onExit(app);
  };
  EXPECT_EQ(RunWindow(opt), 0);
  EXPECT_EQ(stillPending, "") << "the screenshot was taken while work was still pending";
  return load(png);
}

// What the real window did while it was left alone (runIdle).
struct idleResult {
  bool ready = false;    // the set-up was done and drawn
  bool settled = false;  // then the loop began a wait for events longer than the watch
  int idleFrames = -1;   // frames drawn over the watch, from the start of that wait
  bool woke = false;     // work posted from another thread after the watch woke it
  int frames = 0;        // frames drawn in all
  double lastWait = 0;   // the last wait for events begun before the deadline, s
};

// Runs the real window with the options (the application of NewApp, an idle
// wait far longer than the test) and calls setUp on the interface thread
// after each frame until it returns true; its change is then drawn. Settled
// means that the loop began a wait for events of more than `watch` seconds:
// nothing asked for a frame within that time. From the start of that wait
// the frames drawn over `watch` seconds are counted (no time passes in
// deciding that the window settled, so a slow machine cannot count frames
// of the settling), then work is posted from another thread, which must
// wake the window, and the window closes.
inline idleResult runIdle(WindowOptions opt, const std::function<bool(App&)>& setUp,
                          double watch = 3) {
  using clock = std::chrono::steady_clock;
  std::atomic<int> frames{0}, framesAtSleep{-1};
  std::atomic<bool> ready{false}, posted{false}, woke{false}, quit{false};
  std::atomic<double> lastWait{0};
  idleResult r;
  App* app = nullptr;
  std::thread watcher;
  auto watchIt = [&] {
    const auto deadline = clock::now() + std::chrono::minutes(1);
    while (framesAtSleep.load() < 0 && clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    r.settled = framesAtSleep.load() >= 0;
    if (r.settled) {
      std::this_thread::sleep_for(std::chrono::duration<double>(watch));
      r.idleFrames = frames.load() - framesAtSleep.load();
      const auto sent = clock::now();
      app->Post([&] { woke = true; });
      while (!woke.load() && clock::now() - sent < std::chrono::minutes(1))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
      r.woke = woke.load();
    }
    quit = true;
    app->Post([] {});  // ends the window, asleep or not
  };
  opt.MakeApp = NewApp;
  opt.KeepPlatform = true;
  opt.IdleWaitSeconds = 120;
  opt.OnWait = [&](double wait) {
    if (framesAtSleep.load() >= 0) return;
    lastWait = wait;
    if (ready.load() && wait > watch) framesAtSleep = frames.load();
  };
  opt.OnFrame = [&](App& a) {
    frames++;
    if (!app) {
      app = &a;
      watcher = std::thread(watchIt);
    }
    // Marked ready inside a frame, by a post, so that the change is drawn
    // and its own frames are not counted as idle ones.
    if (!posted.load() && setUp(a)) {
      posted = true;
      a.Post([&] { ready = true; });
    }
    if ((woke.load() || quit.load()) && a.host.Quit) a.host.Quit();
  };
  EXPECT_EQ(RunWindow(opt), 0);
  if (watcher.joinable()) watcher.join();
  r.ready = ready.load();
  r.frames = frames.load();
  r.lastWait = lastWait.load();
  return r;
}

// The checks of an idle run: set up, settled, no frame drawn over the
// watch, and woken by posted work.
inline void expectSleeps(const idleResult& r) {
  EXPECT_TRUE(r.ready) << "the set-up never came about";
  EXPECT_TRUE(r.settled) << "the window kept drawing: " << r.frames << " frames, last wait "
                         << r.lastWait << " s";
  EXPECT_EQ(r.idleFrames, 0) << "frames drawn without input after settling";
  EXPECT_TRUE(r.woke) << "the posted work did not wake the window";
}

// A frame loop over the application with the window's frame, in a
// 1600 × 1000 window, with scripted pointer and key input set before each
// frame.
class loop {
 public:
  // prepare runs on the new application before its context is set up.
  explicit loop(const std::function<void(App&)>& prepare = nullptr) {
    win_ = testgl::openWindow(1600, 1000, "test", true);
    ImGui::CreateContext();
    ImGui_ImplGlfw_InitForOpenGL(win_, true);
    ImGui_ImplOpenGL3_Init("#version 330");
    app = NewApp(Host{});
    if (prepare) prepare(*app);
    app->AfterCreateContext();
  }
  ~loop() {
    app->BeforeDestroyContext();
    app->tasks->wait();
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();  // saves the layout to the file the application names
    app.reset();
    resetFonts();
    testgl::closeWindow(win_);
  }
  bool ok() const { return win_ != nullptr; }

  // One frame of the window's own (WindowFrame) after the events.
  void frame(const std::function<void(devInput&)>& input = nullptr) {
    glfwPollEvents();
    app->drag.in.active = true;
    if (input) input(app->drag.in);
    WindowFrame(*app, win_, state_, [this] {
      // Asked at the root, where the shell opens its popups.
      browserOpen = ImGui::IsPopupOpen("###filebrowser");
      modalOpen = ImGui::IsPopupOpen("##modal");
    });
    if (pause.count() > 0) std::this_thread::sleep_for(pause);
  }
  // Frames until the condition holds; false after five minutes without it.
  bool until(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    while (std::chrono::steady_clock::now() < deadline) {
      frame();
      if (done()) return true;
    }
    return false;
  }
  // The last frame drawn again off-screen, also written as a PNG file.
  image shot(const fs::path& png) {
    image img;
    std::vector<uint8_t> rgba = captureFrame(img.w, img.h);
    writePNG(png.string(), rgba, img.w, img.h);
    for (size_t i = 0; i + 3 < rgba.size(); i += 4)
      img.px.insert(img.px.end(), {rgba[i], rgba[i + 1], rgba[i + 2]});
    return img;
  }
  void moveTo(float x, float y) {
    frame([&](devInput& in) { in.x = x, in.y = y; });
  }
  // A left click at (x, y): move, press, release over a few frames.
  void click(float x, float y) {
    moveTo(x, y);
    frame([&](devInput& in) { in.down[0] = true; });
    frame([&](devInput& in) { in.down[0] = false; });
    frame();
  }
  void key(int k, bool ctrl = false) {
    frame([&](devInput& in) {
      in.ctrl = ctrl;
      in.keysDown = {k};
    });
    frame([&](devInput& in) {
      in.ctrl = false;
      in.keysDown.clear();
    });
    frame();
  }

  std::unique_ptr<App> app;
  bool browserOpen = false, modalOpen = false;
  std::chrono::milliseconds pause{0};  // after each frame

 private:
  GLFWwindow* win_ = nullptr;
  frameState state_{.show = false};
};

}  // namespace ui::testshot
