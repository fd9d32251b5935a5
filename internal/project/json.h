// Internal to project: a JSON writer with keys in the order they are given,
// two-space indentation, shortest round-trip numbers (single precision for
// float fields) and HTML-safe string escapes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace project {

class jsonWriter {
 public:
  void open(char bracket);   // '{' or '['
  void close(char bracket);  // '}' or ']'
  void key(std::string_view k);
  void str(std::string_view s);
  void f64(double v);
  void f32(float v);
  void i64(int64_t v);
  void boolean(bool v);
  void null();

  // The text with a final line break, or the first error (a non-finite number).
  std::optional<std::string> error() const { return err_; }
  std::string text() const { return out_ + "\n"; }

 private:
  template <class T>
  void number(T v);  // a finite number in shortest form
  void pre();
  void quoted(std::string_view s);
  std::string out_;
  std::vector<int> counts_;
  bool afterKey_ = false;
  std::optional<std::string> err_;
};

}  // namespace project
