/*
 * Splits the comma-separated start value and carries out its words on the App, from left to right.
 * applyStart hands each piece to applyKeyword and gathers the refused ones into a single line on
 * standard error. applyKeyword looks through the fixed tables and a few words of its own, then
 * leaves the rest to the rooms, whose answer decides whether a word is known. Two words that pick
 * the same setting do not clash: the later one wins.
 */
#include "ui/shell/start.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

#include "core/text.h"
#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {
namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(ws);
  // Needed before substr, which throws when it starts at npos; past this point a last non-blank
  // character surely exists.
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

// Keywords that pick a workspace tab, an Analyze section or a view mode.
constexpr startWord<workspaceTab> kTabWords[] = {{"prepare", workspaceTab::prepare},
                                                 {"preview", workspaceTab::preview},
                                                 {"analyze", workspaceTab::analyze}};
constexpr startWord<analyzeSection> kSectionWords[] = {{"summary", analyzeSection::summary},
                                                       {"issues", analyzeSection::issues},
                                                       {"plots", analyzeSection::plots},
                                                       {"file", analyzeSection::fileInfo}};
constexpr startWord<viewMode> kModeWords[] = {
    {"3d", viewMode::view3D}, {"layers", viewMode::layers}, {"split", viewMode::split}};

// Two words may share a dialog, as "print" and "profadj" do; applyKeyword tells them apart by the
// word, not by the value.
constexpr startWord<int> kDialogWords[] = {
    {"resin", kResinDialog}, {"orient", kOrientDialog},       {"fileinfo", kFileInfoDialog},
    {"print", kPrintDialog}, {"profadj", kPrintDialog},       {"appearance", kAppearanceDialog},
    {"about", kAboutDialog}, {"supadv", kSupportSizesDialog},
};

}  // namespace

std::vector<std::string> startKeywords(std::string_view value) {
  std::vector<std::string> out;
  size_t from = 0;
  // With "3d, drawer" (10 characters) the comma at 2 moves from to 3; the last piece then ends at
  // 10, and from becomes 11, which ends the loop. An empty value makes one pass and adds nothing.
  while (from <= value.size()) {
    size_t comma = value.find(',', from);
    if (comma == std::string_view::npos) comma = value.size();
    std::string piece = trim(value.substr(from, comma - from));
    if (!piece.empty()) out.push_back(std::move(piece));
    from = comma + 1;
  }
  return out;
}

bool applyKeyword(App& app, const std::string& w) {
  shellState& sh = app.sh;
  if (const std::optional<viewMode> m = pickedBy(kModeWords, w)) {
    sh.mode() = *m;
    return true;
  }
  if (const std::optional<workspaceTab> t = pickedBy(kTabWords, w)) {
    sh.ws = *t;
    return true;
  }
  if (const std::optional<analyzeSection> s = pickedBy(kSectionWords, w)) {
    sh.sec = *s;
    return true;
  }
  if (w == "drawer") {
    sh.plots = true;
    return true;
  }
  if (const std::optional<int> kind = pickedBy(kDialogWords, w)) {
    // The model's own part (set-up, profile adjustments) comes first.
    if ((w == "supadv" || w == "profadj") && app.model()) app.rooms->keyword(app, w);
    // Opens with or without a model, and whatever the rooms answered above.
    openModal(app, *kind);
    return true;
  }
  if (w == "browse") {
    // The callback keeps this bare pointer, so the App must still exist whenever it runs.
    App* a = &app;
    openFileAsk(app, "Open an STL, project or slice file", {".stl", ".pm7"},
                [a](const std::string& path) { a->Open(path); });
    return true;
  }
  if (w == "ghost") {
    // Must test Ghost before the next line sets it: a preference that was already on leaves the
    // flag alone.
    if (!app.prefs.Ghost) app.ghostForRun = true;  // for this run; never saved
    app.prefs.Ghost = true;
    return true;
  }
  if (w == "saveproj") {
    // Without a project path nothing is saved, yet the word still counts as known.
    if (!app.script.project.empty()) app.rooms->saveProject(app, app.script.project);
    return true;
  }
  return app.rooms->keyword(app, w);
}

std::string unknownKeywordsLine(const std::vector<std::string>& unknown) {
  if (unknown.empty()) return "";
  std::string names;
  for (const std::string& w : unknown) names += (names.empty() ? "" : ", ") + core::Quote(w);
  return "QUILLOMER_START: skipped, not a keyword (keywords are lower case): " + names;
}

void applyStart(App& app) {
  std::vector<std::string> unknown;
  for (const std::string& w : startKeywords(app.script.start))
    if (!applyKeyword(app, w)) unknown.push_back(w);
  // Told once: the keywords are applied again with every file opened.
  if (!unknown.empty() && !app.startTold) {
    // Passed through "%s" so that a percent sign in a keyword prints as it is.
    std::fprintf(stderr, "%s\n", unknownKeywordsLine(unknown).c_str());
    app.startTold = true;
  }
}

}  // namespace ui
