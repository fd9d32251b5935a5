/*
 * Turns a text such as "click 100 200" into a plan and plays that plan as mouse, key and text
 * input over numbered frames. parseDrag makes the plan, clickStep changes d.in at its fixed
 * frames, and devApplyInput copies d.in into ImGui. The caller advances d.frame, and a step is
 * lost if its exact number is skipped. The v functions format values for printed lines, with
 * vFloat behind every number.
 */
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

namespace ui {
namespace {

// Repeated calls are harmless: a held key is not added twice, and releasing an absent one does
// nothing.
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
  // A number outside the plate does not stop the search: with 3 objects, "obj 7 40 0" fails the
  // range check, matches no later form and ends as ring mode.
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
      // Ctrl is released in the step that supplies the text, because ImGui text fields ignore
      // typed characters while it is held. The Ctrl+A before selects the old content, so the text
      // replaces it.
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
    // Reading the short text back as a double hands FormatG 0.1 for 0.1f instead of the widened
    // 0.10000000149. Nine digits are enough for any finite float.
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
  // The whole text has to be a number: "2x" stops at the x and gives 0, and an empty text leaves
  // end at the start.
  if (v.empty() || end == v.c_str() || *end != 0 || n < 0 || n > 2) return 0;
  return int(n);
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
  // Releasing comes before holding, so a key in both lists ends up held.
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
