/*
 * Builds the text of an amount from a normalised currency prefix and a number with two decimals.
 */
#include "core/money.h"

#include "core/text.h"

namespace core {

std::string CurrencyPrefix(std::string_view currency) {
  const char* ws = " \t\r\n";
  const size_t a = currency.find_first_not_of(ws);
  if (a == std::string_view::npos) return "";
  // The check above ensures a last non-blank exists; " USD " gives a = 1, last 3, length 3.
  const std::string c(currency.substr(a, currency.find_last_not_of(ws) - a + 1));
  if (c == "$" || c == "USD") return "$";
  if (c == "EUR" || c == "\xE2\x82\xAC") return "\xE2\x82\xAC";
  return c + " ";
}

std::string FormatMoney(double amount, std::string_view currency) {
  if (amount > 0 && amount < 0.005) return "< " + CurrencyPrefix(currency) + "0.01";
  return CurrencyPrefix(currency) + Sprintf("%.2f", amount);
}

}  // namespace core
