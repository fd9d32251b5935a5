#include "ui/shell/start.h"

#include <cstdlib>
#include <utility>

#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {
namespace {

std::string trim(std::string_view s) {
  const char* ws = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

// Keywords that pick a workspace tab, an Analyze section or a view mode.
struct tabWord {
  const char* name;
  workspaceTab tab;
};
constexpr tabWord kTabWords[] = {{"prepare", workspaceTab::prepare},
                                 {"preview", workspaceTab::preview},
                                 {"analyze", workspaceTab::analyze}};
struct sectionWord {
  const char* name;
  analyzeSection sec;
};
constexpr sectionWord kSectionWords[] = {{"summary", analyzeSection::summary},
                                         {"issues", analyzeSection::issues},
                                         {"plots", analyzeSection::plots},
                                         {"file", analyzeSection::fileInfo}};
struct modeWord {
  const char* name;
  viewMode mode;
};
constexpr modeWord kModeWords[] = {
    {"3d", viewMode::view3D}, {"layers", viewMode::layers}, {"split", viewMode::split}};

struct dialogWord {
  const char* name;
  int kind;
};
constexpr dialogWord kDialogWords[] = {
    {"resin", kResinDialog}, {"orient", kOrientDialog},       {"fileinfo", kFileInfoDialog},
    {"print", kPrintDialog}, {"profadj", kPrintDialog},       {"appearance", kAppearanceDialog},
    {"about", kAboutDialog}, {"supadv", kSupportSizesDialog},
};

}  // namespace

std::vector<std::string> startKeywords(std::string_view value) {
  std::vector<std::string> out;
  size_t from = 0;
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
  for (const modeWord& m : kModeWords) {
    if (w == m.name) {
      sh.mode() = m.mode;
      return true;
    }
  }
  for (const tabWord& t : kTabWords) {
    if (w == t.name) {
      sh.ws = t.tab;
      return true;
    }
  }
  for (const sectionWord& s : kSectionWords) {
    if (w == s.name) {
      sh.sec = s.sec;
      return true;
    }
  }
  if (w == "drawer") {
    sh.plots = true;
    return true;
  }
  for (const dialogWord& d : kDialogWords) {
    if (w == d.name) {
      // The model's own part (set-up, profile adjustments) comes first.
      if ((w == "supadv" || w == "profadj") && app.model()) app.rooms->keyword(app, w);
      openModal(app, d.kind);
      return true;
    }
  }
  if (w == "browse") {
    App* a = &app;
    openFileAsk(app, "Open an STL, project or slice file", {".stl", ".pm7"},
                [a](const std::string& path) { a->Open(path); });
    return true;
  }
  if (w == "ghost") {
    if (!app.prefs.Ghost) app.ghostForRun = true;  // for this run; never saved
    app.prefs.Ghost = true;
    return true;
  }
  if (w == "saveproj") {
    if (!app.script.project.empty()) app.rooms->saveProject(app, app.script.project);
    return true;
  }
  return app.rooms->keyword(app, w);
}

void applyStart(App& app) {
  for (const std::string& w : startKeywords(app.script.start)) applyKeyword(app, w);
}

}  // namespace ui
