// The arrangement of the build plate's objects in rows: footprints laid out
// deepest first, each row centred, the rows centred on the plate. Plain
// arithmetic on footprints, without a window; the plate (plate.h) places its
// objects by it.
#pragma once

#include <utility>
#include <vector>

namespace ui {

// One row of the arrangement: its objects, width (objects plus gaps) and depth.
struct row {
  std::vector<int> idx;
  float w = 0, h = 0;
};

// What layout gives: centre offsets from the plate centre in plate order,
// whether everything fits, and the depth of all rows.
struct layoutResult {
  std::vector<std::pair<float, float>> pos;
  bool fits = true;
  float total = 0;
};

// The gap between objects in a row and between rows, mm.
inline constexpr float kRowGap = 6;

// Lays footprints (width, depth) out in rows, deepest first, on a plate W x H.
layoutResult layout(const std::vector<std::pair<float, float>>& fp, float W, float H);

}  // namespace ui
