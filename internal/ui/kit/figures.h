// Texts of the figures that appear in more than one place (the status bar,
// the dialogs, the canvas labels): one formatter each, so a cost or a height
// reads the same wherever it is shown.
#pragma once

#include <string>
#include <string_view>

namespace ui {

// The symbol a currency text is shown with before an amount: white space
// trimmed; "$" and "USD" give "$", "EUR" and the euro sign give the euro
// sign; any other text gives itself and a blank ("CHF 12.50"); empty stays
// empty.
std::string currencyPrefix(std::string_view currency);
// An amount of money with two decimals after its currency prefix: "€0.37".
std::string fmtMoney(double amount, std::string_view currency);
// A height or length in millimetres with one decimal: "56.4 mm".
std::string fmtMM(double mm);

}  // namespace ui
