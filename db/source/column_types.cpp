#include "db/source/column_types.hpp"

#include <array>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "core/normalize/trim.hpp"

namespace vk::db {
namespace {

bool is_digit(char c) noexcept {
  return c >= '0' && c <= '9';
}

bool all_digits(std::string_view s) noexcept {
  for (char c : s)
    if (!is_digit(c)) return false;
  return true;
}

bool digits_of_length(std::string_view s, std::size_t lo, std::size_t hi) noexcept {
  return s.size() >= lo && s.size() <= hi && all_digits(s);
}

// Splits at every `separator` into exactly three parts; false for any other number.
bool split3(std::string_view text, char separator, std::array<std::string_view, 3>& parts) {
  const std::size_t a = text.find(separator);
  if (a == std::string_view::npos) return false;
  const std::size_t b = text.find(separator, a + 1);
  if (b == std::string_view::npos) return false;
  if (text.find(separator, b + 1) != std::string_view::npos) return false;
  parts = {text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1)};
  return true;
}

// The decimal order of magnitude of a number that passed the grammar (no sign): positive for
// a value of 1 or more, zero or negative below. Only its sign is used, to tell an overflow from
// an underflow when the conversion reports the value out of range; the exponent saturates.
long long decimal_order(std::string_view s) noexcept {
  const std::size_t e = s.find_first_of("eE");
  const std::string_view mantissa = s.substr(0, e);
  long long exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    for (; i < s.size(); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (s[i] - '0');
    if (negative) exponent = -exponent;
  }
  // Digits before the point, leading zeros aside; else minus the zeros after the point that
  // come before the first significant digit.
  long long order = 0;
  std::size_t i = 0;
  while (i < mantissa.size() && mantissa[i] == '0') ++i;
  while (i < mantissa.size() && mantissa[i] != '.') ++i, ++order;
  if (order == 0 && i < mantissa.size()) {
    ++i;
    while (i < mantissa.size() && mantissa[i] == '0') ++i, --order;
  }
  return order + exponent;
}

}  // namespace

std::string_view trim_cell(std::string_view text) noexcept {
  // Most cells neither start nor end with white space: two byte tests decide.
  if (!text.empty()) {
    const unsigned char first = static_cast<unsigned char>(text.front());
    const unsigned char last = static_cast<unsigned char>(text.back());
    const auto plain = [](unsigned char c) { return c > 0x20 && c < 0x80; };
    if (plain(first) && plain(last)) return text;
  }
  return trim_white_space(text);
}

bool is_date_like(std::string_view text, char separator) noexcept {
  std::array<std::string_view, 3> parts;
  return split3(text, separator, parts) && digits_of_length(parts[0], 4, 4) &&
         digits_of_length(parts[1], 1, 2) && digits_of_length(parts[2], 1, 2);
}

bool is_integer_cell(std::string_view text) noexcept {
  std::string_view digits = text;
  bool negative = false;
  if (!digits.empty() && (digits.front() == '+' || digits.front() == '-')) {
    negative = digits.front() == '-';
    digits.remove_prefix(1);
  }
  if (digits.empty() || !all_digits(digits)) return false;
  // Magnitude up to 2^63 (negative) or 2^63 - 1 (positive), checked without overflow.
  std::uint64_t value = 0;
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  for (char c : digits) {
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

bool is_finite_real_cell(std::string_view text) noexcept {
  std::string_view s = text;
  if (!s.empty() && (s.front() == '+' || s.front() == '-')) s.remove_prefix(1);
  // Grammar: digits [ "." digits ] with at least one digit, then [ e [sign] digits ]. The words
  // inf, infinity and nan are numbers too, but never finite, so they need no branch here.
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_digit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < s.size() && is_digit(s[i])) ++i;
    if (i == exponent_start) return false;
  }
  if (i != s.size()) return false;

  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) return decimal_order(s) <= 0;  // underflow is 0
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

bool is_boolean_cell(std::string_view text) noexcept {
  static constexpr auto kWords =
      std::to_array<std::string_view>({"0", "1", "n", "y", "no", "yes", "true", "false"});
  static_assert(kWords.size() == 8);
  if (text.size() > 5) return false;
  char lower[5];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view folded(lower, text.size());
  for (std::string_view w : kWords)
    if (folded == w) return true;
  return false;
}

bool is_date_cell(std::string_view text) noexcept {
  if (text.size() == 8 && all_digits(text)) return true;
  if (is_date_like(text, '-') || is_date_like(text, '/')) return true;
  std::array<std::string_view, 3> parts;
  return split3(text, '/', parts) && digits_of_length(parts[0], 1, 2) &&
         digits_of_length(parts[1], 1, 2) && digits_of_length(parts[2], 4, 4);
}

void ColumnTypeCounts::add(std::string_view trimmed) {
  if (trimmed.empty()) return;
  ++non_empty;
  if (is_integer_cell(trimmed)) ++integers;
  if (is_finite_real_cell(trimmed)) ++reals;
  if (is_boolean_cell(trimmed)) ++booleans;
  if (is_date_cell(trimmed)) ++dates;
}

std::string_view ColumnTypeCounts::declared_type() const noexcept {
  if (non_empty == 0) return "TEXT";
  if (booleans == non_empty) return "BOOLEAN";
  if (dates == non_empty) return "DATE";
  if (integers == non_empty) return "INTEGER";
  if (reals == non_empty) return "REAL";
  return "TEXT";
}

}  // namespace vk::db
