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
