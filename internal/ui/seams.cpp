#include "ui/seams.h"

#include "ui/app.h"
#include "ui/fonts.h"
#include "ui/shell.h"
#include "ui/theme.h"
#include "ui/widgets.h"

namespace ui::seam {
namespace {

// A pane that names the part of the interface that will be drawn here.
void pendingPane(const char* id, const std::string& text, float x, float y, float w, float h) {
  region(
      id, [&] { drawTextCentered(dl(), fontRegular, text, 13, x, y, x + w, y + h, colMuted); }, x,
      y, w, h, colCanvas, 0, 0);
}

}  // namespace

void viewport(App&, const char* id, float x, float y, float w, float h) {
  pendingPane((std::string("##viewport-") + id).c_str(),
              "The layer and 3D views are not part of this build yet.", x, y, w, h);
}

void analyzeWorkspace(App&, float x, float y, float w, float h) {
  pendingPane("##analyze", "The Analyze workspace is not part of this build yet.", x, y, w, h);
}

void prepareWorkspace(App&, float x, float y, float w, float h) {
  pendingPane("##prepare", "The Prepare workspace is not part of this build yet.", x, y, w, h);
}

void updatePreview(App&) {}
void devReportStep(App&) {}
void syncToolPrefs(App&) {}
void modals(App& app) { app.sh.m.kind = 0; }
void jobWindow(App&) {}
void fileBrowser(App&) {}
void objectMenu(App&) {}
void applyShellToolPrefs(App&) {}
void loadProfilesAndResins(App&) {}

std::string docFileName(const App&) { return ""; }
std::string resinName(const App&) { return ""; }
bool resinStoreOpen(const App&) { return false; }
int issueCount(const App&) { return 0; }
bool sliceable(const App&) { return false; }
std::vector<figure> statusStats(const App&) { return {}; }
progressReport progress(const App&) { return {}; }

void openFileAsk(App& app, const std::string&, const std::vector<std::string>&) {
  app.status = "The file browser is not part of this build yet; drop a file on the window";
}

void openProject(App& app, const std::string&) {
  app.errorMsg = "projects cannot be opened by this build yet";
}

void openMesh(App& app, const std::string&) {
  app.errorMsg = "STL models cannot be opened by this build yet";
}

void addRecent(App&, const std::string&) {}

core::Status openPrintFile(const std::string& path) {
  return core::Error(path + ": print files cannot be opened by this build yet");
}

void closeDoc(App&) {}
void closeMesh(App&) {}

void action(App& app, const char* what) {
  app.status = std::string(what) + " is not part of this build yet";
}

}  // namespace ui::seam
