// The printers the printer chooser offers and the build volume of each. A
// printer the preparation slices for takes its plate from its pixel grid in
// prep::Printers(); the others, which the interface only shows, keep the
// sizes their makers state.
#pragma once

#include <string>
#include <vector>

namespace ui {

// A row of the printer list: name and plate width, depth and height in mm.
struct printerSize {
  std::string name;
  double w = 0, d = 0, h = 0;
};

// The printers the interface offers; the first is the default.
const std::vector<printerSize>& printerSizes();
// The row named name, else the first.
const printerSize& printerSizeOf(const std::string& name);

}  // namespace ui
