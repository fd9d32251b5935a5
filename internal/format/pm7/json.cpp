/*
 * Parses JSON text into a tree of Value nodes, writes such a tree back with indentation, and reads
 * typed fields out of objects. Parse drives a Parser whose value method looks at the first
 * character and recurses through object and array; a long list near the root may be split among
 * several parsers instead. Numbers stay text in the tree and are converted only when GetNumber or
 * GetInt asks. Syntax errors carry an offset, and field errors carry the key.
 */
#include "format/pm7/json.h"

#include <atomic>
#include <charconv>
#include <cmath>
#include <cstring>

#include "core/parallel.h"
#include "core/text.h"

namespace pm7::json {

namespace {

// Parsing recurses for each level of nesting, so this bounds the call stack. The root has depth 0,
// and a value at depth 512 is the deepest accepted.
constexpr int kMaxDepth = 512;
// A list of at least kParallelItems items, near the top of a text that has
// kParallelBytes or more from the list on (a layer table), is parsed in
// parallel. Deeper lists never are, so no text is scanned for item bounds
// more than a few times.
constexpr size_t kParallelBytes = 64 << 10;
constexpr size_t kParallelItems = 256;

// These words go into error messages, where strings are called text and arrays lists.
const char* kindName(Kind k) {
  switch (k) {
    case Kind::Null:
      return "null";
    case Kind::Bool:
      return "bool";
    case Kind::Number:
      return "number";
    case Kind::String:
      return "text";
    case Kind::Array:
      return "list";
    case Kind::Object:
      return "object";
  }
  return "value";
}

// A cursor over the text, with pos_ at the next unread byte. The methods that parse a value expect
// pos_ on its first character and leave it just after its last. After a failure, out may be partly
// filled and pos_ stays where parsing stopped, which is the offset that fail reports.
class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  // Leading white space is skipped here, but what follows the value is left to the caller.
  Status value(Value& out, int depth) {
    if (depth > kMaxDepth) return fail("nesting too deep");
    space();
    if (pos_ >= s_.size()) return fail("unexpected end of input");
    char c = s_[pos_];
    switch (c) {
      case '{':
        return object(out, depth);
      case '[':
        return array(out, depth);
      case '"':
        out.Kind = Kind::String;
        return string(out.Text);
      case 't':
        return literal("true", out, Kind::Bool, true);
      case 'f':
        return literal("false", out, Kind::Bool, false);
      case 'n':
        return literal("null", out, Kind::Null, false);
      default:
        if (c == '-' || (c >= '0' && c <= '9')) return number(out);
        return fail(core::Sprintf("invalid character %s", core::Quote(std::string(1, c)).c_str()));
    }
  }

