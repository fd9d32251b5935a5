// Projects and recent files in the interface: saving the plate as a project
// file (.qlp), reading one back in the background under the loading screen
// and rebuilding the plate from it, and the "Open recent" submenu. The plate's
// model documents belong to the preparation workspace, which supplies the
// record of the current plate and builds models from a restored project
// through projectHooks.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "mesh/mesh.h"
#include "project/project.h"

namespace ui {

struct App;

// Simplified copies of a project's meshes, by the identity of the mesh.
using simplifiedMeshes = std::map<const mesh::Mesh*, std::shared_ptr<mesh::Mesh>>;

struct projectHooks {
  // The record of the current plate (the selected model first brought up to
  // date); none without a model.
  std::function<std::optional<project::Project>(App&)> projectOf;
  // The selected model's file path (for the proposed project name).
  std::function<std::string(const App&)> modelPath;
  // Releases the plate and builds it from a project (folder of the project
  // file, the record, the simplified meshes), restarting searches and jobs.
  std::function<void(App&, const std::string&, const project::Project&, const simplifiedMeshes&)>
      buildPlate;
};
projectHooks& projectParts();

// True when the last path element's extension is ".qlp" in any case.
bool isProject(const std::string& path);
// The form in which a project stores the path of its sliced file: relative
// to the project's folder when that does not climb out of it, else as given.
std::string storedSlicePath(const std::string& projectPath, const std::string& slicePath);
// The settings key of a resin name and layer height ("Standard Resin0.05").
std::string fmtKey(const std::string& resinName, double layerHeight);
std::string setKeyFor(const App& app, double layerHeight);

// Saves the plate to path; an empty path asks for one.
void saveProject(App& app, const std::string& path);
// Reads a project in the background and restores it.
void openProject(App& app, const std::string& path);
// Replaces the open documents with the project's plate.
void setProject(App& app, const std::string& path, const project::Project& p,
                const simplifiedMeshes& simplified);

// The "Open recent" submenu of the main menu.
void recentMenu(App& app);

}  // namespace ui
