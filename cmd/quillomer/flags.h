// A small command-line flag parser: flags with one or two leading dashes, a
// value as the next argument or after "=", switches without a value (or
// "=true" / "=false"); parsing stops at the first argument that is not a flag
// or after "--". Prints its list of flags in the usual sorted form.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/result.h"

namespace cli {

class FlagSet {
 public:
  // Help texts may hold one word between backquotes: it names the flag's
  // argument in the list and is shown without the quotes.
  void Switch(const std::string& name, bool* target, const std::string& help);
  void Text(const std::string& name, std::string* target, const std::string& help);
  void Int(const std::string& name, int64_t* target, const std::string& help);
  void Real(const std::string& name, double* target, const std::string& help);

  // Parses args (without the program name). Returns an error for a flag that
  // is not defined or a value that does not parse; `HelpAsked` is set for -h
  // and -help.
  core::Status Parse(const std::vector<std::string>& args);
  bool HelpAsked() const { return help_; }
  const std::vector<std::string>& Args() const { return rest_; }
  // arg is written as one of the defined flags (or -h, -help), with one or
  // two dashes and perhaps "=value".
  bool IsFlag(const std::string& arg) const;

  // The list of flags, sorted by name, each with its argument name, help text
  // and non-zero default.
  std::string Defaults() const;

 private:
  enum class Kind { Switch, Text, Int, Real };
  struct Flag {
    Kind kind;
    void* target;
    std::string help;
    std::string defaultText;  // as shown in "(default ...)", empty when zero
  };
  void add(const std::string& name, Kind kind, void* target, const std::string& help);
  core::Status set(const std::string& name, Flag& f, const std::string& value);

  std::map<std::string, Flag> flags_;
  std::vector<std::string> rest_;
  bool help_ = false;
};

}  // namespace cli
