// The application object: start and end, the posted-work queue, opening
// files, preferences, keyboard shortcuts and the error popup.
#include "ui/shell/app.h"

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "core/file.h"
#include "core/text.h"
#include "format/format.h"
#include "ui/kit/fonts.h"
#include "ui/kit/platform.h"
#include "ui/kit/plot.h"
#include "ui/kit/redraw.h"
#include "ui/kit/theme.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/layout.h"
#include "ui/shell/scriptenv.h"

namespace ui {
namespace {

// The extension of the last path element, from its last full stop,
// lower-cased; elements are separated by "/" or "\".
std::string extOf(const std::string& path) {
  std::string base = baseName(path);
  size_t dot = base.rfind('.');
  return dot == std::string::npos ? "" : core::ToLowerASCII(base.substr(dot));
}

}  // namespace

std::unique_ptr<App> App::New(Host host, std::unique_ptr<shellServices> rooms) {
  auto app = std::make_unique<App>();
  app->host = std::move(host);
  app->script = readScriptEnv();
  if (rooms) app->rooms = std::move(rooms);
  return app;
}

App::~App() {
  // Whatever still runs is stopped and waited for: no task outlives what
  // it reads.
  for (const std::unique_ptr<roomState>* s : {&viewer, &work, &dialogs})
    if (*s) (*s)->stop();
  tasks->wait();
  releaseIniPath();
}

bool App::sliced() const { return rooms->slicedFile(*this) != nullptr; }
bool App::model() const { return rooms->modelOpen(*this); }

void App::AfterCreateContext() {
  // A background task that ended by an exception (out of memory, on its
  // own thread or on a pool thread of one of its loops) is told in the
  // error popup; the process lives on.
  std::shared_ptr<workQueue> q = queue;
  tasks->onFailure([this, q](const std::string& why) {
    q->Post([this, why] { errorMsg = "background task: " + why; });
  });
  plot::CreateContext();
  prefs = ui::prefs{};
  core::Status dirOk = core::Ok();
  auto base = userConfigDir();
  if (!base.ok()) {
    dirOk = base.error();
  } else {
    std::filesystem::path dir = *base / "Quillomer";
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
      dirOk = core::Error("mkdir " + dir.string() + ": " + ec.message());
    } else {
      configDir = dir;
      prefs = loadPrefs(dir);
    }
  }
  initScale(prefs.UIScale);
  rooms->applyToolPrefs(*this);
  loadUIFont(prefs.Font);
  applyTheme();
  if (!dirOk.ok()) {
    errorMsg = "config directory: " + dirOk.error().Message();
    configDir.clear();
    // Without a configuration directory the layout is not saved anywhere
    // (the GUI would otherwise write imgui.ini into the working folder).
    ImGui::GetIO().IniFilename = nullptr;
    return;
  }
  iniPath = (configDir / "imgui.ini").string();
  loadLayout(iniPath);
  rooms->loadStores(*this);
}

void App::BeforeDestroyContext() {
  if (prefsDirty != std::chrono::steady_clock::time_point{}) savePrefs();
  rooms->closeSliced(*this);
  releaseIniPath();
  plot::DestroyContext();
}

void App::releaseIniPath() {
  // The last layout is saved once, while the GUI context still holds it.
  if (ImGui::GetCurrentContext() == nullptr || iniPath.empty()) return;
  saveLayout(iniPath, true);
  iniPath.clear();
}

void App::Post(std::function<void()> op) { queue->Post(std::move(op)); }

void App::runQueue() {
  // The frames after a result settle the layout it changes.
  if (queue->run() > 0) requestFrames();
}

bool App::frameSetup() {
  if (!glReady) {
    if (loadGL) {
      core::Status st = loadGL();
      if (!st.ok()) {
        fatal = "OpenGL init: " + st.error().Message();
        return false;
      }
    }
    glReady = true;
  }
  runQueue();
  if (!iniPath.empty()) saveLayout(iniPath, false);
  return true;
}

void App::Drop(const std::vector<std::string>& paths) {
  if (paths.empty()) return;
  std::string first = paths.front();
  Post([this, first] { OpenAt(first, 0); });
}

void App::Opening(const std::string& path) { load->begin(path); }

void App::OpenAt(const std::string& path, int layer) {
  // A pipe or a device would keep the reading task, and quitting, waiting
  // until it delivers: only regular files are opened. A missing file is
  // left to the opener, which says so in its own words.
  if (core::Status st = core::CheckReadableFile(path);
      !st.ok() && st.error().Kind() != core::ErrorKind::NotFound) {
    errorMsg = st.error().Message();
    return;
  }
  const std::string ext = extOf(path);
  if (ext == ".qlp") {
    rooms->openProject(*this, path);
    return;
  }
  addRecent(path);
  projPath.clear();
  if (ext == ".stl") {
    rooms->openMesh(*this, path);
    return;
  }
  status = "Opening " + baseName(path) + "...";
  load->begin(path);
  load->setStage("Reading the layers");
  std::shared_ptr<workQueue> q = queue;
  spawn(holdAll({tasks}), [q, this, path, layer] {
    auto res = std::make_shared<core::Result<slice::File>>(format::Open(path));
    // The completion runs on the interface thread, where the App lives.
    q->Post([this, res, layer] {
      load->end();
      if (!res->ok()) {
        errorMsg = res->error().Message();
        status.clear();
        return;
      }
      rooms->openSliced(*this, std::make_shared<slice::File>(std::move(**res)), layer);
    });
  });
}

