// The application object of the windowed program: it owns everything the
// interface shows (documents, preferences, loading state, status and error
// texts) and the queue of work posted back to the interface thread. The
// window start (window.h) creates it with the host's services and calls its
// hooks; every other part of the interface reads and writes its fields on the
// interface thread. Post is the only member that may be used from any thread.
#pragma once

#include <array>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/result.h"
#include "ui/loading.h"
#include "ui/prefs.h"
#include "ui/queue.h"
#include "ui/shortcuts.h"

namespace ui {

struct document;  // an opened sliced file (the sliced-file viewer's)
struct meshDoc;   // a model on the build plate (the preparation workspace's)

// The services that the window host gives the application.
struct Host {
  std::function<void()> Quit;                        // asks the window to close
  std::function<void(const std::string&)> SetTitle;  // sets the window title
  std::string Version;                               // the program's version text
};

// The dialog state of the modal host.
struct modalState {
  int kind = 0;  // open dialog, 0 none
  int resinTab = 0;
  std::string search;
  int oriPick = 0;
  bool oriAdv = false;
};

// The view state of the shell.
struct shellState {
  int supHL = -1;               // support-size row highlighted in the support sizes dialog
  int ws = 0;                   // workspace tab: 0 Prepare, 1 Preview, 2 Analyze
  int tool = 0;                 // Prepare tool: 0 Move, 1 Rotate, 2 Supports, 3 Hollow, 4 Holes
  std::array<int, 3> vmodes{};  // view mode per workspace: 0 3D, 1 layers, 2 both
  int sec = 0;                  // Analyze section: 0 Summary, 1 Islands & cavities, 2 plots, 3 info
  int tiltStep = 0;             // rotate step of the Rotate tool
  modalState m;
  bool plots = false, holeNums = false;
  bool devDrops = false, devMid = false, devIsl = false;  // scripted one-shot requests
  float menuAtX = 0, menuAtY = 0;                         // where the main menu opens
  bool uniform = true;                                    // "Keep proportions" of the Move tool
  bool brushOn = false, brushErase = false;               // the paint brush
};

struct App {
  // Creates the application with the host's services.
  static std::unique_ptr<App> New(Host host);

  // Backend hooks, called by the window's frame loop on the interface thread.
  void AfterCreateContext();
  void BeforeDestroyContext();
  void Frame();
  void AfterRender();
  void Drop(const std::vector<std::string>& paths);

  // Queues an operation for the interface thread; safe from any thread.
  void Post(std::function<void()> op);
  // Runs and empties the queue (interface thread).
  void runQueue();
  // First thing of every frame: OpenGL entry points on the first frame, then
  // the queue. False when the program cannot go on (fatal is set).
  bool frameSetup();

  void OpenAt(const std::string& path, int layer);
  void Open(const std::string& path) { OpenAt(path, 0); }
  // Shows the loading screen for a path at once, before OpenAt runs.
  void Opening(const std::string& path);
  void openDialog();
  void savePrefs();
  void shortcuts();
  void popups();
  void setTitle(const std::string& title);

  // Shell drawing (shell.cpp, topbar.cpp, statusbar.cpp).
  void welcome(float x, float y, float w, float h);
  bool loadingScreen(float x, float y, float w, float h);
  void topBar(float x, float y, float w, float h);
  void statusBar(float x, float y, float w, float h);
  void moreMenu();
  float workspaceTabs(float x0, float cy);
  void topBarRight(float right, float cy);
  std::string fileName() const;
  std::string printerName() const;

  // Fields; touched only on the interface thread unless noted.
  bool glReady = false;
  std::function<core::Status()> loadGL;  // loads the OpenGL entry points (set by the host)
  std::string fatal;                     // a start-up fault that ends the program
  shellState sh;
  std::string projPath;  // open project file; empty when none
  std::shared_ptr<workQueue> queue = std::make_shared<workQueue>();  // any thread
  std::filesystem::path configDir;  // empty when it could not be made: nothing is saved
  std::string iniPath;              // the GUI's layout file in configDir
  ui::prefs prefs;
  std::shared_ptr<loadState> load = std::make_shared<loadState>();  // any thread
  std::chrono::steady_clock::time_point prefsDirty{};  // unsaved tool change; zero: none
  int StartIsland = 0;            // island to visit once the start file is analysed (1-based)
  std::shared_ptr<meshDoc> mdoc;  // the selected model; none when no model is open
  std::shared_ptr<document> doc;  // the open sliced file; none when none is open
  std::string status;             // text at the right of the status bar
  std::string errorMsg;           // text of the error popup; empty: none
  Host host;
};

}  // namespace ui
