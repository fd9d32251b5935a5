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
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "core/result.h"
#include "mesh/mesh.h"
#include "prep/profile.h"
#include "resin/store.h"
#include "slice/slice.h"
#include "ui/shell/commands.h"
#include "ui/shell/devdrag.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/loading.h"
#include "ui/shell/prefs.h"
#include "ui/shell/queue.h"
#include "ui/shell/services.h"
#include "ui/shell/shortcuts.h"
#include "ui/shell/shot.h"

namespace ui {

struct document;  // an opened sliced file (the sliced-file viewer's)
struct meshDoc;   // a model on the build plate (the preparation workspace's)
// The parts of the application that belong to the rooms above the shell
// (viewer/state.h, workspace/state.h, dialogs/state.h), held by pointer so that a change in
// one room rebuilds only that room.
struct viewerState;
struct workspaceState;
struct dialogsState;

// The services that the window host gives the application.
struct Host {
  std::function<void()> Quit;                        // asks the window to close
  std::function<void(const std::string&)> SetTitle;  // sets the window title
  std::string Version;                               // the program's version text
};

// What the right end of the status bar shows, the first that applies: the
// progress of a background job; a status text set in the last few seconds
// (kStatusSeconds) or one of work still going on ("Opening part.pm7..."); the
// failure of the document's analysis; the issue pill; an older status text.
enum class statusRight { progress, message, failure, pill, none };
inline constexpr double kStatusSeconds = 4;
// status: the status text; age: seconds since it was set.
statusRight statusRightFor(bool progress, const std::string& status, double age, bool failed,
                           int issues);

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
  bool brushOn = false, brushErase = false;               // the paint brush (settings: work)
};

struct App {
  // Creates the application with the host's services and the rooms above
  // the shell with their states (made at the top of the interface,
  // rooms.cpp, which also holds the constructor and destructor).
  static std::unique_ptr<App> New(Host host);
  App();
  // Waits for every background task the application started.
  ~App();

  // Backend hooks, called by the window's frame loop on the interface thread.
  void AfterCreateContext();
  void BeforeDestroyContext();
  // Saves the layout file, once (later calls do nothing).
  void releaseIniPath();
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
  // Runs a command: the shell's own here, the others through the rooms.
  void run(command c);
  // Puts the path first in the recent files, made absolute, at most 10.
  void addRecent(const std::string& path);
  // Sets the interface scale and keeps it in the preferences.
  void setScale(float scale);
  void savePrefs();
  void shortcuts();
  void popups();
  void setTitle(const std::string& title);

  // Sliced-file documents (appdoc.cpp).
  // The current document: the open sliced file, else the selected model's
  // layer preview, else none.
  std::shared_ptr<document> ldoc() const;
  // Makes an opened print file the current document and starts its analysis.
  void setDoc(std::shared_ptr<slice::File> file);
  std::shared_ptr<document> newDocument(std::shared_ptr<slice::File> file);
  void analyse(const std::shared_ptr<document>& d);
  void closeDoc();
  // Cancels the document's tasks, frees its GPU objects and closes its file
  // once no task reads it any more.
  void release(document& d);
  // Shows layer n of the current document (one decode in flight at a time).
  void requestLayer(int n);
  // Selects island i of the current document's shown list and shows its layer.
  void gotoIsland(int i);
  // Run on the interface thread when an analysis, a volume or a layer
  // decode comes back; each drops a result whose document is not current.
  void analysisDone(const std::weak_ptr<document>& w, std::shared_ptr<const analysis::Stats> stats,
                    const core::Status& st);
  void volumeDone(const std::weak_ptr<document>& w,
                  std::shared_ptr<core::Result<analysis::Volume>> res);
  void layerDone(const std::weak_ptr<document>& w, int n, const core::Status& st);
  // The resin profile in use: the one the preferences name, else "Standard
  // Resin", else the store's first; none without a store or profiles.
  resin::ProfilePtr resin() const;

  // Shell drawing (shell.cpp, topbar.cpp, statusbar.cpp).
  void welcome(float x, float y, float w, float h);
  bool loadingScreen(float x, float y, float w, float h);
  void topBar(float x, float y, float w, float h);
  void statusBar(float x, float y, float w, float h);
  void moreMenu();
  float workspaceTabs(float x0, float cy);
  float topBarRight(float right, float cy);  // returns the left edge of its group
  std::string fileName() const;
  std::string printerName() const;
  void printerPopup();
  // Shown islands plus shown cavities of the current document.
  int issueCount() const;
  std::vector<figure> statusStats() const;
  progressReport progress() const;

  // Fields; touched only on the interface thread unless noted.
  bool glReady = false;
  std::function<core::Status()> loadGL;  // loads the OpenGL entry points (set by the host)
  std::string fatal;                     // a start-up fault that ends the program
  shellState sh;
  std::string projPath;  // open project file; empty when none
  std::shared_ptr<workQueue> queue = std::make_shared<workQueue>();  // any thread
  std::filesystem::path configDir;  // empty when it could not be made: nothing is saved
  std::string iniPath;              // the GUI's layout file in configDir; empty once saved last
  ui::prefs prefs;
  // Ghost was switched on by the scripted start for this run only: saving
  // the preferences keeps the stored value off until the user sets it.
  bool ghostForRun = false;
  std::shared_ptr<loadState> load = std::make_shared<loadState>();  // any thread
  std::chrono::steady_clock::time_point prefsDirty{};  // unsaved tool change; zero: none
  int StartIsland = 0;            // island to visit once the start file is analysed (1-based)
  std::shared_ptr<meshDoc> mdoc;  // the selected model; none when no model is open
  std::vector<std::shared_ptr<meshDoc>> plate;     // every model on the plate, in plate order
  std::vector<std::shared_ptr<meshDoc>> othersOf;  // the plate objects other than mdoc
  std::vector<mesh::Mesh> othersM;                 // and the meshes a click selects them by
  std::shared_ptr<document> doc;                   // the open sliced file; none when none is open
  std::string status;                              // text at the right of the status bar
  std::string statusSeen;                          // the status text when it last changed
  double statusSince = 0;                          // the GUI time of that change, s
  std::string errorMsg;                            // text of the error popup; empty: none
  std::string title = "Quillomer";                 // the window title last set
  Host host;
  // The rooms above the shell: viewer, preparation workspace, dialogs.
  std::unique_ptr<shellServices> rooms = std::make_unique<shellServices>();
  // Every background task started by the application (any thread).
  std::shared_ptr<taskGroup> tasks = std::make_shared<taskGroup>();
  // The file browser, the dialogs' state and the scripted aids
  // (filebrowser.h, dialogs/state.h, devdrag.h).
  fileBrowser fb;
  std::unique_ptr<dialogsState> dialogs;  // made with the App
  std::optional<resin::Store> resins;     // none when the store did not open
  std::vector<prep::Profile> userProfs;   // the user's print profiles (profiles.yaml)
  std::string profName;                   // text of the print profile name field
  bool profAdj = false;                   // open the profile's "Adjust" section once
  devDrag drag;
  shotSettle shotWait;                   // whether the screenshot waits for a settled state
  std::unique_ptr<viewerState> viewer;   // the viewer's state; made with the App
  std::unique_ptr<workspaceState> work;  // the workspace's state; made with the App
};

}  // namespace ui
