// How the frame loop paces its frames: at most 60 a second while anything
// changes (input, an animation, results to take, a script), and otherwise
// waiting for events, with a timeout so that the progress of background
// tasks still shows. After the last change a few more frames are drawn, as
// the GUI needs them to settle its hover states and popups.
#pragma once

#include <imgui.h>

#include <chrono>

namespace ui {

// After the last change the window draws at least this many frames over at
// least this long before it sleeps (the GUI also fades dimmed backgrounds).
inline constexpr int kSettleFrames = 4;
inline constexpr double kSettleSeconds = 0.3;
// Longest wait for events while background tasks run, s.
inline constexpr double kTaskWaitSeconds = 0.25;
// Longest wait for events while nothing runs, s: every change that is not an
// event asks for its frame (redraw.h), so this is only a safety net.
inline constexpr double kIdleWaitSeconds = 5.0;

class framePacer {
 public:
  using clock = std::chrono::steady_clock;

  // After each frame, drawn at now: whether it showed a change that needs
  // the next frames.
  void drawn(bool changing, clock::time_point now);
  // A wait for events came back early, at now: something happened.
  void woken(clock::time_point now) { drawn(true, now); }
  // How long to wait for events before the next frame, in seconds; 0: draw
  // the next frame at once. untilNext: seconds to the next frame that the
  // drawing code asked for (frameRequests::untilNext).
  double waitSeconds(clock::time_point now, bool tasksRunning, double untilNext,
                     double idleWait) const;

 private:
  int frames_ = kSettleFrames;
  clock::time_point until_{};
};

// The GUI's input in the current frame (call between NewFrame and Render):
// the pointer moved, a button or key is held or was let go, the wheel
// turned, characters were typed, or the display changed size.
bool inputThisFrame(const ImGuiIO& io, const ImVec2& lastDisplaySize);

}  // namespace ui
