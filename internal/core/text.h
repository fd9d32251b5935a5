// Text formats used by messages everywhere: printf-style formatting into a
// std::string, %q quoting and the shortest round-trip %g of doubles.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace core {

// printf-style formatting into a std::string.
std::string Sprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// %q: the text in double quotes, with backslash escapes for quotes,
// backslashes and control characters; valid UTF-8 passes through.
std::string Quote(std::string_view s);

// %g / %v of a double: the shortest decimal text that reads back to the same
// value, in exponent form (1e+06, 1.5e-05) when the decimal exponent is below
// -4 or at least 6. NaN and infinities print as NaN, +Inf and -Inf.
std::string FormatG(double v);

// A count and the word in its number: "1 island", "2 islands".
std::string Counted(int64_t n, std::string_view one, std::string_view many);

// A size in bytes as people read it: "512 B", "12 kB", "3.4 MB", "1.0 GB"
// (kilo, mega and giga in powers of 1024).
std::string FormatBytes(uint64_t n);

// Lower-cases ASCII letters.
std::string ToLowerASCII(std::string_view s);

// Halves away from zero, then converts; non-finite or out-of-range values
// clamp to the int64 range (NaN gives 0) instead of invoking undefined
// behaviour.
int64_t RoundToInt64(double v);
// Truncates towards zero with the same clamping as RoundToInt64.
int64_t TruncToInt64(double v);
// Clamps to [lo, hi] after rounding; NaN gives lo.
int64_t RoundClamp(double v, int64_t lo, int64_t hi);

}  // namespace core
