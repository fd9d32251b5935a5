/*
 * Exercises the JSON model through its public functions: text goes through Parse into a Value
 * tree, and Write, Quoted or the typed readers turn that back into text or C++ values compared
 * with literals. The expected strings spell out the writer's exact layout, so a change in
 * indentation, key order or number text shows up here. Long lists get two tests of their own,
 * which compare items parsed in place with the same items parsed alone and pin the offsets in
 * error messages. The tests share no mutable state and can run in any order.
 */
#include "format/pm7/json.h"

#include <gtest/gtest.h>

#include <cmath>

#include "format/pm7/internal.h"

namespace pm7::json {
namespace {

TEST(Json, BuiltinProfileWritesBackByteForByte) {
  auto doc = Parse(builtinProfile());
  ASSERT_TRUE(doc.ok()) << doc.error().Message();
  EXPECT_EQ(Write(*doc), builtinProfile());
  // The size is pinned too, because the comparison above would also hold for a different profile
  // laid out the same way.
  EXPECT_EQ(builtinProfile().size(), 16059u);
  // Numbers the printer reads keep the exact text the profile carries.
  for (const char* text : {"\"print_xsize\": 223.64199829101563,", "\"print_zsize\": 230.0,",
                           "\"xy_pixel\": 16.800029754638672,", "\"MACHINE_DEFAULT_ZJERK\": 0.2,",
                           "\"exposure_time\": 1.399999976158142,"}) {
    EXPECT_NE(builtinProfile().find(text), std::string_view::npos) << text;
  }
}

TEST(Json, NumbersKeepTheirTextAndKeysAreSorted) {
  // Spellings such as 1e2, -0 and 230.0 would be lost if numbers went through a double and were
  // printed again.
  auto doc = Parse(R"({"b": 230.0, "a": [1e2, -0, 0.10000000149011612], "c": {}, "d": []} tail)");
  ASSERT_TRUE(doc.ok()) << doc.error().Message();
  EXPECT_EQ(Write(*doc),
            "{\n    \"a\": [\n        1e2,\n        -0,\n        0.10000000149011612\n    ],\n"
            "    \"b\": 230.0,\n    \"c\": {},\n    \"d\": []\n}");
}

TEST(Json, StringsDecodeEscapesAndWriteBackEscaped) {
  auto doc = Parse(R"(["a\"b\\c\n\u00e9\ud83d\ude00\u0001"])");
  ASSERT_TRUE(doc.ok()) << doc.error().Message();
  EXPECT_EQ(doc->Items[0].Text, "a\"b\\c\n\xC3\xA9\xF0\x9F\x98\x80\x01");
  EXPECT_EQ(Quoted(doc->Items[0].Text), "\"a\\\"b\\\\c\\n\xC3\xA9\xF0\x9F\x98\x80\\u0001\"");
}

TEST(Json, MalformedTextFails) {
  // The last entry is balanced JSON and must fail on nesting depth alone, so the parser's limit
  // has to stay below 600 levels.
  const std::vector<std::string> bad = {
      "",     "{",  "[1,]", "{\"a\" 1}", "tru",    "\"a\nb\"",
      "[01]", "1.", "-",    "\"\\x\"",   "{1: 2}", std::string(600, '[') + std::string(600, ']')};
  for (const auto& b : bad) {
    EXPECT_FALSE(Parse(b).ok()) << b;
  }
}

// A layer table of n items whose strings hold the characters that bound
// items (brackets, commas, escaped quotes and backslashes), under "paras".
std::string longList(int n) {
  std::string t = "{\"count\": " + std::to_string(n) + ", \"paras\": [";
  for (int i = 0; i < n; ++i) {
    if (i > 0) t += ",\n ";
    t += "{\"layer_index\": " + std::to_string(i) + ", \"note\": \"a],{b}\\\" \\\\\", \"z\": [" +
         std::to_string(i) + ", [0.05]]}";
  }
  return t + "]}";
}

TEST(Json, LongListsParseAsTheirItemsDoOneByOne) {
  const std::string text = longList(3000);
  ASSERT_GT(text.size(), size_t(200000));
  auto doc = Parse(text);
  ASSERT_TRUE(doc.ok()) << doc.error().Message();
  const Value* paras = doc->Get("paras");
  ASSERT_NE(paras, nullptr);
  ASSERT_EQ(paras->Items.size(), 3000u);
  // Both ends and a place in the middle are sampled, so an item that is shifted, lost or cut at a
  // bracket inside its note shows up.
  for (size_t i : {size_t(0), size_t(1), size_t(1234), size_t(2999)}) {
    const std::string item = "{\"layer_index\": " + std::to_string(i) +
                             ", \"note\": \"a],{b}\\\" \\\\\", \"z\": [" + std::to_string(i) +
                             ", [0.05]]}";
    auto one = Parse(item);
    ASSERT_TRUE(one.ok());
    EXPECT_EQ(Write(paras->Items[i]), Write(*one)) << i;
  }
  EXPECT_EQ(paras->Items[7].Get("note")->Text, "a],{b}\" \\");
  // Text after the value is ignored, as after any value.
  EXPECT_TRUE(Parse(text + " trailing").ok());
}

TEST(Json, AFaultInALongListIsReportedWhereItIs) {
  const std::string good = longList(3000);
  // The added 15 is the length of the key, colon and space, so `at` is the first digit of 2000 and
  // at + 5 lies just past its comma. In the first case the text "2000.," fills five characters
  // before the comma, where a digit was due, hence the error at at + 5.
  const size_t at = good.find("\"layer_index\": 2000,") + 15;
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {good.substr(0, at) + "2000.," + good.substr(at + 5),
       "json: invalid number at offset " + std::to_string(at + 5)},
      {good.substr(0, at) + "2000, 7," + good.substr(at + 5),
       "json: expected a key at offset " + std::to_string(at + 6)},
      {good.substr(0, good.rfind("a],{b}") + 3),
       "json: unterminated string at offset " + std::to_string(good.rfind("a],{b}") + 3)},
      {good.substr(0, good.size() - 2) + "}}",
       "json: expected ',' or ']' at offset " + std::to_string(good.size() - 2)},
  };
  for (const Case& c : cases) {
    auto doc = Parse(c.text);
    ASSERT_FALSE(doc.ok());
    EXPECT_EQ(doc.error().Message(), c.message);
  }
}

