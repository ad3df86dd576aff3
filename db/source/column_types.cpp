/*
 * Infers the type a column declares from the shapes of its trimmed cells. ColumnTypeCounts::add
 * tests each non-empty cell against the integer, real, boolean and date shapes one by one and
 * counts every shape it passes. declared_type then picks the first of BOOLEAN, DATE, INTEGER, REAL
 * that every non-empty cell passed. The shapes overlap: "1" is boolean, integer and real, and
 * "12345678" is date, integer and real. So the order in declared_type decides which type such a
 * column gets.
 */
#include "db/source/column_types.hpp"

#include <array>
#include <limits>

#include "core/base/ascii.hpp"
#include "core/base/decimal.hpp"
#include "core/normalize/trim.hpp"

namespace vk::db {
namespace {

bool all_digits(std::string_view s) noexcept {
  for (char c : s)
    if (!is_ascii_digit(c)) return false;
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
  // A third separator means a fourth part, so "1-2-3-4" is refused rather than split.
  if (text.find(separator, b + 1) != std::string_view::npos) return false;
  parts = {text.substr(0, a), text.substr(a + 1, b - a - 1), text.substr(b + 1)};
  return true;
}

}  // namespace

std::string_view trim_cell(std::string_view text) noexcept {
  // Most cells neither start nor end with white space: two byte tests decide.
  if (!text.empty()) {
    const unsigned char first = static_cast<unsigned char>(text.front());
    const unsigned char last = static_cast<unsigned char>(text.back());
    // Only printable ASCII other than space counts as plain. A byte of 0x80 or more may begin a
    // multi-byte White_Space such as U+00A0, so such a cell takes the full trim.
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
  // For "-9223372036854775808" the limit is 2^63, so it passes, while "+9223372036854775808" fails
  // against 2^63 - 1.
  const std::uint64_t limit =
      static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + (negative ? 1 : 0);
  for (char c : digits) {
    const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
    // This is value * 10 + d > limit, rearranged so that it never computes a product past 64 bits.
    if (value > (limit - d) / 10) return false;
    value = value * 10 + d;
  }
  return true;
}

bool is_finite_real_cell(std::string_view text) noexcept {
  return is_finite_decimal(text);
}

bool is_boolean_cell(std::string_view text) noexcept {
  static constexpr auto kWords =
      std::to_array<std::string_view>({"0", "1", "n", "y", "no", "yes", "true", "false"});
  static_assert(kWords.size() == 8);
  // "false" is the longest word at 5 bytes, so a longer text is refused before it is copied, and
  // the copy stays within `lower`.
  if (text.size() > 5) return false;
  char lower[5];
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Only ASCII letters are folded; any other byte is copied as it is and then matches no word.
    lower[i] = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
  }
  const std::string_view folded(lower, text.size());
  for (std::string_view w : kWords)
    if (folded == w) return true;
  return false;
}

bool is_date_cell(std::string_view text) noexcept {
  // Any 8 digits pass, with no range test. Because DATE is tried before INTEGER, a column of
  // 8-digit numbers is typed DATE.
  if (text.size() == 8 && all_digits(text)) return true;
  if (is_date_like(text, '-') || is_date_like(text, '/')) return true;
  std::array<std::string_view, 3> parts;
  // This is the shape with the 4-digit part last, such as "1/2/1999" or "12/31/1999".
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