 private:
  core::Error fail(const std::string& what) const {
    return core::Error(core::Sprintf("json: %s at offset %zu", what.c_str(), pos_));
  }
  void space() {
    while (pos_ < s_.size() &&
           (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\n' || s_[pos_] == '\r')) {
      ++pos_;
    }
  }
  // White space is skipped even when c is not found, so after a false result pos_ is on the next
  // significant character.
  bool eat(char c) {
    space();
    if (pos_ < s_.size() && s_[pos_] == c) {
      ++pos_;
      return true;
    }
    return false;
  }

  Status literal(std::string_view word, Value& out, Kind kind, bool b) {
    // substr stops at the end of the text, so a cut word such as "tru" fails the comparison
    // instead of reading past the end.
    if (s_.substr(pos_, word.size()) != word) return fail("invalid literal");
    pos_ += word.size();
    out.Kind = kind;
    out.Bool = b;
    return core::Ok();
  }

  Status object(Value& out, int depth) {
    ++pos_;
    out.Kind = Kind::Object;
    if (eat('}')) return core::Ok();
    for (;;) {
      space();
      // A comma leads back here, so the trailing comma in {"a":1,} fails with "expected a key".
      if (pos_ >= s_.size() || s_[pos_] != '"') return fail("expected a key");
      std::string key;
      CORE_TRY(string(key));
      if (!eat(':')) return fail("expected ':'");
      Value v;
      CORE_TRY(value(v, depth + 1));
      // When a key occurs twice, the last value wins.
      out.Fields.insert_or_assign(std::move(key), std::move(v));
      if (eat(',')) continue;
      if (eat('}')) return core::Ok();
      return fail("expected ',' or '}'");
    }
  }

  Status array(Value& out, int depth) {
    ++pos_;
    out.Kind = Kind::Array;
    if (eat(']')) return core::Ok();
    // Depth 0 is the root itself and depth 1 a list directly inside it. When the parallel attempt
    // returns false, pos_ is still at the first item and the loop below starts from there.
    if (depth <= 1 && s_.size() - pos_ >= kParallelBytes && itemsInParallel(out, depth))
      return core::Ok();
    for (;;) {
      Value v;
      // In [1,] this call meets the closing bracket and reports it as an invalid character.
      CORE_TRY(value(v, depth + 1));
      out.Items.push_back(std::move(v));
      if (eat(',')) continue;
      if (eat(']')) return core::Ok();
      return fail("expected ',' or ']'");
    }
  }

  // Where each item of the list whose first item starts at pos_ begins, and
  // where the list closes. Only brackets and quotes are looked at, so a
  // badly formed item still gets bounds; false when the list never closes.
  bool itemBounds(std::vector<size_t>& starts, size_t& close) const {
    starts.assign(1, pos_);
    int depth = 0;
    bool quoted = false;
    for (size_t i = pos_; i < s_.size(); ++i) {
      const char c = s_[i];
      if (quoted) {
        // The character after a backslash is skipped, so an escaped quote does not end the string.
        if (c == '\\')
          ++i;
        else if (c == '"')
          quoted = false;
        continue;
      }
      switch (c) {
        case '"':
          quoted = true;
          break;
        case '[':
        case '{':
          ++depth;
          break;
        case ']':
        case '}':
          // At depth 0 this bracket closes the list itself, and a brace here means that the text
          // is malformed. Inner brackets are only counted, not matched by kind; the item parsers
          // catch a mismatch.
          if (depth == 0) {
            close = i;
            return c == ']';
          }
          --depth;
          break;
        case ',':
          // For 10,[2,3],4] this records the starts of [2,3] and 4. The comma between 2 and 3 is
          // at depth 1 and is ignored.
          if (depth == 0) starts.push_back(i + 1);
          break;
        default:
          break;
      }
    }
    return false;
  }

  // A long list (a layer table has an item per layer) has its items parsed
  // on all cores, each by a parser of its own that must end exactly at the
  // item's bounds. False, with out and pos_ as they were, when the list is
  // short or anything in it is not right: the one-by-one parse then says
  // what and where.
  bool itemsInParallel(Value& out, int depth) {
    std::vector<size_t> starts;
    size_t close = 0;
    if (!itemBounds(starts, close) || starts.size() < kParallelItems) return false;
    // Sized in advance so that each worker writes only to its own elements and no lock is needed.
    std::vector<Value> items(starts.size());
    std::atomic<bool> bad{false};
    core::ParallelForChunks(starts.size(), 64, 0, [&](size_t, size_t b, size_t e) {
      // The parser gets the whole text, not just the item, so the positions in starts can be used
      // directly.
      Parser p(s_);
      // The flag is read here only to save work once some item has failed, so relaxed order is
      // enough. The read that decides comes after the loop.
      for (size_t k = b; k < e && !bad.load(std::memory_order_relaxed); ++k) {
        p.pos_ = starts[k];
        // The byte before the next start is the separating comma; the last item ends at the
        // closing bracket.
        const size_t end = k + 1 < starts.size() ? starts[k + 1] - 1 : close;
        const bool ok = p.value(items[k], depth + 1).ok();
        p.space();
        // An item can parse well and still stop short: in "1 2," the parser stops at the 2, not at
        // the comma, and the list is refused.
        if (!ok || p.pos_ != end) bad = true;
      }
    });
    if (bad) return false;
    // out and pos_ change only from here on, which is what lets the caller fall back to the
    // one-by-one parse.
    out.Items = std::move(items);
    pos_ = close + 1;
    return true;
  }

  // Checks the JSON grammar but keeps the source text unconverted, so long integers and decimals
  // lose no digits and are written back as they were read.
  Status number(Value& out) {
    size_t start = pos_;
    auto digits = [&] {
      size_t b = pos_;
      while (pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9') ++pos_;
      return pos_ - b;
    };
    if (s_[pos_] == '-') ++pos_;
    // A leading zero stands alone: in [012] the number ends after the 0 and the list then fails on
    // the 1.
    if (pos_ < s_.size() && s_[pos_] == '0') {
      ++pos_;
    } else if (digits() == 0) {
      return fail("invalid number");
    }
    if (pos_ < s_.size() && s_[pos_] == '.') {
      ++pos_;
      if (digits() == 0) return fail("invalid number");
    }
    if (pos_ < s_.size() && (s_[pos_] == 'e' || s_[pos_] == 'E')) {
      ++pos_;
      if (pos_ < s_.size() && (s_[pos_] == '+' || s_[pos_] == '-')) ++pos_;
      if (digits() == 0) return fail("invalid number");
    }
    out.Kind = Kind::Number;
    out.Text = std::string(s_.substr(start, pos_ - start));
    return core::Ok();
  }

  // Example: 0x20AC takes the three-byte branch and becomes E2 82 AC.
  static void putUTF8(std::string& out, uint32_t cp) {
    if (cp < 0x80) {
      out += static_cast<char>(cp);
    } else if (cp < 0x800) {
      out += static_cast<char>(0xC0 | (cp >> 6));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
      out += static_cast<char>(0xE0 | (cp >> 12));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (cp >> 18));
      out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (cp & 0x3F));
    }
  }

