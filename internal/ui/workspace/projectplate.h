// The preparation workspace's side of projects: the project record of the
// current plate (every object with its mesh, placement, settings, hand edits
// and paint) and rebuilding the plate from a loaded project. The shell's
// project commands (projectfile.h) reach it through the shell's services.
#pragma once

#include <optional>
#include <string>

#include "project/project.h"
#include "ui/dialogs/projectfile.h"

namespace ui {

struct App;
struct meshDoc;

// "supports" when the model's prepared result is current and has supports,
// "hollow" when it is current without them, else empty.
std::string madeOf(const App& app, const meshDoc& d);
// The record of one plate object.
project::Object objectOf(const App& app, const meshDoc& d);
// The record of the whole plate (the selected model brought up to date
// first); none without a model.
std::optional<project::Project> projectRecord(App& app);
// Replaces the plate by the project's objects (read from folder's meshes
// already loaded), restarts their searches and their earlier preparations.
void buildPlate(App& app, const std::string& folder, const project::Project& p,
                const simplifiedMeshes& simplified);

}  // namespace ui
