#include "ui/shell/scriptenv.h"

#include <cstdlib>

namespace ui {

namespace {

std::string text(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

bool on(const char* name) { return !text(name).empty(); }

}  // namespace

bool scriptEnv::scripted() const {
  return !shot.empty() || !drag.empty() || report || !start.empty();
}

scriptEnv readScriptEnv() {
  scriptEnv e;
  e.start = text("QUILLOMER_START");
  e.project = text("QUILLOMER_PROJECT");
  e.shot = text("QUILLOMER_SHOT");
  e.shotAfter = text("QUILLOMER_SHOT_AFTER");
  e.sliceOut = text("QUILLOMER_SLICE_OUT");
  e.drag = text("QUILLOMER_DRAG");
  e.dragAxis = text("QUILLOMER_DRAG_AXIS");
  e.x = text("QUILLOMER_X");
  e.type = text("QUILLOMER_TYPE");
  e.hold = on("QUILLOMER_HOLD");
  e.free = on("QUILLOMER_FREE");
  e.trace = on("QUILLOMER_TRACE");
  e.report = on("QUILLOMER_REPORT");
  e.fix = on("QUILLOMER_FIX");
  e.autoHole = on("QUILLOMER_AUTOHOLE");
  e.drops = text("QUILLOMER_DROPS");
  e.lookHole = text("QUILLOMER_LOOKHOLE");
  e.noJob = on("QUILLOMER_NOJOB");
  return e;
}

}  // namespace ui
