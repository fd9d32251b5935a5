// An OpenGL 3.3 core context for the interface's tests that draw for real
// (under a display, e.g. tools/with-display): GLFW is initialised once per
// test binary, before the first test, and terminated after the last; the GL
// tests open a hidden window, the frame-loop tests a visible one of the full
// window's size.
#pragma once

#include <epoxy/gl.h>
#define GLFW_INCLUDE_NONE
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui::testgl {

inline bool haveDisplay() { return std::getenv("DISPLAY") || std::getenv("WAYLAND_DISPLAY"); }

// GLFW for the whole binary. Its error callback prints every reason GLFW
// gives, so a failure in any test says why.
class glfwEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    glfwSetErrorCallback(&glfwEnvironment::onError);
    if (!haveDisplay()) return;
    ready_ = glfwInit() == GLFW_TRUE;
  }
  void TearDown() override {
    if (ready_) glfwTerminate();
    ready_ = false;
  }
  static bool ready() { return ready_; }
  static const std::string& lastError() { return error_; }

 private:
  static void onError(int code, const char* desc) {
    error_ =
        std::string(desc ? desc : "unknown error") + " (GLFW error " + std::to_string(code) + ")";
    std::fprintf(stderr, "GLFW: %s\n", error_.c_str());
  }
  static inline bool ready_ = false;
  static inline std::string error_;
};

inline ::testing::Environment* const kGlfwEnvironment =
    ::testing::AddGlobalTestEnvironment(new glfwEnvironment);

// Whether a test can draw: without any display it is skipped (the caller's
// GTEST_SKIP), with one GLFW must have started, else the test fails with
// GLFW's reason.
enum class glState { ready, noDisplay, failed };
inline glState glfwState() {
  if (!haveDisplay()) return glState::noDisplay;
  return glfwEnvironment::ready() ? glState::ready : glState::failed;
}
inline std::string glfwFailure() { return "GLFW did not start: " + glfwEnvironment::lastError(); }

// Skips the test without a display and fails it when GLFW could not start.
#define QUILLOMER_REQUIRE_GL()                                                  \
  do {                                                                          \
    const ::ui::testgl::glState s_ = ::ui::testgl::glfwState();                 \
    if (s_ == ::ui::testgl::glState::noDisplay)                                 \
      GTEST_SKIP() << "no display (run under tools/with-display)";              \
    ASSERT_EQ(s_, ::ui::testgl::glState::ready) << ::ui::testgl::glfwFailure(); \
  } while (0)

// Makes a w × h window's core 3.3 context current; null when the window
// cannot be had (GLFW's reason is printed by the error callback).
inline GLFWwindow* openWindow(int w, int h, const char* title, bool visible) {
  if (!glfwEnvironment::ready()) return nullptr;
  glfwDefaultWindowHints();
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
  if (!win)
    return ::testing::AssertionFailure()
           << "no OpenGL 3.3 core context: " << glfwEnvironment::lastError();
  return ::testing::AssertionSuccess();
}

// Destroys the window; GLFW itself stays up for the next test.
inline void closeWindow(GLFWwindow* win) {
  if (!win) return;
  if (glfwGetCurrentContext() == win) glfwMakeContextCurrent(nullptr);
  glfwDestroyWindow(win);
}

}  // namespace ui::testgl
