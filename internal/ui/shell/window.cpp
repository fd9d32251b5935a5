#include "ui/shell/window.h"

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <imgui.h>

#include <backends/imgui_impl_glfw.h>
#include <backends/imgui_impl_opengl3.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "core/tempfiles.h"
#include "core/text.h"
#include "slice/png.h"
#include "ui/kit/embedded.h"
#include "ui/kit/fonts.h"
#include "ui/kit/redraw.h"
#include "ui/shell/app.h"
#include "ui/shell/pacing.h"
#include "ui/shell/pending.h"

namespace ui {
namespace {

// The largest window icon read from the embedded file.
constexpr int64_t kMaxIconPixels = 1024 * 1024;
// How long closing waits for background tasks before the process ends
// without them.
constexpr std::chrono::seconds kQuitGrace{10};

std::string glfwReason() {
  const char* desc = nullptr;
  glfwGetError(&desc);
  return desc ? desc : "unknown error";
}

void setIcon(GLFWwindow* win) {
  auto png = embeddedFile("icon.png");
  core::Result<slice::Image> px = slice::DecodePNG(
      std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), kMaxIconPixels);
  if (png.empty() || !px.ok()) return;  // the window keeps the system's icon
  GLFWimage img{px->W, px->H, px->Pix.data()};
  glfwSetWindowIcon(win, 1, &img);
}

void onDrop(GLFWwindow* win, int count, const char** paths) {
  auto* app = static_cast<App*>(glfwGetWindowUserPointer(win));
  if (!app) return;
  std::vector<std::string> list(paths, paths + count);
  app->Drop(list);
}

core::Status loadGL() {
  int v = epoxy_gl_version();
  if (v < 33)
    return core::Error(core::Sprintf("OpenGL 3.3 is not available (found %d.%d)", v / 10, v % 10));
  return core::Ok();
}

// A script or a screenshot runs: the window never sleeps then, so that
// scripted runs keep their pace of frames.
bool scripted(const App& app) { return app.script.scripted() || app.shotWait.on; }

// Something the window shows is changing on its own: results queued, a file
// opening, a layer preview about to start, a focus animation, a script.
// Background tasks alone do not count: their progress shows at the wait's
// timeout, and their results wake the loop when posted.
bool changing(const App& app, std::chrono::steady_clock::time_point now) {
  if (scripted(app)) return true;
  const std::vector<std::string> work = pendingWork(app, now);
  const bool tasks = app.tasks->running() > 0;
  return work.size() > (tasks ? 1u : 0u);
}

}  // namespace

frameResult WindowFrame(App& app, GLFWwindow* win, frameState& st,
                        const std::function<void()>& beforeRender) {
  if (fontsStale()) {
    rebakeFonts();
    ImGui_ImplOpenGL3_DestroyFontsTexture();
    ImGui_ImplOpenGL3_CreateFontsTexture();
  }
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplGlfw_NewFrame();
  devApplyInput(app.drag);  // scripted input, where the backend cannot overwrite it
  ImGui::NewFrame();
  app.Frame();
  const ImGuiIO& io = ImGui::GetIO();
  frameResult r;
  r.input = inputThisFrame(io, ImVec2(st.lastW, st.lastH));
  st.lastW = io.DisplaySize.x;
  st.lastH = io.DisplaySize.y;
  // A text field being edited blinks its cursor: a few frames a second.
  if (io.WantTextInput) requestFrameIn(0.4);
  if (beforeRender) beforeRender();
  ImGui::Render();
  if (!app.fatal.empty()) return r;
  int fw = 0, fh = 0;
  glfwGetFramebufferSize(win, &fw, &fh);
  glViewport(0, 0, fw, fh);
  glClearColor(0.08f, 0.08f, 0.09f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT);
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
  if (st.show) glfwSwapBuffers(win);
  app.AfterRender();
  r.drawn = true;
  return r;
}

