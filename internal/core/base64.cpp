/*
 * Converts bytes to padded Base64 text and back, three bytes against four characters at a time,
 * through a 24-bit value cut into 6-bit digits. Decoding gives up with nullopt at the first
 * character that is no digit.
 */
#include "core/base64.h"

#include <cstdint>

namespace core {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

int digitValue(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}
}  // namespace

std::string Base64Encode(std::string_view b) {
  std::string out;
  out.reserve((b.size() + 2) / 3 * 4);
  // Without the unsigned step a byte above 127 could sign-extend and spoil the other digits.
  auto at = [&](size_t k) { return uint32_t(static_cast<unsigned char>(b[k])); };
  for (size_t i = 0; i < b.size(); i += 3) {
    // Absent bytes stay zero: "fo" gives 0x666F00, digits 25, 38, 60, and the fourth becomes
    // padding, so "Zm8=".
    uint32_t v = at(i) << 16;
    if (i + 1 < b.size()) v |= at(i + 1) << 8;
    if (i + 2 < b.size()) v |= at(i + 2);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += i + 1 < b.size() ? kAlphabet[(v >> 6) & 63] : '=';
    out += i + 2 < b.size() ? kAlphabet[v & 63] : '=';
  }
  return out;
}

std::optional<std::string> Base64Decode(std::string_view s) {
  if (s.size() % 4 != 0) return std::nullopt;
  std::string out;
  out.reserve(s.size() / 4 * 3);
  for (size_t i = 0; i < s.size(); i += 4) {
    bool last = i + 4 == s.size();
    int pad = 0;
    // Only the last group may be padded; an '=' elsewhere reaches digitValue, which returns -1 and
    // refuses the text.
    if (last && s[i + 3] == '=') pad = s[i + 2] == '=' ? 2 : 1;
    uint32_t v = 0;
    for (int k = 0; k < 4; k++) {
      int d = k >= 4 - pad ? 0 : digitValue(s[i + k]);
      if (d < 0) return std::nullopt;
      v = (v << 6) | static_cast<uint32_t>(d);
    }
    out += static_cast<char>(v >> 16);
    if (pad < 2) out += static_cast<char>((v >> 8) & 0xFF);
    if (pad < 1) out += static_cast<char>(v & 0xFF);
  }
  return out;
}

}  // namespace core
