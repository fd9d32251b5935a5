/*
 * Turns a list of arguments into values written straight into variables the caller owns.
 * Registration goes through add, which records a typeless pointer with a kind tag in flags_; Parse
 * looks names up there and hands each value to set, which casts the pointer back by that tag. The
 * targets must therefore outlive the parsing, and flags must be registered before Parse, IsFlag or
 * Defaults can know them. Arguments left after the flags end up in rest_.
 */
#include "flags.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>

#include "core/text.h"

namespace cli {

namespace {

// Splits a help text into its argument name (the word between backquotes,
// or a default for the kind) and the text shown without the quotes.
void unquote(const std::string& help, std::string& name, std::string& text) {
  // Set before the searches, so help without a pair of backquotes comes back whole and name keeps
  // what the caller put in it.
  text = help;
  size_t a = help.find('`');
  if (a == std::string::npos) return;
  size_t b = help.find('`', a + 1);
  if (b == std::string::npos) return;
  name = help.substr(a + 1, b - a - 1);
  // "write to `file` now" gives the name "file" and the text "write to file now".
  text = help.substr(0, a) + name + help.substr(b + 1);
}

}  // namespace

// The default shown in the list is the target's value at this moment, so a variable must hold its
// default before it is registered.
void FlagSet::add(const std::string& name, Kind kind, void* target, const std::string& help) {
  Flag f{kind, target, help, ""};
  switch (kind) {
    case Kind::Switch:
      if (*static_cast<bool*>(target)) f.defaultText = "true";
      break;
    case Kind::Text:
      if (!static_cast<std::string*>(target)->empty())
        f.defaultText = core::Quote(*static_cast<std::string*>(target));
      break;
    case Kind::Int:
      if (*static_cast<int64_t*>(target) != 0)
        f.defaultText = std::to_string(*static_cast<int64_t*>(target));
      break;
    case Kind::Real:
      if (*static_cast<double*>(target) != 0)
        f.defaultText = core::FormatG(*static_cast<double*>(target));
      break;
  }
  // Registering a name again replaces the earlier flag.
  flags_[name] = f;
}

void FlagSet::Switch(const std::string& n, bool* t, const std::string& h) {
  add(n, Kind::Switch, t, h);
}
void FlagSet::Text(const std::string& n, std::string* t, const std::string& h) {
  add(n, Kind::Text, t, h);
}
void FlagSet::Int(const std::string& n, int64_t* t, const std::string& h) {
  add(n, Kind::Int, t, h);
}
void FlagSet::Real(const std::string& n, double* t, const std::string& h) {
  add(n, Kind::Real, t, h);
}

// The target is written only once the value has parsed; on an error it keeps its former value.
core::Status FlagSet::set(const std::string& name, Flag& f, const std::string& value) {
  auto bad = [&] {
    return core::Error(
        core::Sprintf("invalid value %s for flag -%s", core::Quote(value).c_str(), name.c_str()));
  };
  switch (f.kind) {
    case Kind::Switch:
      if (value == "true" || value == "1") {
        *static_cast<bool*>(f.target) = true;
      } else if (value == "false" || value == "0") {
        *static_cast<bool*>(f.target) = false;
      } else {
        return bad();
      }
      return core::Ok();
    case Kind::Text:
      *static_cast<std::string*>(f.target) = value;
      return core::Ok();
    case Kind::Int: {
      // An optional sign, then digits only.
      const char* b = value.data();
      const char* e = b + value.size();
      // from_chars takes a minus but no plus, so a plus is skipped here: "+5" is read as "5".
      // "+-5" and a lone "+" keep theirs and fail below.
      if (e - b > 1 && *b == '+' && b[1] != '-') ++b;
      int64_t v = 0;
      auto r = std::from_chars(b, e, v);
      // Out-of-range numbers set ec, and trailing characters as in "12x" leave ptr short of the
      // end.
      if (r.ec != std::errc() || r.ptr != e) return bad();
      *static_cast<int64_t*>(f.target) = v;
      return core::Ok();
    }
    case Kind::Real: {
      // A finite number with nothing around it: infinities and NaN would
      // only turn into nonsense sizes further on.
      if (value.empty() || std::isspace(static_cast<unsigned char>(value[0]))) return bad();
      char* end = nullptr;
      // strtod skips leading white space, and for an empty string it stops where it began, which
      // is also the end; the test above turns both away.
      double v = std::strtod(value.c_str(), &end);
      if (end != value.c_str() + value.size() || !std::isfinite(v)) return bad();
      *static_cast<double*>(f.target) = v;
      return core::Ok();
    }
  }
  return core::Ok();
}

core::Status FlagSet::Parse(const std::vector<std::string>& args) {
  size_t i = 0;
  for (; i < args.size(); ++i) {
    const std::string& a = args[i];
    // A lone "-" counts as a plain argument, and i stays on it so that it is kept in rest_.
    if (a.size() < 2 || a[0] != '-') break;
    if (a == "--") {
      ++i;
      break;
    }
    std::string body = a.substr(a[1] == '-' ? 2 : 1);
    if (body.empty() || body[0] == '-' || body[0] == '=') {
      return core::Error("bad flag syntax: " + a);
    }
    std::string name = body, value;
    bool hasValue = false;
    // Only the first "=" splits: "-a=b=c" sets a to "b=c".
    if (size_t eq = body.find('='); eq != std::string::npos) {
      name = body.substr(0, eq);
      value = body.substr(eq + 1);
      hasValue = true;
    }
    auto it = flags_.find(name);
    if (it == flags_.end()) {
      // Looked at only after the lookup fails, so a program can define its own h or help. Flags
      // before it are already set, and rest_ is left as it was.
      if (name == "h" || name == "help") {
        help_ = true;
        return core::Ok();
      }
      return core::Error("flag provided but not defined: -" + name);
    }
    Flag& f = it->second;
    // A switch never takes the next argument: in "-v false" the word "false" ends the parsing as a
    // plain argument.
    if (f.kind == Kind::Switch) {
      CORE_TRY(set(name, f, hasValue ? value : "true"));
      continue;
    }
    if (!hasValue) {
      if (i + 1 >= args.size()) return core::Error("flag needs an argument: -" + name);
      // Taken whatever it looks like, so "-n -5" passes -5 to n; the extra step of i keeps it from
      // being read as a flag.
      value = args[++i];
    }
    CORE_TRY(set(name, f, value));
  }
  rest_.assign(args.begin() + static_cast<std::ptrdiff_t>(i), args.end());
  return core::Ok();
}

bool FlagSet::IsFlag(const std::string& arg) const {
  if (arg.size() < 2 || arg[0] != '-') return false;
  std::string name = arg.substr(arg[1] == '-' ? 2 : 1);
  name = name.substr(0, name.find('='));
  return flags_.count(name) > 0 || name == "h" || name == "help";
}

std::string FlagSet::Defaults() const {
  std::string out;
  for (const auto& [name, f] : flags_) {
    std::string arg, text;
    unquote(f.help, arg, text);
    if (arg.empty()) {
      arg = f.kind == Kind::Text   ? "string"
            : f.kind == Kind::Int  ? "int"
            : f.kind == Kind::Real ? "float"
                                   : "";
    }
    std::string line = "  -" + name;
    if (!arg.empty()) line += " " + arg;
    // One-letter flags without an argument keep their help on the same line.
    line += line.size() <= 4 ? "\t" : "\n    \t";
    line += text;
    if (!f.defaultText.empty() && f.kind != Kind::Switch)
      line += " (default " + f.defaultText + ")";
    out += line + "\n";
  }
  return out;
}

}  // namespace cli
