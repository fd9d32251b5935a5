// An OpenGL 3.3 core context for the interface's tests that draw for real
// (under a display, e.g. xvfb-run -a): the GL tests open a hidden window,
// the frame-loop tests a visible one of the full window's size.
#pragma once

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace ui::testgl {

inline bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// Starts GLFW and makes a w × h window's core 3.3 context current; null
// when GLFW or the window cannot be had.
inline GLFWwindow* openWindow(int w, int h, const char* title, bool visible) {
  if (!glfwInit()) return nullptr;
  glfwWindowHint(GLFW_VISIBLE, visible ? GLFW_TRUE : GLFW_FALSE);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
  glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 3);
  glfwWindowHint(GLFW_OPENGL_PROFILE, GLFW_OPENGL_CORE_PROFILE);
  glfwWindowHint(GLFW_OPENGL_FORWARD_COMPAT, GLFW_TRUE);
  GLFWwindow* win = glfwCreateWindow(w, h, title, nullptr, nullptr);
  if (win) glfwMakeContextCurrent(win);
  return win;
}

// A hidden 64 × 64 window for tests that render into their own targets.
inline ::testing::AssertionResult openHidden(GLFWwindow*& win, const char* title) {
  win = openWindow(64, 64, title, false);
  if (!win) return ::testing::AssertionFailure() << "no OpenGL 3.3 core context";
  return ::testing::AssertionSuccess();
}

inline void closeWindow(GLFWwindow* win) {
  if (win) glfwDestroyWindow(win);
  glfwTerminate();
}

}  // namespace ui::testgl
