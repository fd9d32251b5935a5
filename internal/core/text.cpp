/*
 * Turns numbers and byte strings into message text, and converts doubles to int64_t without
 * leaving the integer's range. Sprintf does the low-level formatting for Quote, FormatG and
 * FormatBytes. The rounding functions all pass through clampToInt64, and nothing here keeps state
 * between calls.
 */
#include "core/text.h"

#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <vector>

namespace core {

std::string Sprintf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list copy;
  va_copy(copy, args);
  // This pass only measures. It uses up the list it is given, so it gets the copy and leaves args
  // for the second pass.
  int n = std::vsnprintf(nullptr, 0, format, copy);
  va_end(copy);
  std::string out;
  if (n > 0) {
    // vsnprintf also writes a terminating zero, so the buffer gets one byte more and is cut back
    // afterwards. A negative n, a formatting error, gives an empty string.
    out.resize(static_cast<size_t>(n) + 1);
    std::vsnprintf(out.data(), out.size(), format, args);
    out.resize(static_cast<size_t>(n));
  }
  va_end(args);
  return out;
}

namespace {

// Length of the valid UTF-8 sequence starting at s[i], or 0 when invalid.
size_t utf8Length(std::string_view s, size_t i) {
  auto c = static_cast<unsigned char>(s[i]);
  // The high bits of the lead byte give the length: 0xC3 is 110 followed by five bits, so 2. A
  // stray continuation byte such as 0x80 fits no pattern and gives 0.
  size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (n == 0 || i + n > s.size()) return 0;
  for (size_t k = 1; k < n; ++k) {
    if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return 0;
  }
  return n;
}

}  // namespace

std::string Quote(std::string_view s) {
  std::string out = "\"";
  for (size_t i = 0; i < s.size();) {
    auto c = static_cast<unsigned char>(s[i]);
    size_t n = utf8Length(s, i);
    if (n > 1) {
      out.append(s.substr(i, n));
      i += n;
      continue;
    }
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\a':
        out += "\\a";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\v':
        out += "\\v";
        break;
      default:
        // An invalid byte (n is 0) is written as hex and skipped alone, so decoding resumes at the
        // very next byte.
        if (c < 0x20 || c == 0x7F || n == 0) {
          out += Sprintf("\\x%02x", c);
        } else {
          out += static_cast<char>(c);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string FormatG(double v) {
  if (std::isnan(v)) return "NaN";
  if (std::isinf(v)) return v > 0 ? "+Inf" : "-Inf";
  if (v == 0) return std::signbit(v) ? "-0" : "0";
  // Shortest digits in scientific form, then laid out as %g would.
  char buf[64];
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
  std::string sci(buf, res.ptr);
  size_t e = sci.find('e');
  std::string mant = sci.substr(0, e);
  int exp = std::stoi(sci.substr(e + 1));
  bool neg = mant[0] == '-';
  if (neg) mant.erase(0, 1);
  std::string digits;
  for (char c : mant) {
    if (c != '.') digits += c;
  }
  std::string out = neg ? "-" : "";
  // 0.000015 has the digits "15" and exponent -5, which gives 1.5e-05.
  if (exp < -4 || exp >= 6) {
    out += digits[0];
    if (digits.size() > 1) out += "." + digits.substr(1);
    out += Sprintf("e%c%02d", exp < 0 ? '-' : '+', exp < 0 ? -exp : exp);
    return out;
  }
  if (exp < 0) {
    // 0.00125 has the digits "125" and exponent -3, so two zeros follow the point.
    out += "0." + std::string(static_cast<size_t>(-exp - 1), '0') + digits;
    return out;
  }
  auto intLen = static_cast<size_t>(exp + 1);
  // 1200 has the digits "12" but four integer places, so two zeros are added. 12.5 has "125" and
  // two places, so the point goes after the second digit.
  if (digits.size() <= intLen) {
    out += digits + std::string(intLen - digits.size(), '0');
  } else {
    out += digits.substr(0, intLen) + "." + digits.substr(intLen);
  }
  return out;
}

std::string Counted(int64_t n, std::string_view one, std::string_view many) {
  return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string FormatBytes(uint64_t n) {
  const double v = double(n);
  if (n >= (uint64_t(1) << 30)) return Sprintf("%.1f GB", v / double(uint64_t(1) << 30));
  if (n >= (uint64_t(1) << 20)) return Sprintf("%.1f MB", v / double(uint64_t(1) << 20));
  if (n < 1024) return Sprintf("%llu B", static_cast<unsigned long long>(n));
  return Sprintf("%.0f kB", v / 1024);
}

std::string ToLowerASCII(std::string_view s) {
  std::string out(s);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

namespace {
int64_t clampToInt64(double v) {
  if (std::isnan(v)) return 0;
  // 2^63 is exactly representable; anything at or beyond it clamps.
  constexpr double limit = 9223372036854775808.0;
  // The largest int64_t has no exact double, so the test is against 2^63 itself. -2^63 is a valid
  // int64_t, hence the strict comparison on the lower side.
  if (v >= limit) return std::numeric_limits<int64_t>::max();
  if (v < -limit) return std::numeric_limits<int64_t>::min();
  return static_cast<int64_t>(v);
}
}  // namespace

int64_t RoundToInt64(double v) { return clampToInt64(std::round(v)); }
int64_t TruncToInt64(double v) { return clampToInt64(std::trunc(v)); }

int64_t RoundClamp(double v, int64_t lo, int64_t hi) {
  // Tested first because RoundToInt64 would turn NaN into 0, which may lie outside the range or in
  // its middle.
  if (std::isnan(v)) return lo;
  int64_t r = RoundToInt64(v);
  return r < lo ? lo : r > hi ? hi : r;
}

}  // namespace core
