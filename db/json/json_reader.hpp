// db/json/json_reader.hpp
//
// A strict, single-pass JSON pull reader over a text held in memory. It builds no document: the
// caller asks for the value it expects next (an object's keys, an array's elements, a string,
// a number of a given type) and the reader checks and converts it in place. Unknown values are
// skipped without recursion, so nesting of any depth costs heap, never stack.
//
// Accepted: RFC 8259 JSON with whitespace (space, tab, LF, CR) between tokens. The text is
// taken to be UTF-8 already (callers validate it); string bytes are copied as they stand.
// Numbers: an integer without fraction or exponent that fits a 64-bit integer is kept exact;
// every other number is read as the nearest double (std::from_chars, correctly rounded); a
// value too large for a double is "number out of range", one too small reads as zero.
//
// The first failure stops reading; its text is the failure's own text followed by
// " at line {L} column {C}", where L counts lines from 1 and C is the number of bytes read on
// that line when the failure was found (so the offending byte itself is counted). Texts:
//   syntax     "EOF while parsing a list" / "... an object" / "... a string" / "... a value",
//              "expected `:`", "expected `,` or `]`", "expected `,` or `}`", "expected ident"
//              (a misspelt true, false or null), "expected value", "key must be a string" (a
//              key position holding a number, literal, array or object), "expected `\"`" (a
//              key position holding any other byte), "invalid escape" (also a non-hex digit in
//              \u), "unexpected end of hex escape", "lone leading surrogate in hex escape",
//              "invalid unicode code point" (a trailing surrogate without a leading one, or a
//              leading one followed by something else), "invalid number", "number out of
//              range", "control character (\u0000-\u001F) found while parsing a string",
//              "trailing comma", "trailing characters".
//   types      "invalid type: {what}, expected {expecting}" and
//              "invalid value: {what}, expected {expecting}" (an integer outside the expected
//              range), where {what} is "null", "boolean `true`", "integer `-3`",
//              "floating point `{the writer's float form}`", "string \"{text}\"", "sequence"
//              or "map".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vk::db::json {

// The kind of the next value, judged by its first byte.
enum class Token : std::uint8_t {
  kEnd,  // no more input
  kObject,
  kArray,
  kString,
  kNumber,
  kTrue,
  kFalse,
  kNull,
  kInvalid,  // a byte that starts no value
};

class JsonReader {
 public:
  explicit JsonReader(std::string_view text) noexcept : text_(text) {}

  // Skips whitespace and tells what comes next; consumes nothing else.
  Token peek() noexcept;

  // Objects: after peek() gave kObject, begin_object() consumes the brace. Each key call then
  // either gives the next key (its colon consumed; the view lasts until the next read) or
  // reports, with has_key false, that the closing brace was consumed.
  void begin_object() noexcept { ++pos_; }
  [[nodiscard]] bool first_key(bool& has_key, std::string_view& key);
  [[nodiscard]] bool next_key(bool& has_key, std::string_view& key);

  // Arrays, in the same way: has_element true means a value follows.
  void begin_array() noexcept { ++pos_; }
  [[nodiscard]] bool first_element(bool& has_element);
  [[nodiscard]] bool next_element(bool& has_element);

  // Scalars. Each reads the next value, which must be of its kind; otherwise it fails with the
  // invalid-type (or, for an integer out of range, invalid-value) text naming `expecting`.
  [[nodiscard]] bool read_string(std::string& out, std::string_view expecting = "a string");
  [[nodiscard]] bool read_u64(std::uint64_t& out, std::string_view expecting = "u64");
  [[nodiscard]] bool read_i32(std::int32_t& out, std::string_view expecting = "i32");
  [[nodiscard]] bool read_f64(double& out, std::string_view expecting = "f64");
  [[nodiscard]] bool read_bool(bool& out, std::string_view expecting = "a boolean");
  // Consumes a null when one comes next (is_null true); otherwise consumes nothing.
  [[nodiscard]] bool take_null(bool& is_null);
  // A string given as a view (into the text, or into the reader's scratch until the next read).
  [[nodiscard]] bool read_string_view(std::string_view& out);

  // Skips one well-formed value of any depth.
  [[nodiscard]] bool skip_value();
  // Fails with "invalid type: {the next value}, expected {expecting}".
  [[nodiscard]] bool fail_invalid_type(std::string_view expecting);
  // Fails with `text` at the current position.
  [[nodiscard]] bool fail(std::string_view text);
  // Succeeds when only whitespace is left; otherwise "trailing characters".
  [[nodiscard]] bool finish();

  // The failure's whole text, once a call returned false.
  const std::string& error() const noexcept { return error_; }
  std::size_t position() const noexcept { return pos_; }

 private:
  struct Number {
    enum Kind : std::uint8_t { kUnsigned, kNegative, kFloat } kind = kUnsigned;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0.0;
  };

  bool parse_number(Number& out);
  bool read_string_token(std::string_view& out);
  bool read_escaped_rest(const char* run, std::string_view& out);
  bool read_hex4(std::uint32_t& out);
  bool read_literal(std::string_view word);
  // Consumes the scalar that starts with `t`; when `what` is given, describes it for messages.
  bool read_scalar(Token t, std::string* what);
  bool read_key(std::string_view& key);
  bool fail_key_start();
  bool fail_at_value_start(Token t);
  bool fail_number(const Number& n, bool type_error, std::string_view expecting);
  static std::string describe(const Number& n);

  std::string_view text_;
  std::size_t pos_ = 0;
  std::string scratch_;     // decoded strings that held escapes
  std::string skip_stack_;  // open containers while skipping: '{' or '['
  std::string error_;
};

}  // namespace vk::db::json
