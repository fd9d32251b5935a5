/*
 * Works out how long the window may sleep between frames. Requests collapse into two deadlines,
 * the latest end of an animation and the earliest wake time, and untilNext turns them into a wait.
 * drawn has to follow a frame, or a wake time that has passed keeps the wait at 0. The pulse code
 * only computes values and asks for no frames itself.
 */
#include "ui/kit/redraw.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace ui {
namespace {

// Negative seconds become 0, and so does NaN, because std::max returns its first argument when the
// comparison is false.
frameRequests::clock::duration span(double seconds) {
  return std::chrono::duration_cast<frameRequests::clock::duration>(
      std::chrono::duration<double>(std::max(0.0, seconds)));
}

// What untilNext answers when nothing was asked for.
constexpr double kNever = 1e9;

}  // namespace

void frameRequests::animate(clock::time_point now, double seconds) {
  animateUntil_ = std::max(animateUntil_, now + span(seconds));
}

// Only the earliest time is kept: with requests for 3 s and 5 s, the frame at 3 s clears both, so
// the later one has to be asked for again.
void frameRequests::wakeAt(clock::time_point t) { wake_ = std::min(wake_, t); }

bool frameRequests::animating(clock::time_point now) const { return now < animateUntil_; }

double frameRequests::untilNext(clock::time_point now) const {
  if (animating(now)) return 0;
  if (wake_ == clock::time_point::max()) return kNever;
  if (wake_ <= now) return 0;
  return std::chrono::duration<double>(wake_ - now).count();
}

void frameRequests::drawn(clock::time_point now) {
  if (wake_ <= now) wake_ = clock::time_point::max();
}

frameRequests& frameRequestsOf() {
  static frameRequests r;
  return r;
}

void requestFrames(double seconds) {
  frameRequestsOf().animate(frameRequests::clock::now(), seconds);
}

void requestFrameIn(double seconds) {
  frameRequestsOf().wakeAt(frameRequests::clock::now() + span(seconds));
}

pulseRuns::beat pulseRuns::at(mark m, int frame, clock::time_point now) {
  // Marks not drawn in this frame or the one before have left the screen.
  std::erase_if(runs_, [frame](const run& r) { return r.frame < frame - 1; });
  auto it = std::find_if(runs_.begin(), runs_.end(), [m](const run& r) { return r.m == m; });
  if (it == runs_.end()) it = runs_.insert(runs_.end(), run{m, now, frame});
  it->frame = frame;
  const double t = std::chrono::duration<double>(now - it->start).count();
  if (t >= kPulseSeconds) return beat{};
  return beat{float(0.5 + 0.5 * std::sin(2 * std::numbers::pi * 1.5 * t)), true};
}

pulseRuns& pulseRunsOf() {
  static pulseRuns r;
  return r;
}

}  // namespace ui
