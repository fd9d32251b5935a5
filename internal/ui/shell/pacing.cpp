/*
 * Decides how long the frame loop may sleep. drawn records whether a frame showed a change, and
 * waitSeconds turns that record into a wait; inputThisFrame keeps no state and tests one frame's
 * input.
 */
#include "ui/shell/pacing.h"

#include <algorithm>

namespace ui {

void framePacer::drawn(bool changing, clock::time_point now) {
  if (!changing) {
    frames_ = std::max(0, frames_ - 1);
    return;
  }
  frames_ = kSettleFrames;
  until_ = now + std::chrono::duration_cast<clock::duration>(
                     std::chrono::duration<double>(kSettleSeconds));
}

double framePacer::waitSeconds(clock::time_point now, bool tasksRunning, double untilNext,
                               double idleWait) const {
  // Both limits must have run out: four fast frames can pass well before 0.3 s, and one slow frame
  // can outlast it.
  if (frames_ > 0 || now < until_) return 0;
  const double longest = tasksRunning ? std::min(kTaskWaitSeconds, idleWait) : idleWait;
  // With tasks running and idleWait 5, an untilNext of 2 gives 0.25; a negative one gives 0.
  return std::clamp(untilNext, 0.0, longest);
}

bool inputThisFrame(const ImGuiIO& io, const ImVec2& lastDisplaySize) {
  if (io.MouseDelta.x != 0 || io.MouseDelta.y != 0) return true;
  if (io.MouseWheel != 0 || io.MouseWheelH != 0) return true;
  if (io.InputQueueCharacters.Size > 0) return true;
  if (io.DisplaySize.x != lastDisplaySize.x || io.DisplaySize.y != lastDisplaySize.y) return true;
  for (int b = 0; b < IM_ARRAYSIZE(io.MouseDown); b++)
    if (io.MouseDown[b] || io.MouseReleased[b]) return true;
  for (int k = 0; k < IM_ARRAYSIZE(io.KeysDown); k++)
    if (io.KeysDown[k]) return true;
  return io.KeyCtrl || io.KeyShift || io.KeyAlt || io.KeySuper;
}

}  // namespace ui