  bool hex4(uint32_t& v) {
    // pos_ never exceeds the size, so the subtraction cannot wrap around. After a bad digit pos_
    // has already moved, and the caller must fail or restore it.
    if (s_.size() - pos_ < 4) return false;
    v = 0;
    for (int i = 0; i < 4; ++i) {
      char c = s_[pos_++];
      v <<= 4;
      if (c >= '0' && c <= '9')
        v |= uint32_t(c - '0');
      else if (c >= 'a' && c <= 'f')
        v |= uint32_t(c - 'a' + 10);
      else if (c >= 'A' && c <= 'F')
        v |= uint32_t(c - 'A' + 10);
      else
        return false;
    }
    return true;
  }

  Status string(std::string& out) {
    ++pos_;  // opening quote
    out.clear();
    for (;;) {
      if (pos_ >= s_.size()) return fail("unterminated string");
      char c = s_[pos_++];
      if (c == '"') return core::Ok();
      // The cast matters where char is signed: bytes of 0x80 and above would be negative there,
      // and UTF-8 text would be refused as control characters.
      if (static_cast<unsigned char>(c) < 0x20) return fail("control character in string");
      if (c != '\\') {
        out += c;
        continue;
      }
      if (pos_ >= s_.size()) return fail("unterminated string");
      char e = s_[pos_++];
      switch (e) {
        case '"':
          out += '"';
          break;
        case '\\':
          out += '\\';
          break;
        case '/':
          out += '/';
          break;
        case 'b':
          out += '\b';
          break;
        case 'f':
          out += '\f';
          break;
        case 'n':
          out += '\n';
          break;
        case 'r':
          out += '\r';
          break;
        case 't':
          out += '\t';
          break;
        case 'u': {
          uint32_t cp;
          if (!hex4(cp)) return fail("invalid \\u escape");
          if (cp >= 0xD800 && cp < 0xDC00) {
            uint32_t lo;
            size_t save = pos_;
            if (s_.substr(pos_, 2) == "\\u" && (pos_ += 2, hex4(lo)) && lo >= 0xDC00 &&
                lo < 0xE000) {
              cp = 0x10000 + ((cp - 0xD800) << 10) + (lo - 0xDC00);
            } else {
              pos_ = save;
              cp = 0xFFFD;
            }
          } else if (cp >= 0xDC00 && cp < 0xE000) {
            // A low half without its high half is no character and has no valid UTF-8 form, so the
            // replacement character takes its place.
            cp = 0xFFFD;
          }
          putUTF8(out, cp);
          break;
        }
        default:
          return fail("invalid escape");
      }
    }
  }

