// The window start of the interactive program: GLFW with an OpenGL 3.3 core
// context, the GUI backends, the application object and the frame loop.
// Called by the entry point once the command line asked for the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/shell/pacing.h"

struct GLFWwindow;

namespace ui {

struct App;
struct Host;

struct WindowOptions {
  std::string File;                // file to open at start; empty: none
  int Layer = 0;                   // layer to show first (0: the default)
  int Island = 0;                  // island to visit once analysed (1-based, 0: none)
  std::string Version = "v0.9.4";  // the program's version text
  // Makes the application with the host's services (rooms.h: NewApp);
  // without it the window holds the shell alone.
  std::function<std::unique_ptr<App>(Host)> MakeApp;
  // Called once the window was asked to close, before anything is torn down
  // (the GUI context and the fonts still exist); for tests.
  std::function<void(const App&)> OnExit;
  // Called after every frame drawn, on the interface thread; for tests.
  std::function<void(App&)> OnFrame;
  // Called before every wait for events with its timeout in seconds, on the
  // interface thread; for tests that check when the window sleeps.
  std::function<void(double)> OnWait;
  // The longest wait for events while nothing runs, s.
  double IdleWaitSeconds = kIdleWaitSeconds;
  // For tests: the scripted screenshot also waits until nothing is pending,
  // and GLFW stays initialised on return for the next window of the process.
  bool ShotWhenSettled = false;
  bool KeepPlatform = false;
};

// What a frame leaves for the next: the size it was drawn at; and whether
// frames are shown (the tests' loop renders them without showing them: on a
// virtual display nobody sees them, and each swap copies the whole frame).
struct frameState {
  float lastW = 0, lastH = 0;
  bool show = true;
};
struct frameResult {
  bool drawn = false;  // false: the application stopped (its fatal message is set)
  bool input = false;  // the user acted or the window was resized
};
// One frame of the window, the same in the program's loop and in the
// tests' frame loop: the fonts rebaked when stale, the backends' new frame,
// the scripted input, the application's frame, its rendering into the
// window, the swap and the application's after-render step (the scripted
// screenshot). beforeRender runs between the application's frame and its
// rendering, where the GUI can still be asked about what the frame opened.
// Events are polled, or waited for, by the caller.
frameResult WindowFrame(App& app, GLFWwindow* win, frameState& st,
                        const std::function<void()>& beforeRender = nullptr);

// Runs the window until it is closed. Returns the process exit status: 0
// when the window was closed, 2 when GLFW cannot be initialised, 1 when the
// window, the GUI backend or OpenGL cannot be set up (the message is printed
// on standard error).
int RunWindow(const WindowOptions& opt);

}  // namespace ui
