// The scripted start: QUILLOMER_START lists comma-separated keywords that
// pick the workspace, tool, section and view mode, open dialogs, switch
// display aids on and start preparation actions, applied each time a print
// file becomes the document, a project is restored or a model becomes the
// plate's only object. Unknown keywords are skipped.
#pragma once

#include <functional>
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

// The keywords that act on the selected model of the preparation workspace
// ("dup", "fill", "paint", "gen", "gensup", "drilled", "supedit", "lattice",
// "hollowrun", "sliceto", "drops", "profadj", and "supadv"'s set-up); set by
// that workspace. Until then they do nothing (dialogs still open).
std::function<void(App&, const std::string&)>& modelKeywordHook();

}  // namespace ui
