#include "ui/seams.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "ui/analyze.h"
#include "ui/app.h"
#include "ui/filebrowser.h"
#include "ui/fonts.h"
#include "ui/holes.h"
#include "ui/job.h"
#include "ui/modal.h"
#include "ui/modelstats.h"
#include "ui/objmenu.h"
#include "ui/paint.h"
#include "ui/plate.h"
#include "ui/plots.h"
#include "ui/prepare.h"
#include "ui/preview.h"
#include "ui/projectfile.h"
#include "ui/projectplate.h"
#include "ui/resins.h"
#include "ui/shell.h"
#include "ui/start.h"
#include "ui/stlmode.h"
#include "ui/suggest.h"
#include "ui/supedit.h"
#include "ui/supfix.h"
#include "ui/supportsizes.h"
#include "ui/theme.h"
#include "ui/toolprefs.h"
#include "ui/toolsnap.h"
#include "ui/viewport.h"
#include "ui/widgets.h"
#include "ui/workspace.h"

namespace ui::seam {
namespace {

// The plate's menu and shortcut actions; false when w is none of them.
bool modelAction(App& app, const std::string& w) {
  const meshDocPtr d = app.mdoc;
  if (w == "Add STL to the plate") {
    App* a = &app;
    ui::openFileAsk(app, "Add an STL to the plate", {".stl"},
                    [a](const std::string& path) { addMeshFile(*a, path); });
    return true;
  }
  if (w != "Duplicate object" && w != "Export oriented STL" && w != "Undo" && w != "Undo paint" &&
      w != "Remove object" && w != "Add supports") {
    return false;
  }
  if (!d) return true;
  if (w == "Add supports") {
    // Supports on, the Supports tool in view, and a run that prepares them.
    d->pp.supports = true;
    app.sh.ws = 0;
    app.sh.tool = 2;
    runPrepare(app, d);
  }
  if (w == "Duplicate object") duplicate(app, d);
  if (w == "Export oriented STL") exportMesh(app, *d);
  if (w == "Undo") undoLast(app, *d);
  if (w == "Undo paint") d->undoPaint();
  if (w == "Remove object") removeObj(app, d);
  return true;
}

}  // namespace

void viewport(App& app, const char* id, float x, float y, float w, float h) {
  ui::viewport(app, id, x, y, w, h);
}

void analyzeWorkspace(App& app, float x, float y, float w, float h) {
  ui::analyzeWorkspace(app, x, y, w, h);
}

void layerPlots(App& app) { plotsBody(app); }

void prepareWorkspace(App& app, float x, float y, float w, float h) {
  installHoleTools();
  ui::prepareWorkspace(app, x, y, w, h);
}

void updatePreview(App& app) { ui::updatePreview(app); }
void devReportStep(App& app) { ui::devReportStep(app); }
void syncToolPrefs(App& app) {
  installProjectParts();
  ui::syncToolPrefs(
      app, app.mdoc ? std::optional<toolPrefs>(toolPrefsNow(app, *app.mdoc)) : std::nullopt);
}
void modals(App& app) {
  installWorkspaceDialogs();
  installPrepareHooks();
  installSupportSizes();
  installSupportEdits();
  installSupportFixes();
  installPaint();
  ui::modals(app);
}
void jobWindow(App& app) { ui::jobWindow(app); }
void fileBrowser(App& app) { fileBrowserPopup(app); }
void objectMenu(App& app) { ui::objectMenu(app); }
void applyShellToolPrefs(App& app) { applyShell(app); }
void loadProfilesAndResins(App& app) { loadResinsAndProfiles(app); }

std::string resinName(const App& app) {
  resin::ProfilePtr r = app.resin();
  return r ? r->Name : "";
}
bool resinStoreOpen(const App& app) { return app.resins.has_value(); }
bool sliceable(const App& app) { return preparablePrinter(app) != nullptr; }
std::string modelFileName(const App& app) { return app.mdoc ? baseName(app.mdoc->path) : ""; }
std::shared_ptr<document> previewDoc(const App& app) {
  return app.mdoc && app.mdoc->pv ? app.mdoc->pv->d : nullptr;
}
std::vector<figure> modelStats(const App& app) { return modelFigures(app); }
progressReport modelProgress(const App& app) { return modelJobProgress(app); }
modelPrint modelPrintFigures(const App& app) { return modelPrintOf(app); }

void openFileAsk(App& app, const std::string& title, const std::vector<std::string>& exts) {
  App* a = &app;
  ui::openFileAsk(app, title, exts, [a](const std::string& path) { a->Open(path); });
}

void openProject(App& app, const std::string& path) {
  installProjectParts();
  ui::openProject(app, path);
}

void openMesh(App& app, const std::string& path) { ui::openMesh(app, path); }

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

void closeMesh(App& app) { ui::closeMesh(app); }
void applyStart(App& app) {
  installPlateKeywords();
  installProjectParts();
  installPrepareHooks();
  installSupportEdits();
  installSupportFixes();
  installPaint();
  installHoleTools();
  ui::applyStart(app);
}

void openDialog(App& app, int kind) { openModal(app, kind); }

void printerChanged(App& app) {
  if (!app.mdoc) return;
  const printerSize& ps = printerSizeOf(app.printerName());
  meshDoc& d = *app.mdoc;
  d.opt.PlateW = ps.w;
  d.opt.PlateH = ps.d;
  d.opt.MaxZ = ps.h;
  d.apply(d.curName, d.cur);  // the plate centre moved: the view follows
  search(app, d);
}

void action(App& app, const char* what) {
  const std::string w = what;
  if (w == "Export report") {
    exportReport(app);
    return;
  }
  if (w == "Save project" || w == "Save project as") {
    saveProject(app, w == "Save project" ? app.projPath : "");
    if (app.mdoc) return;
  }
  if (modelAction(app, w)) return;
  if (w == "Slicing" || w == "Slice & save .pm7...") {
    if (app.mdoc) sliceSave(app, app.mdoc);
    return;
  }
  app.status = std::string(what) + " is not part of this build yet";
}

}  // namespace ui::seam
