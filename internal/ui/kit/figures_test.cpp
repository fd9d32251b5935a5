#include "ui/kit/figures.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Figures, MillimetresHaveOneDecimal) {
  EXPECT_EQ(fmtMM(56.44), "56.4 mm");
  EXPECT_EQ(fmtMM(56.46), "56.5 mm");
  EXPECT_EQ(fmtMM(0), "0.0 mm");
}

}  // namespace
}  // namespace ui
