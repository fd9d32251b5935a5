// A small JSON document model for the .pm7 members: numbers keep the text
// they were read with, so a machine profile is written back byte for byte
// where it was not changed; objects write their keys in sorted order. Also
// typed field readers that reject values of the wrong JSON type.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "core/result.h"

namespace pm7::json {

using core::Result;
using core::Status;

enum class Kind { Null, Bool, Number, String, Array, Object };

struct Value {
  json::Kind Kind = json::Kind::Null;
  bool Bool = false;
  std::string Text;  // a string's content, or a number's literal text
  std::vector<Value> Items;
  std::map<std::string, Value> Fields;  // sorted bytewise

  bool IsObject() const { return Kind == json::Kind::Object; }
  // The field with this key of an object, or nullptr.
  const Value* Get(const std::string& key) const;
  Value* Get(const std::string& key);
};

// A number value in the shortest text that reads back to the same double;
// fails for NaN and infinities, which JSON cannot hold.
Result<Value> Number(double v);
Value Integer(int64_t v);
Value String(std::string s);

// Parses the first JSON value of the text; anything after it is ignored.
Result<Value> Parse(std::string_view text);

// Writes a value with four spaces of indentation per level, no final newline.
std::string Write(const Value& v);

// Shortest round-trip text of a finite double as a JSON number.
Result<std::string> NumberText(double v);
// The text as a JSON string literal.
std::string Quoted(std::string_view s);

// Typed readers of one object field: an absent field or null leaves `out`
// unchanged; a value of another type is an error naming the key. `obj` must be
// an object or null.
Status GetString(const Value& obj, const std::string& key, std::string& out);
Status GetNumber(const Value& obj, const std::string& key, double& out);
Status GetInt(const Value& obj, const std::string& key, int64_t& out);
// An object or null (as an empty object); anything else is an error.
Status ExpectObject(const Value& v, std::string_view what);

}  // namespace pm7::json
