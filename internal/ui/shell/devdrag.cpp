#include "ui/shell/devdrag.h"

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/text.h"
#include "ui/kit/theme.h"
#include "ui/shell/app.h"
#include "ui/workspace/gizmo.h"
#include "ui/workspace/meshview.h"
#include "ui/workspace/scalebox.h"
#include "ui/workspace/stlmode.h"

namespace ui {
namespace {

std::string envText(const char* name) {
  const char* v = std::getenv(name);
  return v ? v : "";
}

void setKey(devInput& in, int key, bool down) {
  auto it = std::find(in.keysDown.begin(), in.keysDown.end(), key);
  if (down && it == in.keysDown.end()) in.keysDown.push_back(key);
  if (!down && it != in.keysDown.end()) in.keysDown.erase(it);
}

}  // namespace

dragPlan parseDrag(std::string_view value, int objects) {
  dragPlan p;
  if (value.empty()) return p;
  const std::string v(value);
  int n = 0;
  float a = 0, b = 0;
  char tail = 0;
  if (v == "rclick") {
    p.mode = dragMode::rightClick;
  } else if (std::sscanf(v.c_str(), "obj %d %f %f%c", &n, &a, &b, &tail) >= 3 && n >= 0 &&
             n < objects) {
    p = {dragMode::object, n, a, b, 0, 0};
  } else if (std::sscanf(v.c_str(), "box %d %f %f%c", &n, &a, &b, &tail) >= 3) {
    p = {dragMode::box, n, a, b, 0, 0};
  } else if (std::sscanf(v.c_str(), "click %f %f%c", &a, &b, &tail) >= 2) {
    p = {dragMode::click, 0, 0, 0, a, b};
  } else {
    p.mode = dragMode::ring;
  }
  return p;
}

void clickStep(devDrag& d, const dragPlan& p, const std::string& typed) {
  devInput& in = d.in;
  switch (d.frame) {
    case 120:
      in.active = true;
      in.x = p.x;
      in.y = p.y;
      break;
    case 124:
      in.down[0] = true;
      break;
    case 128:
      in.down[0] = false;
      break;
    case 130:
      if (typed.empty()) break;
      in.ctrl = true;
      setKey(in, GLFW_KEY_LEFT_CONTROL, true);
      setKey(in, GLFW_KEY_A, true);
      break;
    case 131:
      if (typed.empty()) break;
      setKey(in, GLFW_KEY_A, false);
      setKey(in, GLFW_KEY_LEFT_CONTROL, false);
      in.ctrl = false;
      in.chars = typed;
      break;
    case 134:
      if (!typed.empty()) setKey(in, GLFW_KEY_ENTER, true);
      break;
    case 135:
      if (!typed.empty()) setKey(in, GLFW_KEY_ENTER, false);
      break;
    default:
      break;
  }
}

std::string vFloat(float v) {
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (std::isnan(v)) return "NaN";
  // The fewest significant digits that read back to the same float.
  for (int digits = 1; digits < 10; digits++) {
    const std::string s = core::Sprintf("%.*g", digits, double(v));
    if (std::strtof(s.c_str(), nullptr) == v) return core::FormatG(std::strtod(s.c_str(), nullptr));
  }
  return core::FormatG(double(v));
}

std::string vPair(float x, float y) { return "{" + vFloat(x) + " " + vFloat(y) + "}"; }

std::string vPoint(const glm::vec3& p) {
  return "[" + vFloat(p.x) + " " + vFloat(p.y) + " " + vFloat(p.z) + "]";
}

std::string vBox(const std::array<glm::vec3, 2>& b) {
  return "[" + vPoint(b[0]) + " " + vPoint(b[1]) + "]";
}

std::string vRot(const mesh::Rot& r) {
  std::string s = "[";
  for (size_t i = 0; i < r.M.size(); i++) s += (i ? " " : "") + vFloat(r.M[i]);
  return s + "]";
}

int dragAxis(std::string_view value) {
  const std::string v(value);
  char* end = nullptr;
  const long n = std::strtol(v.c_str(), &end, 10);
  if (v.empty() || end == v.c_str() || *end != 0 || n < 0 || n > 2) return 0;
  return int(n);
}

namespace {

// One frame of a mode's schedule.
struct dragFrame {
  App& app;
  meshDoc& md;
  devDrag& d;
  const dragPlan& p;
  float cx, cy;  // the canvas's top left corner on the screen

