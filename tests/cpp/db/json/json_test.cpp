/*
 * Checks the JSON writer's number and string layout and the reader's syntax errors and typed
 * number reads. Writer tests compare exact text, and they also feed the writer's output back
 * through JsonReader, so a change to either side shows up as a failed round trip. Reader errors
 * are compared as whole strings, including line and column, so the position counting is part of
 * what is tested. The last test builds nesting a million levels deep and checks that skip_value
 * gets through it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "db/json/json_reader.hpp"
#include "db/json/json_writer.hpp"

namespace vk::db::json {
namespace {

std::string float_text(double v) {
  std::string out;
  append_float(out, v);
  return out;
}

std::string string_text(std::string_view s) {
  std::string out;
  append_string(out, s);
  return out;
}

// Reads one well-formed value of any shape and the end of the text: "" or the error text.
std::string check_document(std::string_view text) {
  JsonReader in(text);
  // skip_value consumes one value of any shape, and finish then rejects anything other than
  // whitespace after it. That is where the "trailing characters" rows below come from.
  if (!in.skip_value() || !in.finish()) return in.error();
  return "";
}

TEST(JsonWriter, FloatLayout) {
  constexpr double kInf = std::numeric_limits<double>::infinity();
  const struct {
    double value;
    const char* text;
  } rows[] = {
      {0.0, "0.0"},
      {-0.0, "-0.0"},
      {std::nan(""), "null"},
      {kInf, "null"},
      {-kInf, "null"},
      {1e-5, "0.00001"},
      {0.5, "0.5"},
      {-2.5, "-2.5"},
      {123456.789, "123456.789"},
      {1.0, "1.0"},
      {100.0, "100.0"},
      {1e15, "1000000000000000.0"},
      {123e-7, "0.0000123"},
      {0.1 + 0.2, "0.30000000000000004"},
      {1e-6, "1e-6"},
      {-1.5e-7, "-1.5e-7"},
      {1e16, "1e+16"},
      {2.5e20, "2.5e+20"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
      {5e-324, "5e-324"},
  };
  // The rows fix where the layout switches. Magnitudes from 1e-5 to 1e15 print in fixed notation
  // with at least one fractional digit, so 1.0 and 100.0 keep ".0". 1e-6 and smaller, and 1e16 and
  // larger, print in exponent form with a sign on positive exponents. NaN and both infinities
  // become null. 0.1 + 0.2 shows that the shortest digits that still read back are used, seventeen
  // of them here.
  for (const auto& row : rows) EXPECT_EQ(float_text(row.value), row.text) << row.text;
}

TEST(JsonWriter, FloatsReadBackBitForBit) {
  std::mt19937_64 rng(7);
  for (int i = 0; i < 20000; ++i) {
    std::uint64_t bits = rng();
    // Odd iterations keep the sign and mantissa bits but force the biased exponent into
    // 1000..1047. That gives magnitudes from about 1.2e-7 to 3.4e7, including the 1e-6 switch to
    // exponent form, rather than the extremes that a uniform 64-bit draw mostly gives.
    if (i % 2) bits = (bits & 0x800FFFFFFFFFFFFFULL) | (std::uint64_t{1000 + rng() % 48} << 52);
    double v;
    std::memcpy(&v, &bits, sizeof v);
    // An all-ones exponent gives infinity or NaN, which the writer emits as null and which cannot
    // read back as a number.
    if (!std::isfinite(v)) continue;
    const std::string text = float_text(v);
    JsonReader in(text);
    double back = 0;
    ASSERT_TRUE(in.read_f64(back)) << text << ": " << in.error();
    std::uint64_t back_bits;
    std::memcpy(&back_bits, &back, sizeof back);
    // Bits are compared so that -0.0 against 0.0 and a wrong last mantissa bit both fail.
    ASSERT_EQ(back_bits, bits) << text;
  }
}

TEST(JsonWriter, StringEscapes) {
  const struct {
    std::string text;
    const char* json;
  } rows[] = {
      {"", R"("")"},
      {"a\"b\\c", R"("a\"b\\c")"},
      {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
      {std::string("\x00\x01\x1f", 3), R"("\u0000\u0001\u001f")"},
      {"\x7f/\xc3\xa9", "\"\x7f/\xc3\xa9\""},
      // Longer than one eight-byte block, escapes inside and at the ends of blocks.
      {"abcdefgh\"ijklmno\npqrstuvwxyz\\", R"("abcdefgh\"ijklmno\npqrstuvwxyz\\")"},
  };
  for (const auto& row : rows) EXPECT_EQ(string_text(row.text), row.json);
}

TEST(JsonWriter, StringsReadBack) {
  std::mt19937 rng(11);
  // The pieces mix plain ASCII, characters the writer escapes, and two-, three- and four-byte
  // UTF-8 sequences. Joining 0 to 23 of them at random puts escapes at arbitrary offsets,
  // including across the writer's eight-byte blocks.
  const std::string pieces[] = {"a",
                                "Z",
                                " ",
                                "\"",
                                "\\",
                                "/",
                                "\n",
                                "\x01",
                                "\x1f",
                                "\x7f",
                                "\xc3\xa9",
                                "\xe2\x82\xac",
                                "\xf0\x9f\x98\x80",
                                "abcdefghij"};
  for (int i = 0; i < 5000; ++i) {
    std::string s;
    const int n = static_cast<int>(rng() % 24);
    for (int k = 0; k < n; ++k) s += pieces[rng() % std::size(pieces)];
    const std::string json = string_text(s);
    JsonReader in(json);
    std::string back;
    ASSERT_TRUE(in.read_string(back)) << json << ": " << in.error();
    ASSERT_EQ(back, s);
  }
}

TEST(JsonWriter, CommasAndNesting) {
  std::string out;
  JsonWriter w(out);
  w.begin_object();
  w.key("a");
  w.begin_array();
  w.u64(18446744073709551615ULL);
  w.i64(-2147483648LL);
  w.boolean(false);
  w.null();
  w.begin_object();
  w.end_object();
  w.begin_array();
  w.end_array();
  w.end_array();
  w.plain_key("b");
  w.string("x");
  w.end_object();
  // The writer places commas itself: none after an opening bracket, one between siblings, and none
  // inside empty containers, which stay {} and []. The largest u64 and the smallest 32-bit value
  // print in full.
  EXPECT_EQ(out, R"({"a":[18446744073709551615,-2147483648,false,null,{},[]],"b":"x"})");
}

TEST(JsonReader, SyntaxErrors) {
  const struct {
    std::string text;
    const char* error;  // "" when the text is well-formed
  } rows[] = {
      {" [1, {\"a\": [true, false, null]}, \"x\", -0.5e+3] ", ""},
      {"", "EOF while parsing a value at line 1 column 0"},
      {"[1,2", "EOF while parsing a list at line 1 column 4"},
      {"[1,", "EOF while parsing a value at line 1 column 3"},
      {R"({"a":1)", "EOF while parsing an object at line 1 column 6"},
      {R"({"a":)", "EOF while parsing a value at line 1 column 5"},
      {R"("abc)", "EOF while parsing a string at line 1 column 4"},
      {R"({"a" 1})", "expected `:` at line 1 column 6"},
      {"[1 2]", "expected `,` or `]` at line 1 column 4"},
      {R"({"a":1 "b":2})", "expected `,` or `}` at line 1 column 8"},
      {"tru", "EOF while parsing a value at line 1 column 3"},
      {"[trux]", "expected ident at line 1 column 5"},
      {"[?]", "expected value at line 1 column 2"},
      {"{a:1}", "expected `\"` at line 1 column 2"},
      {"{1:2}", "key must be a string at line 1 column 2"},
      {R"("\x")", "invalid escape at line 1 column 3"},
      {R"("\u12G4")", "invalid escape at line 1 column 6"},
      {R"("\u12)", "unexpected end of hex escape at line 1 column 5"},
      {R"("\uD800x")", "lone leading surrogate in hex escape at line 1 column 8"},
      {R"("\uD800\u0041")", "invalid unicode code point at line 1 column 13"},
      {R"("\uDC00")", "invalid unicode code point at line 1 column 7"},
      {"\"a\x01\"",
       "control character (\\u0000-\\u001F) found while parsing a string at line 1 "
       "column 3"},
      {"-", "EOF while parsing a value at line 1 column 1"},
      {"-a", "invalid number at line 1 column 2"},
      {"01", "invalid number at line 1 column 2"},
      {"[1.]", "invalid number at line 1 column 4"},
      {"1e+x", "invalid number at line 1 column 4"},
      {"1e400", "number out of range at line 1 column 5"},
      {"-12.5e308", "number out of range at line 1 column 9"},
      {"[1,]", "trailing comma at line 1 column 4"},
      {R"({"a":1,})", "trailing comma at line 1 column 8"},
      {"1 2", "trailing characters at line 1 column 3"},
      {"\n\n  [1,\n  x]", "expected value at line 4 column 3"},
  };
  for (const auto& row : rows) EXPECT_EQ(check_document(row.text), row.error) << row.text;
}

TEST(JsonReader, EscapesDecode) {
  JsonReader in(R"("\"\\\/\b\f\n\r\t\u0041\u00e9\u20ac\uD83D\uDE00\u0000")");
  std::string s;
  ASSERT_TRUE(in.read_string(s)) << in.error();
  EXPECT_EQ(s, std::string("\"\\/\b\f\n\r\tA\xc3\xa9\xe2\x82\xac\xf0\x9f\x98\x80\0", 19));
}

// The same text is checked against the type the caller asks for. A mismatch reports the kind of
// number found and its value. "-0" is accepted as u64. A literal above the u64 range is reported
// as a float in shortest form, and an exponent makes even 1e2 a float. f64 accepts any integer and
// lets 1e-400 underflow.
TEST(JsonReader, NumbersByExpectedType) {
  enum Kind { kU64, kI32, kF64 };
  const struct {
    const char* text;
    Kind kind;
    const char* error;  // "" when accepted
  } rows[] = {
      {"18446744073709551615", kU64, ""},
      {"-0", kU64, ""},
      {"-1", kU64, "invalid value: integer `-1`, expected u64 at line 1 column 2"},
      {"1.5", kU64, "invalid type: floating point `1.5`, expected u64 at line 1 column 3"},
      {"18446744073709551616", kU64,
       "invalid type: floating point `1.8446744073709552e+19`, expected u64 at line 1 column 20"},
      {"1e2", kU64, "invalid type: floating point `100.0`, expected u64 at line 1 column 3"},
      {"\"7\"", kU64, "invalid type: string \"7\", expected u64 at line 1 column 3"},
      {"true", kU64, "invalid type: boolean `true`, expected u64 at line 1 column 4"},
      {"null", kU64, "invalid type: null, expected u64 at line 1 column 4"},
      {"[1]", kU64, "invalid type: sequence, expected u64 at line 1 column 1"},
      {"{}", kU64, "invalid type: map, expected u64 at line 1 column 1"},
      {"2147483647", kI32, ""},
      {"-2147483648", kI32, ""},
      {"2147483648", kI32, "invalid value: integer `2147483648`, expected i32 at line 1 column 10"},
      {"-2147483649", kI32,
       "invalid value: integer `-2147483649`, expected i32 at line 1 column 11"},
      {"12", kF64, ""},
      {"-9223372036854775809", kF64, ""},
      {"1e-400", kF64, ""},
      {"null", kF64, "invalid type: null, expected f64 at line 1 column 4"},
  };
  for (const auto& row : rows) {
    JsonReader in(row.text);
    std::uint64_t u;
    std::int32_t i;
    double f;
    const bool ok = row.kind == kU64   ? in.read_u64(u)
                    : row.kind == kI32 ? in.read_i32(i)
                                       : in.read_f64(f);
    EXPECT_EQ(ok ? "" : in.error(), row.error) << row.text;
  }
}

// Skipping is checked at a million levels, for both arrays and objects. The unclosed case still
// reports EOF at column 1000000, just after the last bracket.
TEST(JsonReader, DeepNestingIsSkippedWithoutRecursion) {
  constexpr std::size_t kDepth = 1'000'000;
  const std::string arrays = std::string(kDepth, '[') + std::string(kDepth, ']');
  EXPECT_EQ(check_document(arrays), "");
  std::string objects;
  // Each level opens {"a": so the innermost value is the 0, followed by a million closing braces.
  for (std::size_t i = 0; i < kDepth; ++i) objects += R"({"a":)";
  objects += "0" + std::string(kDepth, '}');
  EXPECT_EQ(check_document(objects), "");
  EXPECT_EQ(check_document(std::string(kDepth, '[')),
            "EOF while parsing a list at line 1 column 1000000");
}

}  // namespace
}  // namespace vk::db::json
