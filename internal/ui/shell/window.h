// The window start of the interactive program: GLFW with an OpenGL 3.3 core
// context, the GUI backends, the application object and the frame loop.
// Called by the entry point once the command line asked for the window.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "ui/shell/pacing.h"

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
  // The longest wait for events while nothing runs, s.
  double IdleWaitSeconds = kIdleWaitSeconds;
  // For tests: the scripted screenshot also waits until nothing is pending,
  // and GLFW stays initialised on return for the next window of the process.
  bool ShotWhenSettled = false;
  bool KeepPlatform = false;
};

// Runs the window until it is closed. Returns the process exit status: 0
// when the window was closed, 2 when GLFW cannot be initialised, 1 when the
// window, the GUI backend or OpenGL cannot be set up (the message is printed
// on standard error).
int RunWindow(const WindowOptions& opt);

}  // namespace ui