void App::openDialog() {
  std::vector<std::string> exts = format::Extensions();
  exts.push_back(".stl");
  exts.push_back(".qlp");
  App* a = this;
  openFileAsk(*this, "Open an STL, project or slice file", exts,
              [a](const std::string& path) { a->Open(path); });
}

void App::run(command c) {
  switch (c) {
    case command::none:
      break;
    case command::open:
      openDialog();
      break;
    case command::quit:
      if (host.Quit) host.Quit();
      break;
    case command::closeFile:
      rooms->closeSliced(*this);
      rooms->closeMesh(*this);
      break;
    default:
      rooms->run(*this, c);
  }
}

void App::addRecent(const std::string& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  const std::string p = ec ? path : abs.string();
  auto& r = prefs.Recent;
  r.erase(std::remove(r.begin(), r.end(), p), r.end());
  r.insert(r.begin(), p);
  if (r.size() > 10) r.resize(10);
  savePrefs();
}

void App::setScale(float scale) {
  setUIScale(scale);
  prefs.UIScale = uiScale;
  savePrefs();
}

void App::savePrefs() {
  if (configDir.empty()) return;
  ui::prefs stored = prefs;
  if (ghostForRun) stored.Ghost = false;
  core::Status st = stored.save(configDir);
  if (!st.ok()) errorMsg = "saving preferences: " + st.error().Message();
}

void App::setTitle(const std::string& t) {
  title = t;
  if (host.SetTitle) host.SetTitle(t);
}

resin::ProfilePtr App::resin() const {
  if (!resins) return nullptr;
  if (resin::ProfilePtr p = resins->Find(prefs.Resin)) return p;
  if (resin::ProfilePtr p = resins->Find("Standard Resin")) return p;
  return resins->Profiles.empty() ? nullptr : resins->Profiles.front();
}

void App::shortcuts() {
  ImGuiIO& io = ImGui::GetIO();
  keyInput k;
  k.ctrl = io.KeyCtrl;
  k.shift = io.KeyShift;
  k.o = ImGui::IsKeyPressed(GLFW_KEY_O);
  k.e = ImGui::IsKeyPressed(GLFW_KEY_E);
  k.s = ImGui::IsKeyPressed(GLFW_KEY_S);
  k.d = ImGui::IsKeyPressed(GLFW_KEY_D);
  k.z = ImGui::IsKeyPressed(GLFW_KEY_Z);
  k.q = ImGui::IsKeyPressed(GLFW_KEY_Q);
  k.del = ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Delete));
  k.plus = ImGui::IsKeyPressed(GLFW_KEY_EQUAL) || ImGui::IsKeyPressed(GLFW_KEY_KP_ADD);
  k.minus = ImGui::IsKeyPressed(GLFW_KEY_MINUS) || ImGui::IsKeyPressed(GLFW_KEY_KP_SUBTRACT);
  k.zero = ImGui::IsKeyPressed(GLFW_KEY_0) || ImGui::IsKeyPressed(GLFW_KEY_KP_0);
  // The interface-size keys come first; the other shortcuts still apply.
  const sizeKey sk = pickSizeKey(k, io.WantTextInput);
  if (sk != sizeKey::none)
    setScale(sk == sizeKey::reset ? kDefaultScale
                                  : nextUISize(uiScale, sk == sizeKey::up ? 1 : -1));
  keyContext c;
  c.textField = io.WantTextInput;
  c.popupOpen = ImGui::IsPopupOpen("", ImGuiPopupFlags_AnyPopupId | ImGuiPopupFlags_AnyPopupLevel);
  c.sliced = sliced();
  c.prepare = sh.ws == workspaceTab::prepare;
  rooms->modelKeys(*this, c);
  run(pickShortcut(k, c));
}

void App::popups() {
  // While a dialog is open its popup draws these inside itself (modal.cpp):
  // a popup opened at the root would close the dialog, and it them.
  if (sh.m.kind != 0 && ImGui::IsPopupOpen("##modal")) return;
  if (!errorMsg.empty() && !ImGui::IsPopupOpen("Error")) ImGui::OpenPopup("Error");
  if (ImGui::BeginPopupModal("Error", nullptr, ImGuiWindowFlags_AlwaysAutoResize)) {
    ImGui::TextUnformatted(errorMsg.c_str());
    if (ImGui::Button("OK")) {
      errorMsg.clear();
      ImGui::CloseCurrentPopup();
    }
    ImGui::EndPopup();
  }
  fileBrowserPopup(*this);
}

}  // namespace ui
