// The screenshot of QUILLOMER_SHOT: once QUILLOMER_SHOT_AFTER seconds have
// passed since start, the last frame is drawn again off-screen, read back and
// written as a PNG file, and the program quits. The pure parts (the delay
// and the image fix-up) are separate so that they can be checked alone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace ui {

// For tests: once its delay has passed, the screenshot also waits until
// nothing has been pending (pending.h) for a few frames in a row, at most
// timeoutS seconds past the delay; then it is taken anyway and what was
// still pending is kept, so that the test can fail with it.
struct shotSettle {
  bool on = false;
  int quiet = 0;  // frames in a row with nothing pending
  double timeoutS = 300;
  std::string stillPending;  // what was pending when the shot had to be taken
};

// QUILLOMER_SHOT_AFTER as seconds: 8 when empty or not a finite number.
double shotDelaySeconds(std::string_view text);

// Seconds since the interface component was initialised (program start).
double secondsSinceStart();

// Turns rows read bottom-up into top-down order and makes every pixel opaque.
void flipOpaque(std::vector<uint8_t>& rgba, int w, int h);

// Draws the current frame's GUI draw data into an off-screen target of the
// display's framebuffer size and returns its RGBA pixels, top row first.
std::vector<uint8_t> captureFrame(int& w, int& h);

// Writes RGBA pixels as a PNG file; false when it cannot be written.
bool writePNG(const std::string& path, const std::vector<uint8_t>& rgba, int w, int h);

}  // namespace ui
