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
#include "ui/shell/scriptenv.h"
#include "ui/shell/services.h"
#include "ui/shell/shortcuts.h"
#include "ui/shell/shot.h"

namespace ui {

// A room's part of the application object (viewer/state.h,
// workspace/state.h, dialogs/state.h): what the room keeps while the
// application lives. The application holds it without knowing its type, so
// a change in one room rebuilds only that room; the room makes it on first
// use (roomPart).
struct roomState {
  virtual ~roomState() = default;
  // Stops the room's background work before the application waits for it.
  virtual void stop() {}
};

// The room's part of type T in a slot of the application, made on first use;
// read through a const application before that, it is T's defaults.
template <class T>
T& roomPart(std::unique_ptr<roomState>& slot) {
  if (!slot) slot = std::make_unique<T>();
  return static_cast<T&>(*slot);
}
template <class T>
const T& roomPart(const std::unique_ptr<roomState>& slot) {
  static const T none{};
  return slot ? static_cast<const T&>(*slot) : none;
}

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
  // The height its content asked for in the last frame, pixels, for a
  // dialog that grows to show all of it (0: its design height).
  float contentH = 0;
};

// The workspace tabs of the top bar.
enum class workspaceTab { prepare, preview, analyze };
// How a workspace shows its document: the 3D view, the layers, or both side
// by side.
enum class viewMode { view3D, layers, split };
// The sections of the Analyze workspace.
enum class analyzeSection { summary, issues, plots, fileInfo };

// The chips of the top bar's right-hand group, as bits.
enum barChip : unsigned {
  chipPrinter = 1,
  chipPrintSettings = 2,
  chipResin = 4,
  chipSlicedSettings = 8,
  chipReport = 16
};

// The view state of the shell.
struct shellState {
  workspaceTab ws = workspaceTab::prepare;
  std::array<viewMode, 3> vmodes{};  // by workspace tab
  analyzeSection sec = analyzeSection::summary;
  modalState m;
  bool plots = false;              // the plots drawer of the Layers pane is open
  float menuAtX = 0, menuAtY = 0;  // where the main menu opens
  // The top bar's chips that did not fit beside the tabs in the last frame
  // (barChip bits): the main menu offers them instead.
  unsigned hiddenChips = 0;

  // The view mode of a tab, and of the tab shown.
  viewMode& mode(workspaceTab t) { return vmodes[size_t(t)]; }
  viewMode mode(workspaceTab t) const { return vmodes[size_t(t)]; }
  viewMode& mode() { return mode(ws); }
  viewMode mode() const { return mode(ws); }
  // Every tab back to its first view: the 3D view, Preview the layers.
  void resetModes() { vmodes = {viewMode::view3D, viewMode::layers, viewMode::view3D}; }
};

struct App {
  // Creates the application with the host's services and the rooms above
  // the shell (rooms.h makes the whole interface); without rooms the shell
  // shows only its own parts.
  static std::unique_ptr<App> New(Host host, std::unique_ptr<shellServices> rooms = nullptr);
  App() = default;
  // Stops the rooms' work and waits for every background task the
  // application started.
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

  // A sliced file is open (the viewer's document); a model is open (the
  // preparation workspace's plate has a selected object).
  bool sliced() const;
  bool model() const;
  // The resin profile in use: the one the preferences name, else "Standard
  // Resin", else the store's first; none without a store or profiles.
  resin::ProfilePtr resin() const;

  // Shell drawing (shell.cpp, topbar.cpp, statusbar.cpp).
  void welcome(float x, float y, float w, float h);
  bool loadingScreen(float x, float y, float w, float h);
  void topBar(float x, float y, float w, float h);
  void statusBar(float x, float y, float w, float h);
  void moreMenu();
  // The right-hand group, ending at right and kept right of left: chips
  // that do not fit are left out (and offered by the main menu). Returns
  // the group's left edge.
  float topBarRight(float left, float right, float cy);
  // The main menu's entries for the chips the top bar left out.
  void hiddenChipsMenu();
  std::string fileName() const;
  std::string printerName() const;
  void printerPopup();
  // Makes name the printer, kept in the settings, and tells the rooms.
  void choosePrinter(const std::string& name);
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
  bool startTold = false;  // the scripted start's unknown keywords were named on stderr
  std::shared_ptr<loadState> load = std::make_shared<loadState>();  // any thread
  std::chrono::steady_clock::time_point prefsDirty{};  // unsaved tool change; zero: none
  int StartIsland = 0;              // island to visit once the start file is analysed (1-based)
  std::string status;               // text at the right of the status bar
  std::string statusSeen;           // the status text when it last changed
  double statusSince = 0;           // the GUI time of that change, s
  std::string errorMsg;             // text of the error popup; empty: none
  std::string title = "Quillomer";  // the window title last set
  Host host;
  // The rooms above the shell: viewer, preparation workspace, dialogs.
  std::unique_ptr<shellServices> rooms = std::make_unique<shellServices>();
  // Every background task started by the application (any thread).
  std::shared_ptr<taskGroup> tasks = std::make_shared<taskGroup>();
  // The file browser and the scripted aids (filebrowser.h, devdrag.h).
  fileBrowser fb;
  std::optional<resin::Store> resins;  // none when the store did not open
  devDrag drag;
  scriptEnv script;     // the scripted run's environment, read when the application is made
  shotSettle shotWait;  // whether the screenshot waits for a settled state
  // The parts of the rooms above the shell: the viewer's, the preparation
  // workspace's and the dialogs' (see roomState).
  std::unique_ptr<roomState> viewer, work, dialogs;
};

}  // namespace ui
