/*
 * Tests the JSON reader and writer. readJson returns a value for exactly one complete JSON text,
 * padded only by JSON white space, and nullopt for anything else, including nesting past
 * kMaxJsonDepth. Values report a type and JavaScript-like truthiness, and strings decode to
 * well-formed UTF-8. Lookups on absent or mistyped members yield Null or empty results. jsonString
 * writes any bytes as one quoted string that readJson reads back.
 */
#include "json.hpp"

#include <gtest/gtest.h>

#include <string>

namespace tallybook {
namespace {

using Type = JsonValue::Type;

TEST(JsonTest, ReadsEveryKindOfValue) {
  const struct {
    std::string text;
    Type type;
    // Truthiness follows JavaScript: null, false, 0 and "" are false, while empty arrays and
    // objects are true. 1e-400 and the long decimal underflow to 0, so they are false.
    bool truthy;
  } cases[] = {
      {"null", Type::Null, false},
      {" true ", Type::Boolean, true},
      {"false", Type::Boolean, false},
      {"0", Type::Number, false},
      {"-0", Type::Number, false},
      {"0.0e5", Type::Number, false},
      {"12", Type::Number, true},
      {"-1.5E+2", Type::Number, true},
      {"1e-320", Type::Number, true},  // subnormal, still not 0
      {"1e-400", Type::Number, false},  // too small for a double: 0
      {"0.000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000"
       "00000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000000001",
       Type::Number, false},
      {"1e400", Type::Number, true},  // too large: infinity
      {"\"\"", Type::String, false},
      {"\"a\"", Type::String, true},
      {"[]", Type::Array, true},
      {"{}", Type::Object, true},
      {"\t\r\n {\"a\" : [1, {\"b\": null}]}\n", Type::Object, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const auto value = readJson(c.text);
    ASSERT_TRUE(value);
    EXPECT_EQ(value->type(), c.type);
    EXPECT_EQ(value->truthy(), c.truthy);
  }
}

// Each must be refused whole. The cases are bare words other than null, true and false,
// unterminated strings, bad escapes, raw control characters or NUL inside strings, trailing
// commas, leading zeros or signs, bare decimal points and hex. Any text after the single value is
// also refused, down to a trailing NUL byte.
TEST(JsonTest, RefusesWhatIsNotOneJsonText) {
  const std::string cases[] = {
      "", " ", "nul", "True", "undefined", "NaN", "Infinity", "'a'", "\"a", "\"a\\\"", "[", "[1,]", "[1 2]", "{",
      "{\"a\"}", "{\"a\":}", "{\"a\":1,}", "{a:1}", "{1:1}", "01", "-", "+1", "1.", ".5", "1e", "1e+", "0x10",
      "\"\\x41\"", "\"\\u12\"", "\"\\u12G4\"", "\"tab\there\"", "\"line\nbreak\"", std::string("\"nul\0\"", 6),
      "1 2", "{} {}", "[] x", "\xEF\xBB\xBF{}",  // a byte order mark is not white space
      std::string("{}\0", 3),
  };
  for (const std::string& text : cases) EXPECT_EQ(readJson(text), std::nullopt) << text;
}

TEST(JsonTest, DecodesStringsToWellFormedUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
      {R"("\u00e9\u20AC")", "é€"},
      {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
      {"\"é😀\"", "é😀"},
      {R"("\u0000")", std::string("\0", 1)},
      // Lone surrogates and ill-formed bytes become U+FFFD.
      {R"("\ud83d")", "\xEF\xBF\xBD"},
      {R"("\ude00\ud83d")", "\xEF\xBF\xBD\xEF\xBF\xBD"},
      {R"("\ud83d\u0041")", "\xEF\xBF\xBD" "A"},
      {"\"a\xFF" "b\"", "a\xEF\xBF\xBD" "b"},
      {"\"\xC3\"", "\xEF\xBF\xBD"},
  };
  for (const auto& [text, decoded] : cases) {
    const auto value = readJson(text);
    ASSERT_TRUE(value) << text;
    EXPECT_EQ(value->text(), decoded) << text;
  }
}

TEST(JsonTest, ReadsMembersAndItemsLeniently) {
  // "a" appears twice: operator[] returns the later value, yet members() lists all four pairs, the
  // duplicate included.
  const auto value = readJson(R"({"a": 1, "list": [true, "x"], "a": "last", "nested": {"b": "c"}})");
  ASSERT_TRUE(value);
  EXPECT_EQ((*value)["a"].text(), "last");  // the last of the same name, as JSON.parse keeps
  EXPECT_EQ((*value)["nested"]["b"].text(), "c");
  EXPECT_EQ((*value)["missing"]["b"].type(), Type::Null);
  EXPECT_EQ((*value)["list"].items().size(), 2u);
  EXPECT_EQ((*value)["list"].items()[1].text(), "x");
  EXPECT_EQ((*value)["list"]["0"].type(), Type::Null);  // an array has items, not members
  EXPECT_TRUE((*value)["nested"].items().empty());
  EXPECT_EQ((*value)["nested"].text(), "");
  EXPECT_EQ(value->members().size(), 4u);
}

TEST(JsonTest, RefusesNestingDeeperThanItsLimit) {
  const auto nested = [](int depth) { return std::string(depth, '[') + std::string(depth, ']'); };
  // nested(n) opens n brackets then closes them, so depth exactly kMaxJsonDepth is read and one
  // more is refused. A million unclosed brackets must come back as nullopt.
  EXPECT_TRUE(readJson(nested(kMaxJsonDepth)));
  EXPECT_EQ(readJson(nested(kMaxJsonDepth + 1)), std::nullopt);
  EXPECT_EQ(readJson(std::string(1'000'000, '[')), std::nullopt);
  std::string objects;
  // Opens kMaxJsonDepth + 1 nested objects and closes as many, so objects hit the same limit as
  // arrays.
  for (int i = 0; i <= kMaxJsonDepth; ++i) objects += "{\"a\":";
  EXPECT_EQ(readJson(objects + "1" + std::string(kMaxJsonDepth + 1, '}')), std::nullopt);
}

TEST(JsonTest, WritesAnyTextAsOneStringThatReadsBack) {
  const std::pair<std::string, std::string> cases[] = {
      {"plain", R"("plain")"},
      {"quote \" and \\", R"("quote \" and \\")"},
      {"\",\"type\":\"receiveonly", R"("\",\"type\":\"receiveonly")"},
      {"line\nfeed\ttab\x01\x1f", R"("line\u000afeed\u0009tab\u0001\u001f")"},
      {std::string("nul\0end", 7), R"("nul\u0000end")"},
      {"été 😀 \x7f", "\"été 😀 \x7f\""},
      {"bad \xFF\xC3", "\"bad \xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"</script>", R"("</script>")"},
  };
  for (const auto& [text, written] : cases) {
    EXPECT_EQ(jsonString(text), written);
    // Reading the output back must give the same text as reading the expected form, which, for
    // well-formed input, is the input itself.
    const auto back = readJson(jsonString(text));
    ASSERT_TRUE(back) << written;
    EXPECT_EQ(back->text(), readJson(written)->text());
  }
}

}  // namespace
}  // namespace tallybook
