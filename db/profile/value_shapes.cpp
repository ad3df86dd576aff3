#include "db/profile/value_shapes.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "core/base/ascii.hpp"
#include "core/base/decimal.hpp"
#include "core/base/utf8.hpp"
#include "core/base/word_list.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kBooleanWords = std::to_array<std::string_view>({
    "0", "1", "f", "n", "t", "y", "no", "yes", "true", "false",
});
static_assert(kBooleanWords.size() == 10);
// clang-format on

constexpr auto kCurrencySigns =
    std::to_array<std::string_view>({"$", "\u20AC", "\u00A3", "\u00A5"});

// Calls f(part) for every part of `text` split at `separator` (n separators give n + 1 parts,
// empty ones included) and returns the number of parts; stops early once f returns false and
// then returns 0.
template <class F>
std::size_t for_each_part(std::string_view text, char separator, F&& f) {
  std::size_t count = 0;
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find(separator, start);
    const std::string_view part =
        text.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
    ++count;
    if (!f(part)) return 0;
    if (end == std::string_view::npos) return count;
    start = end + 1;
  }
}

// Splits `text` at `separator` into exactly N parts; false for any other number of parts.
template <std::size_t N>
bool split_exactly(std::string_view text, char separator, std::array<std::string_view, N>& parts) {
  std::size_t count = 0;
  for_each_part(text, separator, [&](std::string_view part) {
    if (count < N) parts[count] = part;
    return ++count <= N;
  });
  return count == N;
}

bool all_ascii_digits(std::string_view text) noexcept {
  for (char c : text) {
    if (!is_ascii_digit(c)) return false;
  }
  return true;
}

// The value of a non-empty run of ASCII digits when it is at most `max`.
std::optional<unsigned> digits_at_most(std::string_view digits, unsigned max) noexcept {
  if (digits.empty() || !all_ascii_digits(digits)) return std::nullopt;
  unsigned value = 0;
  for (char c : digits) {
    value = value * 10 + static_cast<unsigned>(c - '0');
    if (value > max) return std::nullopt;  // leading zeros never reach this
  }
  return value;
}

// A small unsigned number (optional "+", digits, at most 255) within [low, high].
bool small_unsigned_in(std::string_view text, unsigned low, unsigned high) noexcept {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  const std::optional<unsigned> value = digits_at_most(text, 255);
  return value && *value >= low && *value <= high;
}

// A year part: exactly four bytes reading as a number from 1800 to 2199. A leading sign would
// leave three digits, which never reach the range, so only four digits qualify.
bool is_year_part(std::string_view text) noexcept {
  if (text.size() != 4) return false;
  const std::optional<unsigned> value = digits_at_most(text, 9999);
  return value && *value >= 1800 && *value <= 2199;
}

