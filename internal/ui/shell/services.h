// What the shell asks of the rooms above it: the sliced-file viewer, the
// preparation workspace and the dialogs. The shell owns this interface and
// calls it where it draws their areas, shows their figures or passes on
// their commands; the application's maker at the top of the interface
// (rooms.cpp) gives every App the implementation that calls those rooms.
// The defaults do nothing: a shell without the rooms above shows only its
// own parts.
#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "analysis/analysis.h"
#include "mesh/mesh.h"
#include "project/project.h"
#include "slice/slice.h"
#include "ui/shell/commands.h"
#include "ui/shell/shortcuts.h"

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

// What a print takes: resin in ml (of a model: model and supports), height
// (of a model: with the lift) and layer height in mm; `any` is clear without
// a print.
struct modelPrint {
  bool any = false;
  double volumeML = 0, heightMM = 0, layerMM = 0;
};

// A marker on one layer of the current document (a support point of the
// prepared plate that got no support).
struct layerMark {
  int layer = 0;
  double x = 0, y = 0;  // image pixels
  std::string tip;      // added to the tooltip when the mouse is on it
};

// Simplified copies of a project's meshes, by the identity of the mesh.
using simplifiedMeshes = std::map<const mesh::Mesh*, std::shared_ptr<mesh::Mesh>>;

struct shellServices {
  virtual ~shellServices() = default;

  // Once, after the preferences are read: the tool settings they hold, then
  // (with a configuration folder) the resin store and the print profiles.
  virtual void applyToolPrefs(App&) {}
  virtual void loadStores(App&) {}
  // Every frame before the window is drawn: the plate's layer preview, the
  // scripted report and the remembered tool settings.
  virtual void upkeep(App&) {}

  // The workspaces in their rectangle.
  virtual void prepareWorkspace(App&, float /*x*/, float /*y*/, float /*w*/, float /*h*/) {}
  virtual void analyzeWorkspace(App&, float /*x*/, float /*y*/, float /*w*/, float /*h*/) {}
  virtual void viewport(App&, const char* /*id*/, float /*x*/, float /*y*/, float /*w*/,
                        float /*h*/) {}
  // The open dialog of a kind (modal.h) in the dialog host's rectangle; true
  // to close it.
  virtual bool dialog(App&, int /*kind*/, float /*x*/, float /*y*/, float /*w*/, float /*h*/) {
    return true;
  }
  // A dialog of a kind is about to open (the resin dialog: the editor takes
  // the profile in use unless it holds unsaved edits).
  virtual void dialogOpening(App&, int /*kind*/) {}
  // The kind of dialog a room asks for this frame (0 none); the room sets
  // up the dialog's state.
  virtual int dialogAsked(App&) { return 0; }
  // Windows over the shell: the prepare job's window and the object menu.
  virtual void jobWindow(App&) {}
  virtual void objectMenu(App&) {}

  // What the bars show of the selected model: its file name, its figures,
  // the progress of its jobs, whether the chosen printer can be prepared,
  // and its layer-preview document.
  virtual std::string modelFileName(const App&) const { return ""; }
  virtual std::vector<figure> modelStats(const App&) const { return {}; }
  virtual progressReport modelProgress(const App&) const { return {}; }
  virtual modelPrint modelPrintFigures(const App&) const { return {}; }
  virtual bool sliceable(const App&) const { return false; }
  // Why slicing waits for the selected model (its preparation runs); empty
  // when it may slice now.
  virtual std::string sliceWait(const App&) const { return ""; }
  virtual std::shared_ptr<document> previewDoc(const App&) const { return nullptr; }
  // The open sliced file: an opened print file becomes it (showing layer
  // when above 0), and it is closed.
  virtual void openSliced(App&, std::shared_ptr<slice::File> /*file*/, int /*layer*/) {}
  virtual void closeSliced(App&) {}
  // What the bars and the dialogs show of the open sliced file: its print
  // file (none when none is open), its figures, the layer height and
  // exposure chip, the progress of its analysis and 3D view, why its check
  // failed (empty: it did not) and what it prints.
  virtual std::shared_ptr<slice::File> slicedFile(const App&) const { return nullptr; }
  virtual std::vector<figure> slicedStats(const App&) const { return {}; }
  virtual std::string slicedSettings(const App&) const { return ""; }
  virtual progressReport slicedProgress(const App&) const { return {}; }
  virtual std::string slicedFailure(const App&) const { return ""; }
  virtual modelPrint slicedPrintFigures(const App&) const { return {}; }
  // Shown islands plus shown cavities of the current document (the open
  // sliced file, else the model's layer preview), and its layer on screen
  // decoded again (with or without its overlays).
  virtual int issueCount(const App&) const { return 0; }
  virtual void redrawLayer(App&) {}
  // The layer preview's part of the viewport: why it failed (empty: it did
  // not) with how far its slicing has come, its status in the header strip,
  // and the model canvas in the 3D pane.
  virtual std::string previewError(const App&) const { return ""; }
  virtual float previewFraction(const App&) const { return 0; }
  virtual void previewStatus(App&, float /*right*/, float /*cy*/) {}
  virtual void modelCanvas(App&, bool /*split*/, float /*x*/, float /*y*/, float /*w*/,
                           float /*h*/) {}
  // The viewer's questions about the plate's layer preview document d: the
  // markers of support points left without a support, whether the
  // prepared result is missing or stale, and an island of it being shown
  // (the model camera follows it).
  virtual std::vector<layerMark> previewMarks(App&, const document& /*d*/) { return {}; }
  virtual bool previewWithoutSupports(App&, const document& /*d*/) { return false; }
  virtual void islandShown(App&, const document& /*d*/, const analysis::Island& /*is*/) {}
  // What the rooms above are still working on (pending.h), in this order:
  // the plate's layer preview, the focus animation, the scripted input and
  // the scripted report.
  virtual void pendingWork(const App&, std::chrono::steady_clock::time_point /*now*/,
                           std::vector<std::string>& /*out*/) const {}
  // A model is open (the plate has a selected object), and what the
  // shortcuts need to know of it: the tool, the brush and its strokes.
  virtual bool modelOpen(const App&) const { return false; }
  virtual void modelKeys(const App&, keyContext&) const {}

  // The commands that are not the shell's own, and the scripted start
  // keywords that are not (false: not one of them either).
  virtual void run(App&, command) {}
  virtual bool keyword(App&, const std::string&) { return false; }
  // Opening and closing models and projects; the chosen printer changed.
  virtual void openMesh(App&, const std::string& /*path*/) {}
  virtual void closeMesh(App&) {}
  virtual void openProject(App&, const std::string& /*path*/) {}
  virtual void saveProject(App&, const std::string& /*path*/) {}
  virtual void printerChanged(App&) {}

  // The plate as a project: its record (the selected model first brought up
  // to date; none without a model), the selected model's path, and
  // rebuilding it from a restored project (folder of the project file, the
  // record, the simplified meshes).
  virtual std::optional<project::Project> projectOf(App&) { return std::nullopt; }
  virtual std::string modelPath(const App&) const { return ""; }
  virtual void buildPlate(App&, const std::string& /*folder*/, const project::Project&,
                          const simplifiedMeshes&) {}
};

}  // namespace ui