TEST(Json, NumbersAreWrittenInShortestRoundTripForm) {
  struct Case {
    double v;
    const char* text;
  } cases[] = {{25, "25"},
               {2.5, "2.5"},
               {0.05, "0.05"},
               {double(0.05f), "0.05000000074505806"},
               {1e-7, "1e-7"},
               {1e21, "1e+21"},
               {123456789, "123456789"},
               {-0.2, "-0.2"}};
  for (const auto& c : cases) {
    auto t = NumberText(c.v);
    ASSERT_TRUE(t.ok());
    EXPECT_EQ(*t, c.text);
  }
  EXPECT_FALSE(NumberText(NAN).ok());
  EXPECT_FALSE(NumberText(INFINITY).ok());
}

TEST(Json, TypedReadersRejectWrongTypes) {
  // Parsing accepts 1e999 and the 20-digit integer because a number is kept as text; the range is
  // checked when a typed reader converts it.
  auto doc = Parse(
      R"({"i": 3, "f": 1.5, "s": "3", "n": null, "big": 1e999, "huge": 99999999999999999999})");
  ASSERT_TRUE(doc.ok());
  int64_t i = -1;
  double d = -1;
  std::string s = "keep";
  EXPECT_TRUE(GetInt(*doc, "i", i).ok());
  EXPECT_EQ(i, 3);
  EXPECT_TRUE(GetInt(*doc, "n", i).ok());
  EXPECT_TRUE(GetInt(*doc, "absent", i).ok());
  EXPECT_EQ(i, 3);
  EXPECT_FALSE(GetInt(*doc, "f", i).ok());
  EXPECT_FALSE(GetInt(*doc, "s", i).ok());
  EXPECT_FALSE(GetInt(*doc, "huge", i).ok());
  EXPECT_TRUE(GetNumber(*doc, "i", d).ok());
  EXPECT_EQ(d, 3);
  EXPECT_FALSE(GetNumber(*doc, "s", d).ok());
  EXPECT_FALSE(GetNumber(*doc, "big", d).ok());
  EXPECT_EQ(GetString(*doc, "i", s).error().Message(), "json: i: want text, got number");
  EXPECT_EQ(s, "keep");
}

}  // namespace
}  // namespace pm7::json
