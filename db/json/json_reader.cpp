/*
 * A pull parser over a JSON text held in memory. Callers peek at the next token and call typed
 * readers for strings, numbers, booleans, null, object keys and array elements; each advances pos_
 * and, on failure, records a message with line and column through fail and returns false. A string
 * without escapes comes back as a view into the text itself, while an escaped one is decoded into
 * scratch_ and its view lasts until the next escaped string. skip_value walks nested containers
 * with an explicit stack, calling begin_object or begin_array before first_key or first_element.
 */
#include "db/json/json_reader.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/base/utf8.hpp"
#include "db/json/json_writer.hpp"
#include "db/json/swar.hpp"

namespace vk::db::json {
namespace {

bool is_space(char c) noexcept {
  return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}
bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}
int hex_value(char c) noexcept {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

// Skips whitespace, moving pos_, but consumes no token byte. The kind comes from the first byte
// alone: 't' is kTrue even for "tx", which read_literal later rejects.
Token JsonReader::peek() noexcept {
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  if (pos_ == text_.size()) return Token::kEnd;
  switch (text_[pos_]) {
    case '{':
      return Token::kObject;
    case '[':
      return Token::kArray;
    case '"':
      return Token::kString;
    case 't':
      return Token::kTrue;
    case 'f':
      return Token::kFalse;
    case 'n':
      return Token::kNull;
    case '-':
      return Token::kNumber;
    default:
      return is_digit(text_[pos_]) ? Token::kNumber : Token::kInvalid;
  }
}

bool JsonReader::fail(std::string_view text) {
  const std::string_view read = text_.substr(0, pos_);
  const std::size_t line = 1 + static_cast<std::size_t>(std::count(read.begin(), read.end(), '\n'));
  const std::size_t last_break = read.rfind('\n');
  const std::size_t column = last_break == std::string_view::npos ? pos_ : pos_ - last_break - 1;
  error_.assign(text);
  error_.append(" at line ").append(std::to_string(line));
  error_.append(" column ").append(std::to_string(column));
  return false;
}

bool JsonReader::fail_at_value_start(Token t) {
  if (t == Token::kEnd) return fail("EOF while parsing a value");
  // Moving past the byte makes the column point at it.
  ++pos_;  // count the offending byte
  return fail("expected value");
}

// ----- strings ---------------------------------------------------------------------------------

bool JsonReader::read_string_token(std::string_view& out) {
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  // Callers call this only when peek saw kString, so pos_ is at the opening quote.
  const char* p = begin + pos_ + 1;  // after the opening quote
  const char* const run = p;
  for (;;) {
    while (end - p >= 8 && !detail::block_needs_attention(p)) p += 8;
    while (p != end && !detail::byte_needs_attention(static_cast<unsigned char>(*p))) ++p;
    // The loop body runs once: it either finds the closing quote or hands over at the first
    // escape, control byte or end of text.
    if (p == end || *p != '"') break;
    // No escapes: the view points into text_ itself, with no copy.
    out = std::string_view(run, static_cast<std::size_t>(p - run));
    pos_ = static_cast<std::size_t>(p + 1 - begin);
    return true;
  }
  // pos_ now sits on the byte that needs attention; read_escaped_rest starts there.
  pos_ = static_cast<std::size_t>(p - begin);
  return read_escaped_rest(run, out);
}

// The rest of a string from its first escape, control byte or the end of the text; decoded
// into scratch_.
bool JsonReader::read_escaped_rest(const char* run, std::string_view& out) {
  const char* const begin = text_.data();
  const char* const end = begin + text_.size();
  // scratch_ starts with the plain prefix already scanned.
  scratch_.assign(run, begin + pos_);
  for (;;) {
    const char* p = begin + pos_;
    const char* const plain = p;
    while (end - p >= 8 && !detail::block_needs_attention(p)) p += 8;
    while (p != end && !detail::byte_needs_attention(static_cast<unsigned char>(*p))) ++p;
    scratch_.append(plain, p);
    pos_ = static_cast<std::size_t>(p - begin);
    if (p == end) return fail("EOF while parsing a string");
    const char c = *p;
    // pos_ moves past the flagged byte so a failure column points at it.
    ++pos_;
    if (c == '"') break;
    // Any flagged byte that is neither a quote nor a backslash is reported as a control character.
    if (c != '\\') return fail("control character (\\u0000-\\u001F) found while parsing a string");
    if (pos_ == text_.size()) return fail("EOF while parsing a string");
    const char e = text_[pos_++];
    switch (e) {
      case '"':
        scratch_.push_back('"');
        break;
      case '\\':
        scratch_.push_back('\\');
        break;
      case '/':
        scratch_.push_back('/');
        break;
      case 'b':
        scratch_.push_back('\b');
        break;
      case 'f':
        scratch_.push_back('\f');
        break;
      case 'n':
        scratch_.push_back('\n');
        break;
      case 'r':
        scratch_.push_back('\r');
        break;
      case 't':
        scratch_.push_back('\t');
        break;
      case 'u': {
        std::uint32_t cp;
        if (!read_hex4(cp)) return false;
        // A low surrogate with no high surrogate before it.
        if (cp >= 0xDC00 && cp <= 0xDFFF) return fail("invalid unicode code point");
        if (cp >= 0xD800 && cp <= 0xDBFF) {
          if (pos_ == text_.size()) return fail("EOF while parsing a string");
          if (text_[pos_] != '\\' || pos_ + 1 == text_.size() || text_[pos_ + 1] != 'u') {
            ++pos_;
            return fail("lone leading surrogate in hex escape");
          }
          pos_ += 2;
          std::uint32_t low;
          if (!read_hex4(low)) return false;
          if (low < 0xDC00 || low > 0xDFFF) return fail("invalid unicode code point");
          cp = 0x10000 + ((cp - 0xD800) << 10) + (low - 0xDC00);
        }
        append_utf8(scratch_, static_cast<char32_t>(cp));
        break;
      }
      default:
        return fail("invalid escape");
    }
  }
  // The view points into scratch_, so it is valid only until the next escaped string is decoded.
  out = scratch_;
  return true;
}

// Reads exactly four hex digits of either case, most significant first: "00e9" gives 0xE9.
bool JsonReader::read_hex4(std::uint32_t& out) {
  out = 0;
  for (int i = 0; i < 4; ++i) {
    if (pos_ == text_.size()) return fail("unexpected end of hex escape");
    const int v = hex_value(text_[pos_++]);
    if (v < 0) return fail("invalid escape");
    out = out * 16 + static_cast<std::uint32_t>(v);
  }
  return true;
}

bool JsonReader::read_string_view(std::string_view& out) {
  const Token t = peek();
  if (t != Token::kString) return fail_invalid_type("a string");
  return read_string_token(out);
}

// Unlike read_string_view, copies the text, so the result outlives later reads.
bool JsonReader::read_string(std::string& out, std::string_view expecting) {
  const Token t = peek();
  if (t != Token::kString) return fail_invalid_type(expecting);
  std::string_view view;
  if (!read_string_token(view)) return false;
  out.assign(view);
  return true;
}

// ----- numbers and literals --------------------------------------------------------------------

bool JsonReader::parse_number(Number& out) {
  // `start` marks the whole lexeme, sign included, for from_chars below.
  const std::size_t start = pos_;
  const std::size_t size = text_.size();
  const bool negative = text_[pos_] == '-';
  if (negative) ++pos_;
  if (pos_ == size) return fail("EOF while parsing a value");
  std::uint64_t value = 0;
  bool overflow = false;
  // A leading zero may not be followed by a digit: "01" fails with the column at the '1'.
  if (text_[pos_] == '0') {
    ++pos_;
    if (pos_ < size && is_digit(text_[pos_])) {
      ++pos_;
      return fail("invalid number");
    }
  } else if (is_digit(text_[pos_])) {
    while (pos_ < size && is_digit(text_[pos_])) {
      const auto d = static_cast<std::uint64_t>(text_[pos_] - '0');
      // The flag is only set and the scan goes on, so the lexeme's end is still found; an
      // overflowing integer such as 18446744073709551616 then becomes a double.
      if (value > (std::numeric_limits<std::uint64_t>::max() - d) / 10) overflow = true;
      value = value * 10 + d;
      ++pos_;
    }
  } else {
    ++pos_;
    return fail("invalid number");
  }
  bool integral = true;
  if (pos_ < size && text_[pos_] == '.') {
    integral = false;
    ++pos_;
    if (pos_ == size) return fail("EOF while parsing a value");
    if (!is_digit(text_[pos_])) {
      ++pos_;
      return fail("invalid number");
    }
    while (pos_ < size && is_digit(text_[pos_])) ++pos_;
  }
  if (pos_ < size && (text_[pos_] == 'e' || text_[pos_] == 'E')) {
    integral = false;
    ++pos_;
    if (pos_ < size && (text_[pos_] == '+' || text_[pos_] == '-')) ++pos_;
    if (pos_ == size) return fail("EOF while parsing a value");
    if (!is_digit(text_[pos_])) {
      ++pos_;
      return fail("invalid number");
    }
    while (pos_ < size && is_digit(text_[pos_])) ++pos_;
  }
  // "-0" has value 0 and so comes out as unsigned 0.
  if (integral && !overflow) {
    if (!negative || value == 0) {
      out.kind = Number::kUnsigned;
      out.u = value;
      return true;
    }
    // Magnitudes up to 2^63 fit: the unsigned negation wraps, so "-9223372036854775808" becomes
    // the int64 minimum. Larger negatives fall through to a double.
    if (value <= std::uint64_t{1} << 63) {
      out.kind = Number::kNegative;
      out.i = static_cast<std::int64_t>(0 - value);
      return true;
    }
  }
  out.kind = Number::kFloat;
  const char* const first = text_.data() + start;
  const char* const last = text_.data() + pos_;
  const auto [ptr, ec] = std::from_chars(first, last, out.f);
  // from_chars leaves out.f unset on this error, so the code decides overflow or underflow itself
  // and either fails or stores a signed zero.
  if (ec == std::errc::result_out_of_range) {
    // Too large or too small for a double: the decimal exponent of the first significant
    // digit tells which (far beyond either limit, so no rounding question arises).
    const char* p = first + (negative ? 1 : 0);
    // `index` counts mantissa digits with the point skipped; `first_significant` is the index of
    // the first nonzero digit, or -1 when every digit is zero.
    long long whole_digits = 0, index = 0, first_significant = -1;
    bool after_point = false;
    for (; p != last && *p != 'e' && *p != 'E'; ++p) {
      if (*p == '.') {
        after_point = true;
        continue;
      }
      if (!after_point) ++whole_digits;
      if (*p != '0' && first_significant < 0) first_significant = index;
      ++index;
    }
    long long exponent = 0;
    if (p != last) {
      ++p;
      const bool exponent_negative = *p == '-';
      if (*p == '+' || *p == '-') ++p;
      // The cap keeps a long exponent from overflowing while still far exceeding any double range.
      for (; p != last; ++p) exponent = std::min(exponent * 10 + (*p - '0'), 1LL << 40);
      if (exponent_negative) exponent = -exponent;
    }
    // The decimal exponent of the first significant digit: "123.4" gives 3 - 1 - 0 = 2, and
    // "0.005" gives 1 - 1 - 3 = -3.
    const long long magnitude = whole_digits - 1 - first_significant;
    if (first_significant >= 0 && magnitude + exponent > 0) return fail("number out of range");
    out.f = negative ? -0.0 : 0.0;
    return true;
  }
  return true;
}

// Renders a parsed number for error messages, e.g. "integer `42`".
std::string JsonReader::describe(const Number& n) {
  switch (n.kind) {
    case Number::kUnsigned:
      return "integer `" + std::to_string(n.u) + "`";
    case Number::kNegative:
      return "integer `" + std::to_string(n.i) + "`";
    case Number::kFloat:
      break;
  }
  std::string out = "floating point `";
  append_float(out, n.f);
  out.push_back('`');
  return out;
}

// `type_error` marks a float where an integer was wanted ("invalid type"); an integer that is
// merely out of range or negative gives "invalid value".
bool JsonReader::fail_number(const Number& n, bool type_error, std::string_view expecting) {
  std::string text = type_error ? "invalid type: " : "invalid value: ";
  text.append(describe(n)).append(", expected ").append(expecting);
  return fail(text);
}

bool JsonReader::read_u64(std::uint64_t& out, std::string_view expecting) {
  // A number of any other kind, such as a negative integer, fails through fail_number after being
  // consumed.
  if (peek() != Token::kNumber) return fail_invalid_type(expecting);
  Number n;
  if (!parse_number(n)) return false;
  if (n.kind == Number::kUnsigned) {
    out = n.u;
    return true;
  }
  return fail_number(n, n.kind == Number::kFloat, expecting);
}

bool JsonReader::read_i32(std::int32_t& out, std::string_view expecting) {
  if (peek() != Token::kNumber) return fail_invalid_type(expecting);
  Number n;
  if (!parse_number(n)) return false;
  if (n.kind == Number::kUnsigned && n.u <= std::numeric_limits<std::int32_t>::max()) {
    out = static_cast<std::int32_t>(n.u);
    return true;
  }
  if (n.kind == Number::kNegative && n.i >= std::numeric_limits<std::int32_t>::min()) {
    out = static_cast<std::int32_t>(n.i);
    return true;
  }
  return fail_number(n, n.kind == Number::kFloat, expecting);
}

// Every number kind is accepted; integers above 2^53 may round on conversion.
bool JsonReader::read_f64(double& out, std::string_view expecting) {
  if (peek() != Token::kNumber) return fail_invalid_type(expecting);
  Number n;
  if (!parse_number(n)) return false;
  switch (n.kind) {
    case Number::kUnsigned:
      out = static_cast<double>(n.u);
      break;
    case Number::kNegative:
      out = static_cast<double>(n.i);
      break;
    case Number::kFloat:
      out = n.f;
      break;
  }
  return true;
}

// Compares byte by byte and moves past a mismatch so the column points at it. What follows the
// word is not checked; it is left for the next read.
bool JsonReader::read_literal(std::string_view word) {
  for (const char c : word) {
    if (pos_ == text_.size()) return fail("EOF while parsing a value");
    if (text_[pos_++] != c) return fail("expected ident");
  }
  return true;
}

// `out` is set before the literal is verified, so it may be changed even when false is returned.
bool JsonReader::read_bool(bool& out, std::string_view expecting) {
  switch (peek()) {
    case Token::kTrue:
      out = true;
      return read_literal("true");
    case Token::kFalse:
      out = false;
      return read_literal("false");
    default:
      return fail_invalid_type(expecting);
  }
}

// When the next value is not null, nothing but whitespace is consumed and true is returned.
bool JsonReader::take_null(bool& is_null) {
  is_null = peek() == Token::kNull;
  return !is_null || read_literal("null");
}

// ----- objects and arrays ----------------------------------------------------------------------

bool JsonReader::fail_key_start() {
  // Called only when peek saw neither a string nor the end. Bytes that start some other value get
  // "key must be a string"; anything else gets "expected `\"`".
  const char c = text_[pos_++];
  const bool other_value =
      c == '{' || c == '[' || c == '-' || is_digit(c) || c == 't' || c == 'f' || c == 'n';
  return fail(other_value ? "key must be a string" : "expected `\"`");
}

// The key view may point into scratch_ and then lasts only until the next escaped string.
bool JsonReader::read_key(std::string_view& key) {
  if (!read_string_token(key)) return false;
  while (pos_ < text_.size() && is_space(text_[pos_])) ++pos_;
  if (pos_ == text_.size()) return fail("EOF while parsing an object");
  if (text_[pos_++] != ':') return fail("expected `:`");
  return true;
}

// Runs after the opening brace has been consumed; "{}" yields has_key false with the closing brace
// consumed.
bool JsonReader::first_key(bool& has_key, std::string_view& key) {
  const Token t = peek();
  if (t == Token::kEnd) return fail("EOF while parsing an object");
  // Tested before the kString check because '}' is classified kInvalid.
  if (text_[pos_] == '}') {
    ++pos_;
    has_key = false;
    return true;
  }
  if (t != Token::kString) return fail_key_start();
  has_key = true;
  return read_key(key);
}

// Consumes the ',' or '}' that follows a member value; on ',' it also reads the next key and its
// colon.
bool JsonReader::next_key(bool& has_key, std::string_view& key) {
  if (peek() == Token::kEnd) return fail("EOF while parsing an object");
  const char c = text_[pos_++];
  if (c == '}') {
    has_key = false;
    return true;
  }
  if (c != ',') return fail("expected `,` or `}`");
  const Token t = peek();
  if (t == Token::kEnd) return fail("EOF while parsing an object");
  // Rejects a comma followed by the close, as in {"a":1,}.
  if (text_[pos_] == '}') {
    ++pos_;
    return fail("trailing comma");
  }
  if (t != Token::kString) return fail_key_start();
  has_key = true;
  return read_key(key);
}

// Leaves pos_ at the first element's start; only an empty array's ']' is consumed.
bool JsonReader::first_element(bool& has_element) {
  const Token t = peek();
  if (t == Token::kEnd) return fail("EOF while parsing a list");
  has_element = text_[pos_] != ']';
  if (!has_element) ++pos_;
  return true;
}

// On success with an element, pos_ is at that element's start for the caller's read.
bool JsonReader::next_element(bool& has_element) {
  if (peek() == Token::kEnd) return fail("EOF while parsing a list");
  const char c = text_[pos_++];
  if (c == ']') {
    has_element = false;
    return true;
  }
  if (c != ',') return fail("expected `,` or `]`");
  const Token t = peek();
  // After a comma a value is due, hence the list message names a value.
  if (t == Token::kEnd) return fail("EOF while parsing a value");
  if (text_[pos_] == ']') {
    ++pos_;
    return fail("trailing comma");
  }
  has_element = true;
  return true;
}

// Iterative, so nesting depth is bounded by memory rather than the call stack. skip_stack_ holds
// '{' or '[' for each open container still expecting a member; after first_key the key and colon
// are consumed, so `continue` reads the member's value.
bool JsonReader::skip_value() {
  skip_stack_.clear();
  for (;;) {
    // A value starts here.
    const Token t = peek();
    switch (t) {
      case Token::kObject: {
        begin_object();
        bool has_key;
        std::string_view key;
        if (!first_key(has_key, key)) return false;
        if (has_key) {
          skip_stack_.push_back('{');
          continue;
        }
        break;
      }
      case Token::kArray: {
        begin_array();
        bool has_element;
        if (!first_element(has_element)) return false;
        if (has_element) {
          skip_stack_.push_back('[');
          continue;
        }
        break;
      }
      case Token::kString:
      case Token::kNumber:
      case Token::kTrue:
      case Token::kFalse:
      case Token::kNull:
        if (!read_scalar(t, nullptr)) return false;
        break;
      default:
        return fail_at_value_start(t);
    }
    // A value ended here: close every container that ends with it.
    for (;;) {
      // An empty stack means the outermost skipped value is complete.
      if (skip_stack_.empty()) return true;
      bool more;
      std::string_view key;
      // Reads the separator after a member; `more` means another member follows, so the outer loop
      // reads its value, otherwise this container is closed and the next one out is checked.
      if (!(skip_stack_.back() == '{' ? next_key(more, key) : next_element(more))) return false;
      if (more) break;
      skip_stack_.pop_back();
    }
  }
}

// `what` receives a description for messages; skip_value passes nullptr. The string case appends,
// while the others overwrite.
bool JsonReader::read_scalar(Token t, std::string* what) {
  switch (t) {
    case Token::kString: {
      std::string_view text;
      if (!read_string_token(text)) return false;
      if (what) what->append("string \"").append(text).append("\"");
      return true;
    }
    case Token::kNumber: {
      Number n;
      if (!parse_number(n)) return false;
      if (what) *what = describe(n);
      return true;
    }
    case Token::kTrue:
      if (what) *what = "boolean `true`";
      return read_literal("true");
    case Token::kFalse:
      if (what) *what = "boolean `false`";
      return read_literal("false");
    case Token::kNull:
      if (what) *what = "null";
      return read_literal("null");
    default:
      return fail_at_value_start(t);
  }
}

// Consumes the offending value (a whole scalar, or only a container's opening bracket) so the
// column points past it. If the scalar itself is malformed, that parse error is reported instead.
bool JsonReader::fail_invalid_type(std::string_view expecting) {
  const Token t = peek();
  std::string what;
  if (t == Token::kObject || t == Token::kArray) {
    ++pos_;
    what = t == Token::kObject ? "map" : "sequence";
  } else if (!read_scalar(t, &what)) {
    return false;
  }
  std::string text = "invalid type: ";
  text.append(what).append(", expected ").append(expecting);
  return fail(text);
}

// Only whitespace may follow the top-level value; the column points at the first other byte.
bool JsonReader::finish() {
  if (peek() == Token::kEnd) return true;
  ++pos_;
  return fail("trailing characters");
}

}  // namespace vk::db::json
