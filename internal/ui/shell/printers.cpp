/*
 * Builds the printer list once from a fixed table, taking sizes from the preparation where it
 * knows the printer. The list then stays unchanged, so references to its rows remain valid.
 */
#include "ui/shell/printers.h"

#include "prep/prep.h"

namespace ui {

namespace {

// A printer the chooser lists. Its sizes count only while the preparation
// has no pixel grid for it.
struct offered {
  const char* name;
  double w = 0, d = 0, h = 0;
};

// The order matters: the first row is the default and the fallback of printerSizeOf. Rows without
// sizes rely on prep::FindPrinter; one it does not find would get a volume of zero.
const offered kOffered[] = {{"Anycubic Photon Mono M7"},
                            {"Anycubic Photon Mono M7 Pro"},
                            {"Anycubic Photon Mono M7 Max", 298.08, 164.88, 300},
                            {"Anycubic Photon Mono M5s", 218.88, 122.88, 200},
                            {"Anycubic Photon Mono M3", 163.8, 102.4, 180}};

printerSize sizeOf(const offered& o) {
  if (const prep::Printer* p = prep::FindPrinter(o.name))
    return {o.name, p->PlateW(), p->PlateH(), p->MaxZ};
  return {o.name, o.w, o.d, o.h};
}

}  // namespace

const std::vector<printerSize>& printerSizes() {
  static const std::vector<printerSize> rows = [] {
    std::vector<printerSize> r;
    for (const offered& o : kOffered) r.push_back(sizeOf(o));
    return r;
  }();
  return rows;
}

// The match is exact, so an empty name also gives the first row.
const printerSize& printerSizeOf(const std::string& name) {
  for (const printerSize& r : printerSizes()) {
    if (name == r.name) return r;
  }
  return printerSizes().front();
}

}  // namespace ui