int RunWindow(const WindowOptions& opt) {
  if (!glfwInit()) {
    std::fprintf(stderr, "Failed to initialize GLFW\n");
    std::fprintf(stderr, "GLFW: %s\n", glfwReason().c_str());
    return 2;
  }
  // Ends GLFW on every way out, unless the caller keeps it for another window.
  auto endPlatform = [&opt] {
    if (!opt.KeepPlatform) glfwTerminate();
  };
  glfwDefaultWindowHints();
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* win = glfwCreateWindow(1600, 1000, "Quillomer", nullptr, nullptr);
  if (!win) {
    std::fprintf(stderr, "Quillomer: cannot create the window: %s\n", glfwReason().c_str());
    endPlatform();
    return 1;
  }
  glfwMakeContextCurrent(win);
  glfwSwapInterval(1);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  if (!ImGui_ImplGlfw_InitForOpenGL(win, true) || !ImGui_ImplOpenGL3_Init("#version 330")) {
    std::fprintf(stderr, "Quillomer: cannot create the GUI backend on OpenGL 3.3\n");
    ImGui::DestroyContext();
    glfwDestroyWindow(win);
    endPlatform();
    return 1;
  }

  Host host;
  host.Quit = [win] { glfwSetWindowShouldClose(win, GLFW_TRUE); };
  host.SetTitle = [win](const std::string& t) { glfwSetWindowTitle(win, t.c_str()); };
  host.Version = opt.Version;
  std::unique_ptr<App> app = opt.MakeApp ? opt.MakeApp(std::move(host)) : App::New(std::move(host));
  app->StartIsland = opt.Island;
  app->shotWait.on = opt.ShotWhenSettled;
  app->loadGL = loadGL;
  app->AfterCreateContext();

  glfwSetWindowUserPointer(win, app.get());
  glfwSetDropCallback(win, onDrop);
  setIcon(win);

  if (!opt.File.empty()) {
    app->Opening(opt.File);
    App* a = app.get();
    std::string file = opt.File;
    int layer = opt.Layer;
    app->Post([a, file, layer] { a->OpenAt(file, layer); });
  }

  // The frame loop: at most 60 frames a second while anything changes,
  // else a wait for events (a posted result wakes it too).
  app->queue->setWake([] { glfwPostEmptyEvent(); });
  using clock = std::chrono::steady_clock;
  const auto period = std::chrono::duration<double>(1.0 / 60);
  auto last = clock::now() - std::chrono::seconds(1);
  framePacer pacer;
  frameState frame;
  int status = 0;
  while (!glfwWindowShouldClose(win)) {
    auto now = clock::now();
    if (now - last < period) {
      std::this_thread::sleep_for(period - (now - last));
      continue;
    }
    const bool tasks = app->tasks->running() > 0;
    const double wait =
        pacer.waitSeconds(now, tasks, frameRequestsOf().untilNext(now), opt.IdleWaitSeconds);
    if (wait > 0) {
      if (opt.OnWait) opt.OnWait(wait);
      glfwWaitEventsTimeout(wait);
      // Back before its time: an event or a posted result woke the loop.
      const auto back = clock::now();
      if (back - now < std::chrono::duration<double>(wait * 0.9)) pacer.woken(back);
    } else {
      glfwPollEvents();
    }
    last = clock::now();
    const frameResult f = WindowFrame(*app, win, frame);
    if (!f.drawn) {
      std::fprintf(stderr, "%s\n", app->fatal.c_str());
      status = 1;
      break;
    }
    const auto drawnAt = clock::now();
    frameRequestsOf().drawn(drawnAt);
    pacer.drawn(f.input || frameRequestsOf().animating(drawnAt) || changing(*app, drawnAt),
                drawnAt);
    if (opt.OnFrame) opt.OnFrame(*app);
  }

  if (opt.OnExit) opt.OnExit(*app);
  app->BeforeDestroyContext();
  glfwSetWindowUserPointer(win, nullptr);
  ImGui_ImplOpenGL3_Shutdown();
  ImGui_ImplGlfw_Shutdown();
  ImGui::DestroyContext();
  resetFonts();
  glfwDestroyWindow(win);
  endPlatform();
  // The window is gone and the document closed (its tasks cancelled). A
  // task stuck in a read that cannot be interrupted (a file system that
  // stopped answering) would keep an invisible process alive: after a grace
  // period the process ends without waiting for it.
  if (!app->tasks->waitFor(kQuitGrace)) {
    core::RemoveRegisteredTemps();
    std::fflush(nullptr);
    std::_Exit(status);
  }
  return status;
}

}  // namespace ui
