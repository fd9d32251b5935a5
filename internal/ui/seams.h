// The places where the shell calls into parts of the interface that live in
// other components of the program: the sliced-file viewer, the preparation
// workspace, the file browser, the dialog host, projects, resins and print
// profiles, and opening print files. Until those parts are in this build,
// each seam draws a pane that says what will appear there, or reports that
// the action is not available. Kept in one file so that each can be replaced
// by the real call.
#pragma once

#include <string>
#include <vector>

#include "core/result.h"

namespace ui {

struct App;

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

namespace seam {

// Workspaces and views.
void viewport(App& app, const char* id, float x, float y, float w, float h);
void analyzeWorkspace(App& app, float x, float y, float w, float h);
void prepareWorkspace(App& app, float x, float y, float w, float h);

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
std::string docFileName(const App& app);  // base name of the open file, or empty
std::string resinName(const App& app);    // the resin in use, or empty
bool resinStoreOpen(const App& app);
int issueCount(const App& app);
bool sliceable(const App& app);  // the chosen printer can be prepared
std::vector<figure> statusStats(const App& app);
progressReport progress(const App& app);

// Actions.
void openFileAsk(App& app, const std::string& title, const std::vector<std::string>& exts);
void openProject(App& app, const std::string& path);
void openMesh(App& app, const std::string& path);
void addRecent(App& app, const std::string& path);
// Opens a print file by its extension; called on a background task.
core::Status openPrintFile(const std::string& path);
void closeDoc(App& app);
void closeMesh(App& app);
void action(App& app, const char* what);  // any other menu or shortcut action

}  // namespace seam
}  // namespace ui
