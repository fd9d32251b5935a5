/*
 * Builds indented JSON by appending to one string as calls arrive. A stack holds the number of
 * entries in each open container, and a flag marks that a key is waiting for its value; from
 * these, one shared step places commas, line breaks and indentation before every key or value.
 * Callers must follow each key with one value and match each close to an open, as neither is
 * checked.
 */
#include "project/json.h"

#include <charconv>
#include <cmath>

namespace project {

// A value after a key stays on its line and is not counted again. Otherwise, a second entry two
// containers deep gets a comma, a line break and four spaces.
void jsonWriter::pre() {
  if (afterKey_) {
    afterKey_ = false;
    return;
  }
  if (counts_.empty()) return;
  if (counts_.back()++ > 0) out_ += ',';
  out_ += '\n';
  out_.append(2 * counts_.size(), ' ');
}

// The separator comes before the push, so the bracket counts as an entry of its parent.
void jsonWriter::open(char bracket) {
  pre();
  out_ += bracket;
  counts_.push_back(0);
}

// Popping first aligns the bracket with its parent's entries; an empty container stays on one line
// as {} or [].
void jsonWriter::close(char bracket) {
  int n = counts_.back();
  counts_.pop_back();
  if (n > 0) {
    out_ += '\n';
    out_.append(2 * counts_.size(), ' ');
  }
  out_ += bracket;
}

void jsonWriter::key(std::string_view k) {
  pre();
  quoted(k);
  out_ += ": ";
  afterKey_ = true;
}

namespace {

// Decodes one UTF-8 sequence at s[i]; returns its length, or 0 when invalid.
size_t utf8Len(std::string_view s, size_t i, uint32_t& cp) {
  auto b = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  uint8_t c = b(i);
  size_t n;
  if (c < 0x80) {
    cp = c;
    return 1;
  } else if ((c & 0xE0) == 0xC0) {
    n = 2;
    cp = c & 0x1F;
  } else if ((c & 0xF0) == 0xE0) {
    n = 3;
    cp = c & 0x0F;
  } else if ((c & 0xF8) == 0xF0) {
    n = 4;
    cp = c & 0x07;
  } else {
    return 0;
  }
  if (i + n > s.size()) return 0;
  for (size_t k = 1; k < n; k++) {
    if ((b(i + k) & 0xC0) != 0x80) return 0;
    cp = (cp << 6) | (b(i + k) & 0x3F);
  }
  // Indexed by length, this refuses overlong forms: C0 80 gives 0, below the 0x80 that two bytes
  // must reach.
  static const uint32_t least[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
  return n;
}

}  // namespace

void jsonWriter::str(std::string_view s) {
  pre();
  quoted(s);
}

void jsonWriter::quoted(std::string_view s) {
  static const char hex[] = "0123456789abcdef";
  out_ += '"';
  for (size_t i = 0; i < s.size();) {
    uint32_t cp = 0;
    size_t n = utf8Len(s, i, cp);
    if (n == 0) {  // invalid bytes become the replacement character
      out_ += "\\ufffd";
      i++;
      continue;
    }
    if (cp == '"' || cp == '\\') {
      out_ += '\\';
      out_ += static_cast<char>(cp);
    } else if (cp == '\n') {
      out_ += "\\n";
    } else if (cp == '\r') {
      out_ += "\\r";
    } else if (cp == '\t') {
      out_ += "\\t";
    } else if (cp < 0x20 || cp == '<' || cp == '>' || cp == '&') {
      out_ += "\\u00";
      out_ += hex[cp >> 4];
      out_ += hex[cp & 15];
    } else if (cp == 0x2028 || cp == 0x2029) {
      out_ += cp == 0x2028 ? "\\u2028" : "\\u2029";
    } else {
      out_.append(s.substr(i, n));
    }
    i += n;
  }
  out_ += '"';
}

void jsonWriter::f64(double v) { number(v); }

void jsonWriter::f32(float v) { number(v); }

template <class T>
void jsonWriter::number(T v) {
  pre();
  // JSON has no NaN or infinity; only the first such error is kept.
  if (!std::isfinite(v)) {
    if (!err_) err_ = "unsupported value: " + std::to_string(v);
    out_ += '0';
    return;
  }
  // Shortest text that reads back to the same value of its own precision.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out_.append(buf, r.ptr);
}

void jsonWriter::i64(int64_t v) {
  pre();
  out_ += std::to_string(v);
}

void jsonWriter::boolean(bool v) {
  pre();
  out_ += v ? "true" : "false";
}

void jsonWriter::null() {
  pre();
  out_ += "null";
}

namespace {}

}  // namespace project
