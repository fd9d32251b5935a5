/*
 * Saves the current plate as a project file and restores a plate from one. Saving takes the record
 * from app.rooms and commits the path, recent list and status after the write succeeds. Opening
 * reads the file and simplifies its meshes in a background task, then posts the result to the
 * application's queue, where setProject replaces the open documents. Failures on both routes end
 * up in app.errorMsg.
 */
#include "ui/dialogs/projectfile.h"

#include <imgui.h>

#include <filesystem>
#include <system_error>

#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/filebrowser.h"
#include "ui/shell/loading.h"
#include "ui/shell/start.h"

namespace ui {
namespace fs = std::filesystem;

namespace {

// The most triangles a simplified copy of a project's mesh keeps.
constexpr int kSimplifiedTris = 60000;

const char* const kM7 = "Anycubic Photon Mono M7";

// Maps one printer name onto kM7 and passes other names through unchanged.
std::string canonicalPrinter(const std::string& name) {
  return name == "Anycubic Photon Mono M7 Pro" ? kM7 : name;
}

}  // namespace

// Looks for the dot in the base name, so "models.qlp/part" is no project although its folder ends
// in .qlp.
bool isProject(const std::string& path) {
  const std::string base = baseName(path);
  const size_t dot = base.rfind('.');
  return dot != std::string::npos && core::ToLowerASCII(base.substr(dot)) == ".qlp";
}

std::string storedSlicePath(const std::string& projectPath, const std::string& slicePath) {
  if (slicePath.empty()) return slicePath;
  std::error_code ec;
  const fs::path folder = fs::absolute(fs::path(projectPath), ec).parent_path();
  if (ec) return slicePath;
  const fs::path target = fs::absolute(fs::path(slicePath), ec);
  if (ec) return slicePath;
  const fs::path rel = target.lexically_relative(folder);
  // The first element is compared whole: /v/plate.pm7 seen from /w is ../v/plate.pm7 and stays as
  // given. An empty result means there is no relative path, as between two Windows drives.
  if (rel.empty() || *rel.begin() == "..") return slicePath;
  return rel.string();
}

void saveProject(App& app, const std::string& path) {
  if (!app.model()) return;
  if (path.empty()) {
    std::string proposed = app.rooms->modelPath(app);
    const size_t dot = proposed.rfind('.');
    const size_t sep = proposed.find_last_of("/\\");
    // A dot before the last separator belongs to a folder: "/a.b/ball" becomes "/a.b/ball.qlp",
    // and "ball.stl" becomes "ball.qlp".
    if (dot != std::string::npos && (sep == std::string::npos || dot > sep)) proposed.resize(dot);
    proposed += ".qlp";
    App* a = &app;
    saveFileAsk(
        app, "Save project", proposed, "Quillomer project", ".qlp",
        [a](const std::string& chosen) { a->Post([a, chosen] { saveProject(*a, chosen); }); });
    return;
  }
  std::optional<project::Project> rec = app.rooms->projectOf(app);
  if (!rec) return;
  rec->Slice = storedSlicePath(path, rec->Slice);
  core::Status st = project::Save(path, &*rec);
  if (!st.ok()) {
    app.errorMsg = "save project: " + st.error().Message();
    return;
  }
  app.projPath = path;
  app.addRecent(path);
  app.status = "Saved " + baseName(path);
}

void openProject(App& app, const std::string& path) {
  app.status = "Opening " + baseName(path) + "...";
  app.load->begin(path);
  app.load->setStage("Reading the project");
  std::shared_ptr<workQueue> q = app.queue;
  std::shared_ptr<loadState> load = app.load;
  App* a = &app;
  spawn(holdAll({app.tasks}), [q, load, a, path] {
    auto res = std::make_shared<core::Result<project::Project>>(project::Load(path));
    auto simplified = std::make_shared<simplifiedMeshes>();
    load->setStage("Preparing the orientation search");
    if (res->ok()) {
      for (const project::Object& o : (*res)->Objects) {
        // Copies of an object share one mesh, so the map is keyed by its address and a shared mesh
        // is simplified once.
        if (!o.Mesh || simplified->count(o.Mesh.get())) continue;
        (*simplified)[o.Mesh.get()] =
            std::make_shared<mesh::Mesh>(o.Mesh->Simplify(kSimplifiedTris));
      }
    }
    // The task itself leaves the App alone; what changes it runs from the queue. The loading
    // screen ends here on success and on failure.
    q->Post([a, res, simplified, path] {
      a->status.clear();
      a->load->end();
      if (!res->ok()) {
        a->errorMsg = res->error().Message();
        return;
      }
      setProject(*a, path, **res, *simplified);
    });
  });
}

void setProject(App& app, const std::string& path, const project::Project& p,
                const simplifiedMeshes& simplified) {
  // The old documents are closed and the preferences set before the new plate is built.
  app.rooms->closeSliced(app);
  app.rooms->closeMesh(app);
  // A resin the store doesn't know leaves the current choice as it was.
  if (!p.Resin.empty() && app.resins && app.resins->Find(p.Resin)) app.prefs.Resin = p.Resin;
  if (!p.Printer.empty()) app.prefs.Printer = canonicalPrinter(p.Printer);
  const std::string folder = fs::path(path).parent_path().string();
  app.rooms->buildPlate(app, folder, p, simplified);
  app.setTitle(baseName(path) + " \xE2\x80\x94 Quillomer");
  app.sh.ws = workspaceTab::prepare;
  app.sh.resetModes();
  app.projPath = path;
  app.addRecent(path);
  applyStart(app);
}

}  // namespace ui
