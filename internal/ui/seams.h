// The places where the shell calls into parts of the interface that live in
// other components of the program: the sliced-file viewer, the preparation
// workspace, the file browser, the dialog host, projects, resins and print
// profiles, and opening print files. Until those parts are in this build,
// each seam draws a pane that says what will appear there, or reports that
// the action is not available. Kept in one file so that each can be replaced
// by the real call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "core/result.h"

namespace ui {

struct App;
struct document;

// A figure of the status bar: value and label (the label may be empty).
struct figure {
  std::string value, label;
};
// A progress report of the status bar.
struct progressReport {
  std::string label;
  bool active = false;
  float fraction = 0;
};

// What the selected model prints: resin in ml (model and supports), height
// with the lift and layer height in mm; `any` is clear without a model.
struct modelPrint {
  bool any = false;
  double volumeML = 0, heightMM = 0, layerMM = 0;
};

namespace seam {

// Workspaces and views.
void viewport(App& app, const char* id, float x, float y, float w, float h);
void analyzeWorkspace(App& app, float x, float y, float w, float h);
void prepareWorkspace(App& app, float x, float y, float w, float h);

// The layer plots in the Layers pane's plots panel, drawn straight into the
// panel's region from the cursor down to its inner margin.
void layerPlots(App& app);

// Per-frame upkeep and windows drawn over the shell.
void updatePreview(App& app);
void devReportStep(App& app);
void syncToolPrefs(App& app);
void modals(App& app);
void jobWindow(App& app);
void fileBrowser(App& app);
void objectMenu(App& app);
void applyShellToolPrefs(App& app);
void loadProfilesAndResins(App& app);

// What the shell shows of the open documents.
std::string resinName(const App& app);  // the resin in use, or empty
bool resinStoreOpen(const App& app);
bool sliceable(const App& app);  // the chosen printer can be prepared
// The selected model's file name, its layer-preview document, its status-bar
// figures and the progress of its jobs (the preparation workspace's).
std::string modelFileName(const App& app);
std::shared_ptr<document> previewDoc(const App& app);
std::vector<figure> modelStats(const App& app);
progressReport modelProgress(const App& app);
modelPrint modelPrintFigures(const App& app);

// Actions.
void openFileAsk(App& app, const std::string& title, const std::vector<std::string>& exts);
void openProject(App& app, const std::string& path);
void openMesh(App& app, const std::string& path);
void addRecent(App& app, const std::string& path);
void closeMesh(App& app);
// Applies the scripted start keywords once a print file became the document.
void applyStart(App& app);
// Opens the dialog of a kind (1 Resin & cost, 2 orientation suggestions,
// 3 File info, 4 print settings, 5 all prepare settings, 6 Appearance,
// 7 About) through the dialog host.
void openDialog(App& app, int kind);
// The chosen printer changed: the selected model takes its plate.
void printerChanged(App& app);
void action(App& app, const char* what);  // any other menu or shortcut action

}  // namespace seam
}  // namespace ui
