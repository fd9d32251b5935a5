// The one text of an amount of money, shared by the report and the window so
// that a cost reads the same wherever it is shown.
#pragma once

#include <string>
#include <string_view>

namespace core {

// The symbol a currency text is shown with before an amount: white space
// trimmed; "$" and "USD" give "$", "EUR" and the euro sign give the euro
// sign; any other text gives itself and a blank ("CHF 12.50"); empty stays
// empty.
std::string CurrencyPrefix(std::string_view currency);

// An amount with two decimals after its currency prefix: "€0.37"; an amount
// above zero that would show as 0.00 reads "< €0.01".
std::string FormatMoney(double amount, std::string_view currency);

}  // namespace core
