// The scripted-start keywords of the preparation workspace: the tools, the
// display aids and one-shot requests, and the words that act on the
// selected model, each tool's own asked in turn (the words of different
// tools never overlap).
#include "ui/workspace/scripted/keywords.h"

#include <optional>
#include <string>

#include "ui/shell/start.h"
#include "ui/workspace/holes/holes.h"
#include "ui/workspace/job/run.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/print/printsettings.h"
#include "ui/workspace/supports/supedit.h"
#include "ui/workspace/supports/supfix.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

constexpr startWord<prepTool> kToolWords[] = {{"move", prepTool::move},
                                              {"rotate", prepTool::rotate},
                                              {"supports", prepTool::supports},
                                              {"hollow", prepTool::hollow},
                                              {"holes", prepTool::holes}};

// The words that act on the selected model; without one they are skipped.
constexpr const char* kModelWords[] = {"dup",       "fill",    "paint",   "gen",
                                       "gensup",    "drilled", "supedit", "lattice",
                                       "hollowrun", "sliceto", "drops"};

}  // namespace

bool workspaceKeyword(App& app, const std::string& w) {
  workspaceState& ws = workOf(app);
  if (const std::optional<prepTool> t = pickedBy(kToolWords, w)) {
    ws.tool = *t;
    return true;
  }
  if (w == "holenums") {
    holesOf(app).numbers = true;
    return true;
  }
  if (w == "island" || w == "midlayer") {
    (w == "island" ? viewStateOf(app).devIsl : viewStateOf(app).devMid) = true;
    return true;
  }
  if (w == "erase") {
    app.sh.ws = workspaceTab::prepare;
    ws.tool = prepTool::rotate;
    paintOf(app).on = true;
    paintOf(app).erase = true;
    modelKeyword(app, w);  // the brush takes its size
    return true;
  }
  if (w == "supadv" || w == "profadj") return modelKeyword(app, w);
  for (const char* m : kModelWords) {
    if (w == m) {
      if (ws.mdoc) modelKeyword(app, w);
      return true;
    }
  }
  return false;
}

bool modelKeyword(App& app, const std::string& w) {
  return plateKeyword(app, w) || holeKeyword(app, w) || paintKeyword(app, w) ||
         prepareKeyword(app, w) || printKeyword(app, w) || supportEditKeyword(app, w) ||
         dropsKeyword(app, w);
}

}  // namespace ui