  void say(const std::string& line) const {
    if (d.print) {
      d.print(line);
    } else {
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
  void button(int b, bool down) const {
    d.in.active = true;
    d.in.down[b] = down;
  }
  // Projects a world point; true (and from set) when it is in view.
  bool aim(const glm::vec3& at) const {
    const screenPoint q = md.view.project(at);
    if (!q.ok) return false;
    d.fromX = q.x + cx;
    d.fromY = q.y + cy;
    return true;
  }
  glm::vec3 boxMid() const { return (md.view.box[0] + md.view.box[1]) * 0.5f; }
};

bool held() { return !envText("QUILLOMER_HOLD").empty(); }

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
  for (size_t i = 0; i < f.app.plate.size(); i++) {
    const meshDoc& o = *f.app.plate[i];
    const bool sel = f.app.mdoc.get() == &o;
    if (after) {
      f.say(core::Sprintf("obj: after %d at %.1f %.1f sel %s yaw %.2f\n", int(i), double(o.pp.x),
                          double(o.pp.y), sel ? "true" : "false", double(o.view.yaw)));
    } else {
      f.say(core::Sprintf("obj: before %d at %.1f %.1f sel %s\n", int(i), double(o.pp.x),
                          double(o.pp.y), sel ? "true" : "false"));
    }
  }
}

void objectStep(const dragFrame& f) {
  const int n = f.d.frame;
  if (n == 120) {
    const meshDoc& o = *f.app.plate[size_t(f.p.n)];
    const auto& b = o.view.box;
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
    f.moveAlong(float(n - 126) / 20);
  } else if (n == 150 && !held()) {
    f.button(0, false);
  } else if (n == 170) {
    objectLines(f, true);
  }
}

void boxStep(const dragFrame& f) {
  const int n = f.d.frame;
  if (n == 120) {
    // Only handles of the scale box have a point; others are never in view.
    if (f.p.n >= 0 && f.p.n < kScaleHandles && f.aim(sbPoint(f.p.n, f.md.view.box))) {
      f.say(core::Sprintf("box: before scale %.2f box %s\n", double(f.md.scale),
                          vBox(f.md.view.box).c_str()));
      f.moveFrom();
    } else {
      f.say("box: handle not visible\n");
    }
  } else if (n == 125) {
    f.button(0, true);
  } else if (n >= 127 && n <= 146) {
    f.moveAlong(float(n - 126) / 20);
  } else if (n == 150 && !held()) {
    f.button(0, false);
  } else if (n == 170) {
    f.say(core::Sprintf("box: after scale %.2f box %s label %s\n", double(f.md.scale),
                        vBox(f.md.view.box).c_str(), core::Quote(f.md.sbox.label).c_str()));
  }
}

void clickLines(const dragFrame& f) {
  const int n = f.d.frame;
  if (n == 120) {
    f.say(core::Sprintf("click: before scale %.2f box %s\n", double(f.md.scale),
                        vBox(f.md.view.box).c_str()));
  } else if (n == 140) {
    f.say(core::Sprintf("click: after scale %.2f box %s dist %.1f\n", double(f.md.scale),
                        vBox(f.md.view.box).c_str(), double(f.md.view.dist)));
  }
}

void ringStep(const dragFrame& f) {
  meshDoc& md = f.md;
  const int n = f.d.frame;
  if (n == 100) {
    const std::string x = envText("QUILLOMER_X");
    char* end = nullptr;
    const float v = std::strtof(x.c_str(), &end);
    if (!x.empty() && end != x.c_str() && *end == 0 && std::isfinite(v)) {
      md.pp.x = v;
      md.apply(md.curName, md.cur);
    }
  } else if (n == 120) {
    const glm::vec3 centre = md.giz.active ? md.giz.ctr : f.boxMid();
    const gizmoRingSet rings = gizmoRings(md.view, 90 * uiScale, centre);
    if (!rings.ok) {
      f.say("drag: no rings\n");
      return;
    }
    const size_t ring = size_t(dragAxis(envText("QUILLOMER_DRAG_AXIS")));
    for (int j = 0; j < kRingPoints; j++) {
      if (!rings.front[ring][size_t(j)]) continue;
      f.d.fromX = rings.pts[ring][size_t(j)].x + f.cx;
      f.d.fromY = rings.pts[ring][size_t(j)].y + f.cy;
      break;
    }
    f.say(core::Sprintf("drag: start %s yaw %.3f pitch %.3f rot %s\n",
                        vPair(f.d.fromX, f.d.fromY).c_str(), double(md.view.yaw),
                        double(md.view.pitch), vRot(md.cur.Rot()).c_str()));
    f.moveFrom();
  } else if (n == 125) {
    f.button(0, true);
  } else if (n >= 127 && n <= 245) {
    const float k = float(n - 126);
    f.moveTo(f.d.fromX + 1.5f * k, f.d.fromY + k);
    if (!envText("QUILLOMER_TRACE").empty()) {
      const glm::vec3 c = f.boxMid();
      f.say(core::Sprintf("trace %d shown %+.1f centre %.1f %.1f\n", n, md.giz.shown, double(c.x),
                          double(c.y)));
    }
  } else if (n == 250) {
    f.button(0, false);
  } else if (n == 260 && !f.d.logged) {
    f.d.logged = true;
    f.say(core::Sprintf("drag: end yaw %.3f pitch %.3f rot %s name %s\n", double(md.view.yaw),
                        double(md.view.pitch), vRot(md.cur.Rot()).c_str(), md.curName.c_str()));
  }
}

}  // namespace

void devDragStep(App& app, meshDoc* md, float canvasX, float canvasY) {
  const std::string value = envText("QUILLOMER_DRAG");
  if (value.empty() || !md) return;
  devDrag& d = app.drag;
  d.frame++;
  if (d.frame == 110) devPointerInside();
  if (d.frame == 1 && !envText("QUILLOMER_FREE").empty()) app.sh.uniform = false;
  const dragPlan p = parseDrag(value, int(app.plate.size()));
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
      clickStep(d, p, envText("QUILLOMER_TYPE"));
      break;
    case dragMode::ring:
      ringStep(f);
      break;
    case dragMode::none:
      break;
  }
}

void devApplyInput(devDrag& d) {
  devInput& in = d.in;
  if (!in.active) return;
  ImGuiIO& io = ImGui::GetIO();
  io.MousePos = ImVec2(in.x, in.y);
  io.MouseDown[0] = in.down[0];
  io.MouseDown[1] = in.down[1];
  // Keys held by the schedule are written every frame; a key it let go of
  // is released once.
  constexpr int kKeys = int(sizeof(io.KeysDown) / sizeof(io.KeysDown[0]));
  for (int k : in.applied)
    if (k >= 0 && k < kKeys) io.KeysDown[k] = false;
  for (int k : in.keysDown)
    if (k >= 0 && k < kKeys) io.KeysDown[k] = true;
  in.applied = in.keysDown;
  io.KeyCtrl = in.ctrl;
  if (!in.chars.empty()) {
    io.AddInputCharactersUTF8(in.chars.c_str());
    in.chars.clear();
  }
}

void devPointerInside() {
  if (GLFWwindow* w = glfwGetCurrentContext()) ImGui_ImplGlfw_CursorEnterCallback(w, 1);
}

}  // namespace ui
