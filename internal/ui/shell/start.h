// The scripted start: QUILLOMER_START lists comma-separated keywords that
// pick the workspace, tool, section and view mode, open dialogs, switch
// display aids on and start preparation actions, applied each time a print
// file becomes the document, a project is restored or a model becomes the
// plate's only object. Unknown keywords are skipped and named on standard
// error, once per run. The keywords of the preparation workspace (the tools
// "move", "rotate", "supports", "hollow" and "holes", "holenums", "island",
// "midlayer", "erase", and those that act on the selected model: "dup",
// "fill", "paint", "gen", "gensup", "drilled", "supedit", "lattice",
// "hollowrun", "sliceto", "drops", "profadj" and "supadv"'s set-up) go to the
// workspace through the shell's services.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

struct App;

// A keyword of the scripted start and the value it picks.
template <class T>
struct startWord {
  const char* name;
  T value;
};
// The value the word picks in the table; none when it is not in it.
template <class T, size_t N>
std::optional<T> pickedBy(const startWord<T> (&words)[N], std::string_view word) {
  for (const startWord<T>& w : words)
    if (word == w.name) return w.value;
  return std::nullopt;
}

// The pieces of a QUILLOMER_START value: split at every ",", white space
// around each removed, empty pieces dropped.
std::vector<std::string> startKeywords(std::string_view value);

// The line that names the pieces of QUILLOMER_START that are no keyword;
// empty when there are none.
std::string unknownKeywordsLine(const std::vector<std::string>& unknown);

// Applies the start keywords of the scripted run (QUILLOMER_START).
void applyStart(App& app);
// Applies one keyword; false when it is none.
bool applyKeyword(App& app, const std::string& word);

}  // namespace ui
