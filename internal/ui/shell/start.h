// The scripted start: QUILLOMER_START lists comma-separated keywords that
// pick the workspace, tool, section and view mode, open dialogs, switch
// display aids on and start preparation actions, applied each time a print
// file becomes the document, a project is restored or a model becomes the
// plate's only object. Unknown keywords are skipped. The keywords of the
// preparation workspace (the tools "move", "rotate", "supports", "hollow"
// and "holes", "holenums", "island", "midlayer", "erase", and those that
// act on the selected model: "dup", "fill", "paint", "gen", "gensup",
// "drilled", "supedit", "lattice", "hollowrun", "sliceto", "drops",
// "profadj" and "supadv"'s set-up) go to the workspace through the shell's
// services.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct App;

// The pieces of a QUILLOMER_START value: split at every ",", white space
// around each removed, empty pieces dropped.
std::vector<std::string> startKeywords(std::string_view value);

// Applies QUILLOMER_START (read anew on every call).
void applyStart(App& app);
// Applies one keyword; false when it is none.
bool applyKeyword(App& app, const std::string& word);

}  // namespace ui
