#include "ui/seams.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/app.h"
#include "ui/docview.h"
#include "ui/filebrowser.h"
#include "ui/modal.h"
#include "ui/projectfile.h"
#include "ui/resins.h"
#include "ui/start.h"
#include "ui/toolprefs.h"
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

void viewport(App& app, const char* id, float x, float y, float w, float h) {
  if (app.ldoc()) {
    layerView(app, id, x, y, w, h);
    return;
  }
  pendingPane((std::string("##viewport-") + id).c_str(),
              "The layer and 3D views are not part of this build yet.", x, y, w, h);
}

void analyzeWorkspace(App& app, float x, float y, float w, float h) {
  if (app.ldoc()) {
    analysisSummary(app, x, y, w, h);
    return;
  }
  pendingPane("##analyze", "The Analyze workspace is not part of this build yet.", x, y, w, h);
}

void prepareWorkspace(App&, float x, float y, float w, float h) {
  pendingPane("##prepare", "The Prepare workspace is not part of this build yet.", x, y, w, h);
}

void updatePreview(App&) {}
void devReportStep(App& app) { ui::devReportStep(app); }
void syncToolPrefs(App& app) { ui::syncToolPrefs(app, std::nullopt); }
void modals(App& app) { ui::modals(app); }
void jobWindow(App&) {}
void fileBrowser(App& app) { fileBrowserPopup(app); }
void objectMenu(App&) {}
void applyShellToolPrefs(App& app) { applyShell(app); }
void loadProfilesAndResins(App& app) { loadResinsAndProfiles(app); }

std::string resinName(const App& app) {
  resin::ProfilePtr r = app.resin();
  return r ? r->Name : "";
}
bool resinStoreOpen(const App& app) { return app.resins.has_value(); }
bool sliceable(const App&) { return false; }
std::string modelFileName(const App&) { return ""; }
std::shared_ptr<document> previewDoc(const App&) { return nullptr; }
std::vector<figure> modelStats(const App&) { return {}; }
progressReport modelProgress(const App&) { return {}; }

void openFileAsk(App& app, const std::string& title, const std::vector<std::string>& exts) {
  App* a = &app;
  ui::openFileAsk(app, title, exts, [a](const std::string& path) { a->Open(path); });
}

void openProject(App& app, const std::string& path) { ui::openProject(app, path); }

void openMesh(App& app, const std::string&) {
  app.errorMsg = "STL models cannot be opened by this build yet";
}

// Puts the path first in the recent files, made absolute, at most 10.
void addRecent(App& app, const std::string& path) {
  std::error_code ec;
  std::filesystem::path abs = std::filesystem::absolute(path, ec);
  const std::string p = ec ? path : abs.string();
  auto& r = app.prefs.Recent;
  r.erase(std::remove(r.begin(), r.end(), p), r.end());
  r.insert(r.begin(), p);
  if (r.size() > 10) r.resize(10);
  app.savePrefs();
}

void closeMesh(App&) {}
void applyStart(App& app) { ui::applyStart(app); }

void openDialog(App& app, int kind) { openModal(app, kind); }

void printerChanged(App&) {}

void action(App& app, const char* what) {
  const std::string w = what;
  if (w == "Save project" || w == "Save project as") {
    saveProject(app, w == "Save project" ? app.projPath : "");
    if (app.mdoc) return;
  }
  app.status = std::string(what) + " is not part of this build yet";
}

}  // namespace ui::seam