  std::string_view s_;
  size_t pos_ = 0;
};

// The value starts at the current end of out, and depth sets only the indentation of the lines
// after it. An item at depth 2 is therefore indented by 8 spaces, and the closing bracket goes
// back to the indentation of its own value.
void writeValue(std::string& out, const Value& v, int depth) {
  auto indent = [&](int d) {
    out += '\n';
    out.append(static_cast<size_t>(d) * 4, ' ');
  };
  switch (v.Kind) {
    case Kind::Null:
      out += "null";
      break;
    case Kind::Bool:
      out += v.Bool ? "true" : "false";
      break;
    case Kind::Number:
      // Copied without any check, so whoever builds a Number must put valid JSON number text
      // there; NumberText and Integer do.
      out += v.Text;
      break;
    case Kind::String:
      out += Quoted(v.Text);
      break;
    case Kind::Array:
      if (v.Items.empty()) {
        out += "[]";
        break;
      }
      out += '[';
      for (size_t i = 0; i < v.Items.size(); ++i) {
        if (i > 0) out += ',';
        indent(depth + 1);
        writeValue(out, v.Items[i], depth + 1);
      }
      indent(depth);
      out += ']';
      break;
    case Kind::Object: {
      if (v.Fields.empty()) {
        out += "{}";
        break;
      }
      out += '{';
      bool first = true;
      for (const auto& [k, f] : v.Fields) {
        if (!first) out += ',';
        first = false;
        indent(depth + 1);
        out += Quoted(k);
        out += ": ";
        writeValue(out, f, depth + 1);
      }
      indent(depth);
      out += '}';
      break;
    }
  }
}

core::Error typeError(const std::string& key, const char* want, const Value& got) {
  return core::Error(
      core::Sprintf("json: %s: want %s, got %s", key.c_str(), want, kindName(got.Kind)));
}

}  // namespace

// Null stands both for a missing key and for a Value that is not an object. The pointer leads into
// this Value's own Fields and must not outlive it.
const Value* Value::Get(const std::string& key) const {
  // Inside the class, Kind names the member, so the enum needs its namespace in front.
  if (Kind != json::Kind::Object) return nullptr;
  auto it = Fields.find(key);
  return it == Fields.end() ? nullptr : &it->second;
}

// The same lookup for callers that change the field in place.
Value* Value::Get(const std::string& key) {
  if (Kind != json::Kind::Object) return nullptr;
  auto it = Fields.find(key);
  return it == Fields.end() ? nullptr : &it->second;
}

// JSON has no way to write NaN or an infinity, so these are errors. Other values get the shortest
// text that reads back to the same double.
Result<std::string> NumberText(double v) {
  if (!std::isfinite(v)) {
    return core::Error("json: unsupported value " + core::FormatG(v));
  }
  char buf[64];
  double a = std::fabs(v);
  // Zero is excluded because it is below 1e-6 and would otherwise be written with an exponent. The
  // limits also keep the fixed form short enough for the buffer.
  bool exp = a != 0 && (a < 1e-6 || a >= 1e21);
  auto r = std::to_chars(buf, buf + sizeof buf, v,
                         exp ? std::chars_format::scientific : std::chars_format::fixed);
  std::string s(buf, r.ptr);
  if (exp) {
    // 1e-07 -> 1e-7, as JSON writers commonly shorten the exponent.
    auto e = s.find('e');
    // A length of 4 from the "e" means a sign and two digits. 1e+21 has no zero to drop, and
    // 1e-100 is too long to match, so both stay as they are.
    if (e != std::string::npos && s.size() - e == 4 && s[e + 2] == '0') {
      s.erase(e + 2, 1);
    }
  }
  return s;
}

