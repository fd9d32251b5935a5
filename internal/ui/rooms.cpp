// The top of the interface: the application object made with the rooms
// above its shell. The shell reaches the viewer, the preparation workspace
// and the dialogs only through its services (shell/services.h); this is the
// one place that knows all of them and hands each call to the room it
// belongs to.
#include "ui/rooms.h"

#include <imgui.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

#include "ui/dialogs/about.h"
#include "ui/dialogs/appearance.h"
#include "ui/dialogs/projectfile.h"
#include "ui/dialogs/resins.h"
#include "ui/dialogs/state.h"
#include "ui/shell/app.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/modal.h"
#include "ui/shell/services.h"
#include "ui/viewer/analyze.h"
#include "ui/viewer/docstats.h"
#include "ui/viewer/document.h"
#include "ui/viewer/documents.h"
#include "ui/viewer/info.h"
#include "ui/viewer/layerview.h"
#include "ui/viewer/state.h"
#include "ui/viewer/suggest.h"
#include "ui/viewer/viewport.h"
#include "ui/workspace/allsettings.h"
#include "ui/workspace/job/job.h"
#include "ui/workspace/job/jobwindow.h"
#include "ui/workspace/job/plan.h"
#include "ui/workspace/job/preview.h"
#include "ui/workspace/job/previewmarks.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/plate.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/model/toolprefs.h"
#include "ui/workspace/model/transform.h"
#include "ui/workspace/modelstats.h"
#include "ui/workspace/objmenu.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/projectplate.h"
#include "ui/workspace/scripted/devreport.h"
#include "ui/workspace/scripted/keywords.h"
#include "ui/workspace/suggestions/suggestions.h"
#include "ui/workspace/supports/supportsizes.h"
#include "ui/workspace/toolsnap.h"
#include "ui/workspace/view/islandmarks.h"
#include "ui/workspace/view/meshview.h"
#include "ui/workspace/workspace.h"

namespace ui {
namespace {

// The scripted input schedule's last action is at frame 260.
constexpr int kLastDragFrame = 260;

// The commands of the plate (the selected model's); each does nothing
// without a selection.
void plateCommand(App& app, command c) {
  const meshDocPtr d = workOf(app).mdoc;
  if (c == command::toggleErase) {
    paintOf(app).erase = !paintOf(app).erase;
    return;
  }
  if (c == command::holesTool) {
    app.sh.ws = workspaceTab::prepare;
    workOf(app).tool = prepTool::holes;
    return;
  }
  if (c == command::addModel) {
    App* a = &app;
    openFileAsk(app, "Add an STL to the plate", {".stl"},
                [a](const std::string& path) { addMeshFile(*a, path); });
    return;
  }
  if (!d) return;
  switch (c) {
    case command::duplicate:
      duplicate(app, d);
      break;
    case command::exportOrientedStl:
      exportMesh(app, *d);
      break;
    case command::undoLast:
      undoLast(app, *d);
      break;
    case command::undoPaint:
      d->undoPaint();
      break;
    case command::removeObject:
      removeObj(app, d);
      break;
    case command::slice:
      if (sliceWaitText(app).empty()) sliceSave(app, d);  // as the disabled button
      break;
    case command::addSupports:
      // Supports on, the Supports tool in view, and a run that prepares them.
      d->pp.supports = true;
      app.sh.ws = workspaceTab::prepare;
      workOf(app).tool = prepTool::supports;
      runPrepare(app, d);
      break;
    default:
      break;
  }
}

struct upperRooms final : shellServices {
  void applyToolPrefs(App& app) override { applyToolSettings(app); }
  void loadStores(App& app) override {
    loadProfiles(app);
    loadResins(app);
  }
  void upkeep(App& app) override {
    updatePreview(app);
    devReportStep(app);
    syncToolPrefs(app, workOf(app).mdoc
                           ? std::optional<toolPrefs>(toolPrefsNow(app, *workOf(app).mdoc))
                           : std::nullopt);
  }

  void prepareWorkspace(App& app, float x, float y, float w, float h) override {
    ui::prepareWorkspace(app, x, y, w, h);
  }
  void analyzeWorkspace(App& app, float x, float y, float w, float h) override {
    ui::analyzeWorkspace(app, x, y, w, h);
  }
  void viewport(App& app, const char* id, float x, float y, float w, float h) override {
    ui::viewport(app, id, x, y, w, h);
  }
  bool dialog(App& app, int kind, float x, float y, float w, float h) override {
    switch (kind) {
      case kResinDialog:
        return resinModal(app, x, y, w, h);
      case kOrientDialog:
        return orientModal(app, x, y, w, h);
      case kFileInfoDialog:
        return fileInfoModal(app, x, y, w, h);
      case kPrintDialog:
        return printModal(app, x, y, w, h);
      case kPrepareAllDialog:
        return prepareAllModal(app, x, y, w, h);
      case kAppearanceDialog:
        return appearanceModal(app, x, y, w, h);
      case kAboutDialog:
        return aboutModal(app, x, y, w, h);
      case kSupportSizesDialog:
        return supportAdvModal(app, x, y, w, h);
      default:
        return true;
    }
  }
  void dialogOpening(App& app, int kind) override {
    if (kind != kResinDialog) return;
    resinEditor& ed = dialogsOf(app).editor;
    if (!(ed.dirty && ed.sel)) {
      if (resin::ProfilePtr inUse = app.resin()) ed.edit(inUse);
    }
  }
  int dialogAsked(App& app) override {
    resinEditor& ed = dialogsOf(app).editor;
    if (!ed.open) return kNoDialog;
    ed.open = false;
    app.sh.m.resinTab = ed.dirty || !ed.sel ? 1 : 0;
    return kResinDialog;
  }
  void jobWindow(App& app) override { ui::jobWindow(app); }
  void objectMenu(App& app) override { ui::objectMenu(app); }