bool is_telephone_number(std::string_view t) {
  // A date of digit groups 4-2-2 or 2-2-4 is not a telephone number.
  const char separator = t.find('-') != std::string_view::npos   ? '-'
                         : t.find('/') != std::string_view::npos ? '/'
                                                                 : '\0';
  std::array<std::string_view, 3> g;
  if (separator != '\0' && split_exactly(t, separator, g) && all_ascii_digits(g[0]) &&
      all_ascii_digits(g[1]) && all_ascii_digits(g[2])) {
    const bool year_first = g[0].size() == 4 && g[1].size() <= 2 && g[2].size() <= 2;
    const bool year_last = g[0].size() <= 2 && g[1].size() <= 2 && g[2].size() == 4;
    if (year_first || year_last) return false;
  }
  std::size_t digits = 0;
  for (char c : t) {
    if (is_ascii_digit(c)) {
      ++digits;
    } else if (std::string_view(" ()+-./").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return digits >= 7 && digits <= 16;
}

bool is_email_shape(std::string_view t) noexcept {
  const std::size_t at = t.find('@');
  if (at == std::string_view::npos || at == 0) return false;
  const std::string_view domain = t.substr(at + 1);
  if (domain.find('.') == std::string_view::npos) return false;
  return for_each_part(domain, '.', [](std::string_view label) {
           if (label.empty()) return false;
           for (char c : label) {
             if (!is_ascii_letter(c) && !is_ascii_digit(c) && c != '-') return false;
           }
           return true;
         }) != 0;
}

bool is_ipv4_address(std::string_view t) {
  std::array<std::string_view, 4> parts;
  if (!split_exactly(t, '.', parts)) return false;
  for (std::string_view part : parts) {
    if (!digits_at_most(part, 255)) return false;
  }
  return true;
}

bool is_colon_hex(std::string_view t) {
  if (t.find(':') == std::string_view::npos) return false;
  for (char c : t) {
    if (c != ':' && !is_ascii_hex_digit(c)) return false;
  }
  std::size_t non_empty = 0;
  for_each_part(t, ':', [&](std::string_view part) {
    non_empty += !part.empty();
    return true;
  });
  return non_empty > 2;
}

bool is_uuid(std::string_view t) {
  std::array<std::string_view, 5> groups;
  if (!split_exactly(t, '-', groups)) return false;
  constexpr std::array<std::size_t, 5> kSizes = {8, 4, 4, 4, 12};
  for (std::size_t i = 0; i < groups.size(); ++i) {
    if (groups[i].size() != kSizes[i]) return false;
    for (char c : groups[i]) {
      if (!is_ascii_hex_digit(c)) return false;
    }
  }
  return true;
}

bool is_long_token(std::string_view t) noexcept {
  if (t.size() < 24) return false;  // only ASCII qualifies, so bytes are characters
  bool letter = false;
  bool digit = false;
  for (char c : t) {
    if (is_ascii_letter(c)) {
      letter = true;
    } else if (is_ascii_digit(c)) {
      digit = true;
    } else if (std::string_view("+-./=_").find(c) == std::string_view::npos) {
      return false;
    }
  }
  return letter && digit;
}

// The text up to its first White_Space character; `text` does not begin with one.
std::string_view first_whitespace_token(std::string_view text) noexcept {
  for (std::size_t i = 0; i < text.size();) {
    const std::size_t at = i;
    if (unicode::is_white_space(decode_utf8_at(text, i))) return text.substr(0, at);
  }
  return text;
}

}  // namespace

bool is_boolean_word(std::string_view normal_form) noexcept {
  return is_one_of(normal_form, kBooleanWords);
}

bool is_boolean_like_value(std::string_view text) {
  return is_boolean_word(normalize_text(text));
}

bool is_numeric_like_value(std::string_view text) {
  std::string_view t = profile_text::trim(text);
  if (t.empty()) return false;
  if (t.size() >= 2 && t.front() == '(' && t.back() == ')') t = t.substr(1, t.size() - 2);
  t = profile_text::trim(t);
  if (!t.empty() && t.back() == '%') t = profile_text::trim(t.substr(0, t.size() - 1));
  for (std::string_view sign : kCurrencySigns) {
    if (t.starts_with(sign)) {
      t = profile_text::trim(t.substr(sign.size()));  // the end is trimmed already
      break;
    }
  }
  // A number begins with a sign, a digit or a point once the commas are gone.
  const std::size_t first = t.find_first_not_of(',');
  if (first == std::string_view::npos ||
      std::string_view("+-.0123456789").find(t[first]) == std::string_view::npos) {
    return false;
  }
  std::string number;
  number.reserve(t.size());
  for (char c : t) {
    if (c != ',') number.push_back(c);
  }
  return is_finite_decimal(number);
}

bool is_ymd_date(std::string_view text, char separator) {
  std::array<std::string_view, 3> parts;
  return split_exactly(text, separator, parts) && is_year_part(parts[0]) &&
         small_unsigned_in(parts[1], 1, 12) && small_unsigned_in(parts[2], 1, 31);
}

bool is_temporal_like_value(std::string_view text) {
  const std::string_view t = profile_text::trim(text);
  // Both date forms begin the text with a digit or "+" (a year, or a small unsigned month),
  // so no other text needs splitting.
  if (t.empty() || !(is_ascii_digit(t.front()) || t.front() == '+')) return false;
  std::string_view date = t;
  if (const std::size_t cut = t.find('T'); cut != std::string_view::npos) {
    date = t.substr(0, cut);
  } else {
    date = first_whitespace_token(t);
  }
  if (is_ymd_date(date, '-') || is_ymd_date(date, '/')) return true;
  std::array<std::string_view, 3> parts;
  return split_exactly(date, '/', parts) && parts[2].size() == 4 &&
         small_unsigned_in(parts[0], 1, 12) && small_unsigned_in(parts[1], 1, 31) &&
         is_year_part(parts[2]);
}

bool is_code_like_value(std::string_view text) {
  const std::string_view t = profile_text::trim(text);
  if (t.empty() || utf8_length(t) > 32) return false;
  bool digit = false;
  bool separator = false;
  bool alphabetic = false;
  bool lower_ascii = false;
  for (std::size_t i = 0; i < t.size();) {
    const char32_t c = decode_utf8_at(t, i);
    if (c < 0x80) {
      const char a = static_cast<char>(c);
      digit = digit || is_ascii_digit(a);
      separator = separator || std::string_view("#-./_").find(a) != std::string_view::npos;
      lower_ascii = lower_ascii || is_ascii_lower(a);
    }
    alphabetic = alphabetic || unicode::is_alphabetic(c);
  }
  if (!alphabetic || lower_ascii) return digit && separator;
  return digit || t.size() < 9;
}

bool is_contact_like(std::string_view text) {
  const std::string_view t = profile_text::trim(text);
  if (t.empty()) return false;
  if (is_email_shape(t)) return true;
  if (starts_with_ascii_ci(t, "http://") || starts_with_ascii_ci(t, "https://") ||
      starts_with_ascii_ci(t, "www.") || starts_with_ascii_ci(t, "ftp://")) {
    return true;
  }
  // Telephone numbers only among texts without "@" and without alphabetic characters.
  bool letter_or_at = t.find('@') != std::string_view::npos;
  for (std::size_t i = 0; i < t.size() && !letter_or_at;) {
    letter_or_at = unicode::is_alphabetic(decode_utf8_at(t, i));
  }
  if (!letter_or_at && is_telephone_number(t)) return true;
  return is_ipv4_address(t) || is_colon_hex(t) || is_uuid(t) || is_long_token(t);
}

}  // namespace vk::db
