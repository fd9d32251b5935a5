/*
 * Checks where the sizes in the printer list come from and what an unknown name gives.
 */
#include "ui/shell/printers.h"

#include <gtest/gtest.h>

#include "prep/prep.h"

namespace ui {
namespace {

TEST(Printers, ThePrintersThePreparationSlicesForTakeTheirPlateFromThePixelGrid) {
  const prep::Printer& m7 = prep::Printers().front();
  const std::vector<printerSize>& rows = printerSizes();
  ASSERT_EQ(rows.size(), 5u);
  EXPECT_EQ(rows.front().name, m7.Name);  // the default
  // Both names are compared with the preparation's first printer, so the two must share its plate
  // and height.
  for (const char* name : {"Anycubic Photon Mono M7", "Anycubic Photon Mono M7 Pro"}) {
    const printerSize& r = printerSizeOf(name);
    EXPECT_EQ(r.name, name);
    EXPECT_EQ(r.w, m7.PlateW());
    EXPECT_EQ(r.d, m7.PlateH());
    EXPECT_EQ(r.h, m7.MaxZ);
  }
  const printerSize& max = printerSizeOf("Anycubic Photon Mono M7 Max");
  EXPECT_EQ(max.w, 298.08);
  EXPECT_EQ(max.d, 164.88);
  EXPECT_EQ(max.h, 300);
  // Compares addresses: the fallback must be the list's own first row, not a copy.
  EXPECT_EQ(&printerSizeOf("No such printer"), &rows.front());
}

}  // namespace
}  // namespace ui