  std::string modelFileName(const App& app) const override {
    return workOf(app).mdoc ? baseName(workOf(app).mdoc->path) : "";
  }
  std::vector<figure> modelStats(const App& app) const override { return modelFigures(app); }
  progressReport modelProgress(const App& app) const override { return modelJobProgress(app); }
  modelPrint modelPrintFigures(const App& app) const override { return modelPrintOf(app); }
  bool sliceable(const App& app) const override { return preparablePrinter(app) != nullptr; }
  std::string sliceWait(const App& app) const override { return sliceWaitText(app); }
  std::shared_ptr<document> previewDoc(const App& app) const override {
    return workOf(app).mdoc && workOf(app).preview ? workOf(app).preview->d : nullptr;
  }

  void openSliced(App& app, std::shared_ptr<slice::File> file, int layer) override {
    ui::openSliced(app, std::move(file));
    if (layer > 0) requestLayer(app, layer);
  }
  void closeSliced(App& app) override { ui::closeSliced(app); }
  std::shared_ptr<slice::File> slicedFile(const App& app) const override {
    const std::shared_ptr<document> d = openDoc(app);
    return d ? d->file : nullptr;
  }
  std::vector<figure> slicedStats(const App& app) const override { return docFigures(app); }
  std::string slicedSettings(const App& app) const override { return docSettingsChip(app); }
  progressReport slicedProgress(const App& app) const override { return docProgress(app); }
  std::string slicedFailure(const App& app) const override { return docFailure(app); }
  modelPrint slicedPrintFigures(const App& app) const override { return docPrintOf(app); }
  int issueCount(const App& app) const override {
    const std::shared_ptr<document> d = currentDoc(app);
    if (!d || !d->stats) return 0;
    return int(d->issues.shown.size() + d->cavs.shown.size());
  }
  void redrawLayer(App& app) override {
    if (const std::shared_ptr<document> d = currentDoc(app)) {
      d->redecode = d->pending;
      requestLayer(app, d->layer);
    }
  }
  std::string previewError(const App& app) const override {
    return workOf(app).mdoc && workOf(app).preview ? workOf(app).preview->err : std::string();
  }
  float previewFraction(const App& app) const override {
    return workOf(app).mdoc && workOf(app).preview ? float(workOf(app).preview->prog->Fraction())
                                                   : 0.0f;
  }
  void previewStatus(App& app, float right, float cy) override {
    ui::previewStatus(app, right, cy);
  }
  void modelCanvas(App& app, bool split, float x, float y, float w, float h) override {
    workspaceCanvas(app, split, x, y, w, h);
  }

  std::vector<layerMark> previewMarks(App& app, const document& d) override {
    return dropMarks(app, d);
  }
  bool previewWithoutSupports(App& app, const document& d) override {
    return ui::previewWithoutSupports(app, d);
  }
  void islandShown(App& app, const document& d, const analysis::Island& is) override {
    aimModelAtIsland(app, d, is);
  }

  void pendingWork(const App& app, std::chrono::steady_clock::time_point now,
                   std::vector<std::string>& out) const override {
    if (workOf(app).mdoc && workOf(app).preview && previewWaiting(*workOf(app).preview, now))
      out.push_back("the layer preview");
    if (const std::shared_ptr<document> d = currentDoc(app);
        d && d->viewer && d->viewer->flashing(now))
      out.push_back("the focus animation");
    if (!app.script.drag.empty() && workOf(app).mdoc && app.drag.frame <= kLastDragFrame)
      out.push_back("the scripted input");
    if (app.script.report && workOf(app).mdoc &&
        (!reportOf(app).done || (app.script.fix && reportOf(app).fix < 2)))
      out.push_back("the scripted report");
  }
  bool modelOpen(const App& app) const override { return bool(workOf(app).mdoc); }
  void modelKeys(const App& app, keyContext& c) const override {
    const workspaceState& w = workOf(app);
    c.model = bool(w.mdoc);
    c.rotateTool = w.tool == prepTool::rotate;
    c.brushOn = paintOf(app).on;
    c.paintUndo = w.mdoc && !w.mdoc->paintUndo.empty();
  }

  void run(App& app, command c) override {
    switch (c) {
      case command::exportReport:
        exportReport(app);
        break;
      case command::saveProject:
        ui::saveProject(app, app.projPath);
        break;
      case command::saveProjectAs:
        ui::saveProject(app, "");
        break;
      default:
        plateCommand(app, c);
    }
  }
  bool keyword(App& app, const std::string& w) override { return workspaceKeyword(app, w); }
  void openMesh(App& app, const std::string& path) override { ui::openMesh(app, path); }
  void closeMesh(App& app) override { ui::closeMesh(app); }
  void openProject(App& app, const std::string& path) override { ui::openProject(app, path); }
  void saveProject(App& app, const std::string& path) override { ui::saveProject(app, path); }
  void printerChanged(App& app) override { ui::printerChanged(app); }

  std::optional<project::Project> projectOf(App& app) override { return projectRecord(app); }
  std::string modelPath(const App& app) const override {
    return workOf(app).mdoc ? workOf(app).mdoc->path : std::string();
  }
  void buildPlate(App& app, const std::string& folder, const project::Project& p,
                  const simplifiedMeshes& simplified) override {
    ui::buildPlate(app, folder, p, simplified);
  }
};

}  // namespace

std::unique_ptr<App> NewApp(Host host) {
  return App::New(std::move(host), std::make_unique<upperRooms>());
}

}  // namespace ui
