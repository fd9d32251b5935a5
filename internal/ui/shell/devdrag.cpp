#include "ui/shell/devdrag.h"

#include <imgui.h>

#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <backends/imgui_impl_glfw.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "ui/shell/app.h"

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

void devDragStep(App& app, bool haveModel, float canvasX, float canvasY) {
  (void)canvasX;
  (void)canvasY;
  const std::string value = envText("QUILLOMER_DRAG");
  if (value.empty() || !haveModel) return;
  devDrag& d = app.drag;
  d.frame++;
  if (d.frame == 110) devPointerInside();
  if (d.frame == 1 && !envText("QUILLOMER_FREE").empty()) app.sh.uniform = false;
  const dragPlan p = parseDrag(value, 0);
  // The gestures on objects, handles and rings need the model view, which
  // reports its own points; the click works on the screen alone.
  if (p.mode == dragMode::click) clickStep(d, p, envText("QUILLOMER_TYPE"));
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
