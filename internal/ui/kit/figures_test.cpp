#include "ui/kit/figures.h"

#include <gtest/gtest.h>

namespace ui {
namespace {

TEST(Figures, MoneyReadsTheSameForEveryCurrencySpelling) {
  const struct {
    const char* currency;
    double amount;
    const char* want;
  } cases[] = {
      {"\xE2\x82\xAC", 0.03,
       "\xE2\x82\xAC"
       "0.03"},
      {"EUR", 0.374,
       "\xE2\x82\xAC"
       "0.37"},
      {" EUR ", 12.5,
       "\xE2\x82\xAC"
       "12.50"},
      {"$", 1, "$1.00"},
      {"USD", 1.005, "$1.00"},
      {"CHF", 0.37, "CHF 0.37"},
      {"", 0.37, "0.37"},
      {"  ", 2, "2.00"},
  };
  for (const auto& c : cases) EXPECT_EQ(fmtMoney(c.amount, c.currency), c.want) << c.currency;
}

TEST(Figures, MillimetresHaveOneDecimal) {
  EXPECT_EQ(fmtMM(56.44), "56.4 mm");
  EXPECT_EQ(fmtMM(56.46), "56.5 mm");
  EXPECT_EQ(fmtMM(0), "0.0 mm");
}

}  // namespace
}  // namespace ui
