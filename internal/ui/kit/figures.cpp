#include "ui/kit/figures.h"

#include "core/text.h"

namespace ui {

std::string currencyPrefix(std::string_view currency) {
  const char* ws = " \t\r\n";
  const size_t a = currency.find_first_not_of(ws);
  if (a == std::string_view::npos) return "";
  const std::string c(currency.substr(a, currency.find_last_not_of(ws) - a + 1));
  if (c == "$" || c == "USD") return "$";
  if (c == "EUR" || c == "\xE2\x82\xAC") return "\xE2\x82\xAC";
  return c + " ";
}

std::string fmtMoney(double amount, std::string_view currency) {
  return currencyPrefix(currency) + core::Sprintf("%.2f", amount);
}

std::string fmtMM(double mm) { return core::Sprintf("%.1f mm", mm); }

}  // namespace ui