Result<Value> Number(double v) {
  auto t = NumberText(v);
  if (!t.ok()) return t.error();
  Value out;
  out.Kind = Kind::Number;
  out.Text = std::move(*t);
  return out;
}

// Goes straight from the integer to text, so values beyond 2^53, which a double may round, stay
// exact. Unlike Number it cannot fail.
Value Integer(int64_t v) {
  Value out;
  out.Kind = Kind::Number;
  out.Text = std::to_string(v);
  return out;
}

Value String(std::string s) {
  Value out;
  out.Kind = Kind::String;
  out.Text = std::move(s);
  return out;
}

Result<Value> Parse(std::string_view text) {
  Value v;
  Parser p(text);
  CORE_TRY(p.value(v, 0));
  return v;
}

std::string Write(const Value& v) {
  std::string out;
  writeValue(out, v, 0);
  return out;
}

std::string Quoted(std::string_view s) {
  std::string out = "\"";
  for (char c : s) {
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
      default:
        if (static_cast<unsigned char>(c) < 0x20) {
          out += core::Sprintf("\\u%04x", static_cast<unsigned>(c));
        } else {
          out += c;
        }
    }
  }
  out += '"';
  return out;
}

// Null passes as an object: Get finds no key in it, so the getters below leave the caller's
// defaults alone.
Status ExpectObject(const Value& v, std::string_view what) {
  if (v.Kind == Kind::Object || v.Kind == Kind::Null) return core::Ok();
  return core::Error(
      core::Sprintf("json: %s: want object, got %s", std::string(what).c_str(), kindName(v.Kind)));
}

// A missing or null field is not an error and leaves out as it was, so callers set their default
// beforehand. GetNumber and GetInt keep the same rule.
Status GetString(const Value& obj, const std::string& key, std::string& out) {
  const Value* v = obj.Get(key);
  if (v == nullptr || v->Kind == Kind::Null) return core::Ok();
  if (v->Kind != Kind::String) return typeError(key, "text", *v);
  out = v->Text;
  return core::Ok();
}

Status GetNumber(const Value& obj, const std::string& key, double& out) {
  const Value* v = obj.Get(key);
  if (v == nullptr || v->Kind == Kind::Null) return core::Ok();
  if (v->Kind != Kind::Number) return typeError(key, "number", *v);
  double d = 0;
  auto r = std::from_chars(v->Text.data(), v->Text.data() + v->Text.size(), d);
  // The whole text must be used up and fit a double; 1e999 is refused instead of becoming
  // infinity. out is written only after this check.
  if (r.ec != std::errc() || r.ptr != v->Text.data() + v->Text.size()) {
    return core::Error(
        core::Sprintf("json: %s: number %s out of range", key.c_str(), v->Text.c_str()));
  }
  out = d;
  return core::Ok();
}

Status GetInt(const Value& obj, const std::string& key, int64_t& out) {
  const Value* v = obj.Get(key);
  if (v == nullptr || v->Kind == Kind::Null) return core::Ok();
  if (v->Kind != Kind::Number) return typeError(key, "integer", *v);
  int64_t n = 0;
  auto r = std::from_chars(v->Text.data(), v->Text.data() + v->Text.size(), n);
  // Conversion stops at a point or an exponent, so 1.0 and 1e3 are refused although their values
  // are whole. 9223372036854775808, one above the largest int64_t, fails as out of range.
  if (r.ec != std::errc() || r.ptr != v->Text.data() + v->Text.size()) {
    return core::Error(
        core::Sprintf("json: %s: %s is not a 64-bit integer", key.c_str(), v->Text.c_str()));
  }
  out = n;
  return core::Ok();
}

}  // namespace pm7::json
