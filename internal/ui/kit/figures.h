// Texts of the figures that appear in more than one place (the status bar,
// the dialogs, the canvas labels): one formatter each, so a cost or a height
// reads the same wherever it is shown.
#pragma once

#include <string>
#include <string_view>

#include "core/money.h"

namespace ui {

// The currency prefix and amounts of money as the report writes them too
// (core::CurrencyPrefix, core::FormatMoney): "€0.37", "< €0.01".
inline std::string currencyPrefix(std::string_view currency) {
  return core::CurrencyPrefix(currency);
}
inline std::string fmtMoney(double amount, std::string_view currency) {
  return core::FormatMoney(amount, currency);
}
// A height or length in millimetres with one decimal: "56.4 mm".
std::string fmtMM(double mm);

}  // namespace ui
