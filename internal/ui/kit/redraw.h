// Frames that the drawing code asks for beyond those that input causes. The
// window sleeps while nothing changes; whatever moves on its own (a pulsing
// marker, a sweeping bar, a spinner) asks here for the next frames while it
// is drawn, and whatever changes at a known time (a status text that gives
// way to another) asks for a frame then. Interface thread only.
#pragma once

#include <chrono>

namespace ui {

class frameRequests {
 public:
  using clock = std::chrono::steady_clock;

  // Frames at the full rate until `seconds` after now.
  void animate(clock::time_point now, double seconds);
  // One frame no later than t.
  void wakeAt(clock::time_point t);
  // An animation asked for frames at now.
  bool animating(clock::time_point now) const;
  // Seconds from now to the next frame asked for; 0 while animating or when
  // a wake time has passed; a large number when nothing was asked.
  double untilNext(clock::time_point now) const;
  // A frame was drawn at now: the wake times it served are forgotten.
  void drawn(clock::time_point now);

 private:
  clock::time_point animateUntil_{};
  clock::time_point wake_ = clock::time_point::max();
};

// The interface's requests.
frameRequests& frameRequestsOf();
// Shorthands on the interface's requests: keep drawing for the next
// `seconds` (an animation being drawn asks every frame), or draw once in
// `seconds`.
void requestFrames(double seconds = 0.1);
void requestFrameIn(double seconds);

}  // namespace ui
