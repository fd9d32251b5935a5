/*
 * Plays a scripted pointer gesture over the selected model, one step per frame, and in the modes
 * that report prints the model's state before and after it. devDragStep advances the counter in
 * App::drag, parses the plan and hands both to the step function of the plan's mode. The step
 * functions compare the counter with fixed frame numbers, so a gesture spreads over many calls:
 * aim, press, move in small steps, release, print. What must last between frames, such as the
 * start point fromX and fromY, lives in devDrag, because a dragFrame is rebuilt on each call.
 */
#include "ui/workspace/scripted/scripteddrag.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/shell/devdrag.h"
#include "ui/workspace/model/document.h"
#include "ui/workspace/model/state.h"
#include "ui/workspace/view/gizmo.h"
#include "ui/workspace/view/meshview.h"
#include "ui/workspace/view/scalebox.h"
#include "ui/workspace/view/views.h"

namespace ui {
namespace {

// One frame of a mode's schedule.
struct dragFrame {
  // Holds references only, among them one to the plan that is a local of devDragStep, so a
  // dragFrame must not outlive that call.
  App& app;
  meshDoc& md;
  devDrag& d;
  const dragPlan& p;
  float cx, cy;  // the canvas's top left corner on the screen

  void say(const std::string& line) const {
    if (d.print) {
      d.print(line);
    } else {
      // Flushed line by line, so that a reader on a pipe sees each line when its step runs and not
      // when the buffer fills.
      std::fputs(line.c_str(), stdout);
      std::fflush(stdout);
    }
  }
  void moveTo(float x, float y) const {
    d.in.active = true;
    d.in.x = x;
    d.in.y = y;
  }
  void moveFrom() const { moveTo(d.fromX, d.fromY); }
  // The mouse at from + (dx, dy) × t.
  void moveAlong(float t) const { moveTo(d.fromX + p.dx * t, d.fromY + p.dy * t); }
  // Leaves the pointer's position alone; a step that presses somewhere has to call moveTo first.
  void button(int b, bool down) const {
    d.in.active = true;
    d.in.down[b] = down;
  }
  // Projects a world point; true (and from set) when it is in view.
  bool aim(const glm::vec3& at) const {
    // project gives canvas coordinates, and adding the canvas corner turns them into the screen
    // coordinates the pointer input uses. When the point is out of view, fromX and fromY keep
    // their former values.
    const screenPoint q = viewOf(app, md).project(at);
    if (!q.ok) return false;
    d.fromX = q.x + cx;
    d.fromY = q.y + cy;
    return true;
  }
  glm::vec3 boxMid() const { return (md.placed.box[0] + md.placed.box[1]) * 0.5f; }
};

// Aims again on each of frames 120 to 123, so the pointer follows the middle of the box while the
// view still moves. The right button goes down on frame 124 and up on 126, which leaves one whole
// frame with it held.
void rightClickStep(const dragFrame& f) {
  const int n = f.d.frame;
  if (n >= 120 && n <= 123) {
    f.aim(f.boxMid());
    f.moveFrom();
  } else if (n == 124 || n == 126) {
    f.button(1, n == 124);
  }
}

void objectLines(const dragFrame& f, bool after) {
  for (size_t i = 0; i < workOf(f.app).plate.size(); i++) {
    const meshDoc& o = *workOf(f.app).plate[i];
    // The selected model is one of the plate's own objects, so comparing addresses is enough to
    // find it.
    const bool sel = workOf(f.app).mdoc.get() == &o;
    if (after) {
      f.say(core::Sprintf("obj: after %d at %.1f %.1f sel %s yaw %.2f\n", int(i), double(o.pp.x),
                          double(o.pp.y), sel ? "true" : "false", double(viewOf(f.app, o).yaw)));
    } else {
      f.say(core::Sprintf("obj: before %d at %.1f %.1f sel %s\n", int(i), double(o.pp.x),
                          double(o.pp.y), sel ? "true" : "false"));
    }
  }
}

void objectStep(const dragFrame& f) {
  const int n = f.d.frame;
  if (n == 120) {
    const meshDoc& o = *workOf(f.app).plate[size_t(f.p.n)];
    const auto& b = o.placed.box;
    // pp is an offset from the plate's centre: on a plate 100 wide, a pp.x of 10 puts the target
    // at x 60. The height is three quarters up the box, so a box from z 5 to 45 is aimed at z 35.
    const glm::vec3 at(float(f.md.opt.PlateW / 2) + o.pp.x, float(f.md.opt.PlateH / 2) + o.pp.y,
                       b[0].z + 0.75f * (b[1].z - b[0].z));
    if (f.aim(at)) {
      objectLines(f, false);
      f.moveFrom();
    } else {
      f.say("obj: not visible\n");
    }
  } else if (n >= 121 && n <= 124) {
    f.moveFrom();
  } else if (n == 125) {
    f.moveFrom();
    f.button(0, true);
  } else if (n >= 127 && n <= 146) {
    // Frame 127 moves 1/20 of the way and frame 146 the whole way, so a dx of 40 goes 2 further
    // per frame. Each position is computed from the start point, so no rounding adds up and the
    // end is exactly from + (dx, dy).
    f.moveAlong(float(n - 126) / 20);
  } else if (n == 150 && !f.app.script.hold) {
    // With hold set no release is sent here, and the lines of frame 170 then describe a drag still
    // in progress.
    f.button(0, false);
  } else if (n == 170) {
    objectLines(f, true);
  }
}

void boxStep(const dragFrame& f) {
  const int n = f.d.frame;
  if (n == 120) {
    // Only handles of the scale box have a point; others are never in view.
    if (f.p.n >= 0 && f.p.n < kScaleHandles && f.aim(sbPoint(f.p.n, f.md.placed.box))) {
      f.say(core::Sprintf("box: before scale %.2f box %s\n", double(f.md.scale),
                          vBox(f.md.placed.box).c_str()));
      f.moveFrom();
    } else {
      f.say("box: handle not visible\n");
    }
  } else if (n == 125) {
    f.button(0, true);
  } else if (n >= 127 && n <= 146) {
    f.moveAlong(float(n - 126) / 20);
  } else if (n == 150 && !f.app.script.hold) {
    f.button(0, false);
  } else if (n == 170) {
    f.say(core::Sprintf("box: after scale %.2f box %s label %s\n", double(f.md.scale),
                        vBox(f.md.placed.box).c_str(),
                        core::Quote(viewStateOf(f.app).sbox.of(f.app).label).c_str()));
  }
}

// Only prints; clickStep sends the input. devDragStep calls this first, so a line shows the state
// before the input of the same frame.
void clickLines(const dragFrame& f) {
  const int n = f.d.frame;
  if (n == 120) {
    f.say(core::Sprintf("click: before scale %.2f box %s\n", double(f.md.scale),
                        vBox(f.md.placed.box).c_str()));
  } else if (n == 140) {
    f.say(core::Sprintf("click: after scale %.2f box %s dist %.1f\n", double(f.md.scale),
                        vBox(f.md.placed.box).c_str(), double(viewOf(f.app, f.md).dist)));
  }
}

void ringStep(const dragFrame& f) {
  App& app = f.app;
  meshDoc& md = f.md;
  const int n = f.d.frame;
  if (n == 100) {
    const std::string x = app.script.x;
    char* end = nullptr;
    const float v = std::strtof(x.c_str(), &end);
    // Takes the text only if all of it is one finite number: "12.5" moves the model, while an
    // empty text, "12mm" and "nan" leave it where it is.
    if (!x.empty() && end != x.c_str() && *end == 0 && std::isfinite(v)) {
      md.pp.x = v;
      // Applies the current orientation again under its own name, so the new pp.x is in place well
      // before the rings are looked up on frame 120.
      md.apply(md.curName, md.cur);
    }
  } else if (n == 120) {
    const gizmo& g = viewStateOf(app).giz.of(app);
    const glm::vec3 centre = g.active ? g.ctr : f.boxMid();
    const gizmoRingSet rings = gizmoRings(viewOf(app, md), 90 * uiScale, centre);
    if (!rings.ok) {
      f.say("drag: no rings\n");
      return;
    }
    const size_t ring = size_t(dragAxis(app.script.dragAxis));
    // Grabs the first point of the ring that is marked as in front.
    for (int j = 0; j < kRingPoints; j++) {
      if (!rings.front[ring][size_t(j)]) continue;
      f.d.fromX = rings.pts[ring][size_t(j)].x + f.cx;
      f.d.fromY = rings.pts[ring][size_t(j)].y + f.cy;
      break;
    }
    f.say(core::Sprintf("drag: start %s yaw %.3f pitch %.3f rot %s\n",
                        vPair(f.d.fromX, f.d.fromY).c_str(), double(viewOf(app, md).yaw),
                        double(viewOf(app, md).pitch), vRot(md.cur.Rot()).c_str()));
    f.moveFrom();
  } else if (n == 125) {
    f.button(0, true);
  } else if (n >= 127 && n <= 245) {
    const float k = float(n - 126);
    // This mode ignores the plan's dx and dy. k runs from 1 to 119, so the drag ends 178.5 to the
    // right of the start and 119 below it.
    f.moveTo(f.d.fromX + 1.5f * k, f.d.fromY + k);
    if (app.script.trace) {
      const glm::vec3 c = f.boxMid();
      f.say(core::Sprintf("trace %d shown %+.1f centre %.1f %.1f\n", n,
                          viewStateOf(app).giz.of(app).shown, double(c.x), double(c.y)));
    }
  } else if (n == 250) {
    f.button(0, false);
  } else if (n == 260 && !f.d.logged) {
    f.d.logged = true;
    f.say(core::Sprintf("drag: end yaw %.3f pitch %.3f rot %s name %s\n",
                        double(viewOf(app, md).yaw), double(viewOf(app, md).pitch),
                        vRot(md.cur.Rot()).c_str(), md.curName.c_str()));
  }
}

}  // namespace

void devDragStep(App& app, meshDoc* md, float canvasX, float canvasY) {
  const std::string& value = app.script.drag;
  // Returns before counting, so frames without a model do not use up the schedule.
  if (value.empty() || !md) return;
  devDrag& d = app.drag;
  d.frame++;
  if (d.frame == 110) devPointerInside();
  if (d.frame == 1 && app.script.free) viewStateOf(app).uniform = false;
  const dragPlan p = parseDrag(value, int(workOf(app).plate.size()));
  const dragFrame f{app, *md, d, p, canvasX, canvasY};
  switch (p.mode) {
    case dragMode::rightClick:
      rightClickStep(f);
      break;
    case dragMode::object:
      objectStep(f);
      break;
    case dragMode::box:
      boxStep(f);
      break;
    case dragMode::click:
      clickLines(f);
      clickStep(d, p, app.script.type);
      break;
    case dragMode::ring:
      ringStep(f);
      break;
    case dragMode::none:
      break;
  }
}

}  // namespace ui
