// The tools' part of the model canvas (view/canvas.h): the paint brush, the
// holes' numbers and their placing, the problems of the supports and the
// supports by hand, the object menu and the scripted input.
#include <memory>

#include "ui/shell/app.h"
#include "ui/workspace/holes/holes.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/objmenu.h"
#include "ui/workspace/paint/brush.h"
#include "ui/workspace/scripted/scripteddrag.h"
#include "ui/workspace/supports/state.h"
#include "ui/workspace/supports/supedit.h"
#include "ui/workspace/supports/supfix.h"
#include "ui/workspace/view/canvas.h"
#include "ui/workspace/workspace.h"

namespace ui {
namespace {

// The click modes of the Holes and Supports tools.
struct clickModes {
  bool placing = false;  // a click places a hole
  bool editing = false;  // supports are edited by hand
  int edit = supEditOff;
};

clickModes modesOf(App& app, const meshDoc& md) {
  const prepTool tool = workOf(app).tool;
  clickModes m;
  m.placing = tool == prepTool::holes && holesOf(app).placing.of(app) && md.pp.hollow;
  m.edit = supportsOf(app).edit.of(app);
  m.editing = tool == prepTool::supports && md.pp.supports && m.edit != supEditOff;
  return m;
}

struct workspaceTools final : canvasTools {
  void sync(App& app, meshDoc& md) override {
    syncProblem(app, md, workOf(app).tool == prepTool::supports);
  }
  void beforeInput(App& app, meshDoc& md, float x, float y) override {
    devDragStep(app, &md, x, y);
  }
  bool ownsMouse(const App& app) const override { return paintOf(app).on; }
  bool mouse(App& app, meshDoc& md, bool hovered, float x, float y) override {
    return brushInput(app, md, hovered, x, y);
  }
  void afterCamera(App& app, meshDoc& md, bool hovered, float x, float y) override {
    objectMenuInput(app, md, hovered, x, y);
  }
  canvasClicks clicks(App& app, const meshDoc& md) override {
    const clickModes m = modesOf(app, md);
    return {m.placing || (m.editing && m.edit == supEditAdd), m.editing};
  }
  void drawUnder(App& app, meshDoc&, float, float) override { drawBrush(app); }
  void markers(App& app, meshDoc& md, float x, float y) override {
    if (holesOf(app).numbers) holeMarkers(app, md, x, y);
    if (workOf(app).tool == prepTool::supports) dropMarkers(app, md, x, y);
  }
  void click(App& app, meshDoc& md, bool clicked, float x, float y) override {
    const clickModes m = modesOf(app, md);
    if (m.editing) {
      supportMarkers(app, md, x, y);
      editSupports(app, md, clicked, x, y);
    } else if (m.placing && clicked) {
      placeHole(app, md, x, y);
    }
  }
  bool hint(App& app, meshDoc& md, float x, float y, float w) override {
    return lookDonePill(app, md, x, y, w);
  }
};

}  // namespace

void workspaceCanvas(App& app, bool split, float x, float y, float w, float h) {
  const std::shared_ptr<meshDoc> md = workOf(app).mdoc;
  if (!md) return;
  workspaceTools tools;
  modelCanvas(app, *md, tools, split, x, y, w, h);
}

}  // namespace ui
