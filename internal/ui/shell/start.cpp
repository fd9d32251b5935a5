#include "ui/shell/start.h"

#include <cstdlib>
#include <utility>

#include "ui/shell/app.h"
#include "ui/shell/modal.h"

namespace ui {
namespace {

std::string envText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

std::string trim(std::string_view s) {
  const char* ws = " \t\n\r\f\v";
  size_t b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return "";
  return std::string(s.substr(b, s.find_last_not_of(ws) - b + 1));
}

// Keywords that only move the shell's state: (name, field, value).
struct shellWord {
  const char* name;
  int shellState::*field;
  int value;
};
constexpr shellWord kShellWords[] = {
    {"prepare", &shellState::ws, 0},  {"preview", &shellState::ws, 1},
    {"analyze", &shellState::ws, 2},  {"move", &shellState::tool, 0},
    {"rotate", &shellState::tool, 1}, {"supports", &shellState::tool, 2},
    {"hollow", &shellState::tool, 3}, {"holes", &shellState::tool, 4},
    {"summary", &shellState::sec, 0}, {"issues", &shellState::sec, 1},
    {"plots", &shellState::sec, 2},   {"file", &shellState::sec, 3},
};

struct dialogWord {
  const char* name;
  int kind;
};
constexpr dialogWord kDialogWords[] = {
    {"resin", kResinDialog}, {"orient", kOrientDialog},       {"fileinfo", kFileInfoDialog},
    {"print", kPrintDialog}, {"profadj", kPrintDialog},       {"appearance", kAppearanceDialog},
    {"about", kAboutDialog}, {"supadv", kSupportSizesDialog},
};

constexpr const char* kModelWords[] = {"dup",       "fill",    "paint",   "gen",
                                       "gensup",    "drilled", "supedit", "lattice",
                                       "hollowrun", "sliceto", "drops"};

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
  if (w == "3d" || w == "layers" || w == "split") {
    if (sh.ws >= 0 && sh.ws < int(sh.vmodes.size()))
      sh.vmodes[size_t(sh.ws)] = w == "3d" ? 0 : w == "layers" ? 1 : 2;
    return true;
  }
  for (const shellWord& s : kShellWords) {
    if (w == s.name) {
      sh.*(s.field) = s.value;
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
      if ((w == "supadv" || w == "profadj") && app.mdoc) app.rooms->modelKeyword(app, w);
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
  if (w == "holenums") {
    sh.holeNums = true;
    return true;
  }
  if (w == "island" || w == "midlayer") {
    (w == "island" ? sh.devIsl : sh.devMid) = true;
    return true;
  }
  if (w == "erase") {
    sh.ws = 0;
    sh.tool = 1;
    sh.brushOn = true;
    sh.brushErase = true;
    app.rooms->modelKeyword(app, w);  // the brush's size lives with the workspace
    return true;
  }
  if (w == "saveproj") {
    const std::string path = envText("QUILLOMER_PROJECT");
    if (!path.empty()) app.rooms->saveProject(app, path);
    return true;
  }
  for (const char* m : kModelWords) {
    if (w == m) {
      if (app.mdoc) app.rooms->modelKeyword(app, w);
      return true;
    }
  }
  return false;
}

void applyStart(App& app) {
  for (const std::string& w : startKeywords(envText("QUILLOMER_START"))) applyKeyword(app, w);
}

}  // namespace ui
