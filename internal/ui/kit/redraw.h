// Frames that the drawing code asks for beyond those that input causes. The
// window sleeps while nothing changes; whatever moves on its own (a pulsing
// marker, a sweeping bar, a spinner) asks here for the next frames while it
// is drawn, and whatever changes at a known time (a status text that gives
// way to another) asks for a frame then. Interface thread only.
#pragma once

#include <chrono>
#include <vector>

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

// How long a pulsing mark pulses once it shows: three whole beats at 1.5 a
// second, so that it comes to rest where it began.
inline constexpr double kPulseSeconds = 2.0;

// The pulses of the marks on screen. A mark pulses from the first frame it
// is drawn in, for kPulseSeconds, and then rests at the middle of its beat,
// so that a selection left on screen does not keep the window drawing; it
// pulses again once it shows after a frame without it (a new selection, or
// the same one brought back into view).
class pulseRuns {
 public:
  using clock = std::chrono::steady_clock;
  // Names one mark: the object that draws it and an item of that object.
  struct mark {
    const void* owner = nullptr;
    int item = 0;
    bool operator==(const mark&) const = default;
  };
  struct beat {
    float value = 0.5f;    // 0.5 + 0.5 sin(2π 1.5 t), t from the mark's first frame
    bool running = false;  // the pulse has not come to rest yet
  };
  // The pulse of the mark drawn in frame `frame` (the GUI's frame count) at
  // now.
  beat at(mark m, int frame, clock::time_point now);

 private:
  struct run {
    mark m;
    clock::time_point start;
    int frame = 0;  // the last frame the mark was drawn in
  };
  std::vector<run> runs_;
};

// The interface's pulses.
pulseRuns& pulseRunsOf();

}  // namespace ui
