// Scripted input for unattended runs (QUILLOMER_DRAG and its companions): a
// schedule that moves the mouse, presses buttons and types text at fixed
// frames and prints what it hit. The schedule decides the input of the next
// frame; devApplyInput writes it into the GUI's input state after the
// platform backend's new frame and before the GUI's, where the backend can
// no longer overwrite it.
#pragma once

#include <array>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <glm/vec3.hpp>

#include "mesh/mesh.h"

namespace ui {

struct App;

// The scripted input state written into the GUI every frame while set.
struct devInput {
  bool active = false;            // the schedule has taken over the pointer
  float x = 0, y = 0;             // mouse position in screen pixels
  bool down[2] = {false, false};  // left, right button
  bool ctrl = false;              // Ctrl held
  std::vector<int> keysDown;      // keys held (GLFW key codes)
  std::string chars;              // text typed in the next frame, then cleared
  std::vector<int> applied;       // keys written as held in the last frame
};

struct devDrag {
  int frame = 0;               // frames counted by the schedule
  float fromX = 0, fromY = 0;  // where the current gesture starts
  bool logged = false;         // the ring mode's end line was printed
  devInput in;
  // Where the schedule's lines go; standard output when empty.
  std::function<void(const std::string&)> print;
};

// The modes of QUILLOMER_DRAG, tried in this order.
enum class dragMode { none, rightClick, object, box, click, ring };
struct dragPlan {
  dragMode mode = dragMode::none;
  int n = 0;             // object or handle number
  float dx = 0, dy = 0;  // drag offsets
  float x = 0, y = 0;    // click position
};
// Reads QUILLOMER_DRAG; objects is the number of plate objects.
dragPlan parseDrag(std::string_view value, int objects);

// The input of the click schedule at frame d.frame: the mouse goes to
// (x, y) at 120, the left button is down from 124 to 128; with text to type,
// Ctrl+A at 130 and 131, the text at 131 and Enter at 134 and 135.
void clickStep(devDrag& d, const dragPlan& p, const std::string& typed);

// The texts of the schedule's lines: a single-precision number in its
// shortest form, a pair in braces ({12.5 30}), a point and a box in brackets
// ([[0 0 0] [10 10 5]]) and a 3 x 3 matrix as its nine numbers in brackets.
std::string vFloat(float v);
std::string vPair(float x, float y);
std::string vPoint(const glm::vec3& p);
std::string vBox(const std::array<glm::vec3, 2>& b);
std::string vRot(const mesh::Rot& r);
// The ring of QUILLOMER_DRAG_AXIS: 0, 1 or 2; anything else reads as 0.
int dragAxis(std::string_view value);

// Writes the scripted input into the GUI's input state; called between the
// platform backend's new frame and the GUI's new frame. Nothing while the
// schedule has not taken the pointer.
void devApplyInput(devDrag& d);

// Makes the GUI treat the pointer as inside the window.
void devPointerInside();

}  // namespace ui
