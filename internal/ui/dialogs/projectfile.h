// Projects in the interface: saving the plate as a project file (.qlp),
// reading one back in the background under the loading screen and
// rebuilding the plate from it. The plate's model documents belong to the
// preparation workspace, which supplies the record of the current plate and
// builds models from a restored project through the shell's services
// (services.h).
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "mesh/mesh.h"
#include "project/project.h"
#include "ui/shell/services.h"

namespace ui {

struct App;

// True when the last path element's extension is ".qlp" in any case.
bool isProject(const std::string& path);
// The form in which a project stores the path of its sliced file: relative
// to the project's folder when that does not climb out of it, else as given.
std::string storedSlicePath(const std::string& projectPath, const std::string& slicePath);

// Saves the plate to path; an empty path asks for one.
void saveProject(App& app, const std::string& path);
// Reads a project in the background and restores it.
void openProject(App& app, const std::string& path);
// Replaces the open documents with the project's plate.
void setProject(App& app, const std::string& path, const project::Project& p,
                const simplifiedMeshes& simplified);

}  // namespace ui
