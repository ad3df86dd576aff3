#include "core/base/decimal.hpp"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <system_error>

#include "core/base/ascii.hpp"

namespace vk {
namespace {

std::string_view without_sign(std::string_view text) noexcept {
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) text.remove_prefix(1);
  return text;
}

// The decimal order of magnitude of an unsigned number that passed the grammar: positive for a
// value of 1 or more, zero or negative below. Only its sign is used, to tell an overflow from an
// underflow when the conversion reports the value out of range, so the exponent saturates.
std::int64_t decimal_order(std::string_view number) noexcept {
  const std::size_t e = number.find_first_of("eE");
  const std::string_view mantissa = number.substr(0, e);
  std::int64_t exponent = 0;
  if (e != std::string_view::npos) {
    std::size_t i = e + 1;
    bool negative = false;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) negative = number[i++] == '-';
    for (; i < number.size(); ++i)
      if (exponent < 1'000'000'000) exponent = exponent * 10 + (number[i] - '0');
    if (negative) exponent = -exponent;
  }
  // Digits before the point, leading zeros aside; else minus the zeros after the point that
  // come before the first significant digit.
  std::int64_t order = 0;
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

bool is_decimal_number(std::string_view text) noexcept {
  const std::string_view s = without_sign(text);
  std::size_t i = 0;
  std::size_t mantissa_digits = 0;
  while (i < s.size() && is_ascii_digit(s[i])) ++i, ++mantissa_digits;
  if (i < s.size() && s[i] == '.') {
    ++i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i, ++mantissa_digits;
  }
  if (mantissa_digits == 0) return false;
  if (i < s.size() && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    const std::size_t exponent_start = i;
    while (i < s.size() && is_ascii_digit(s[i])) ++i;
    if (i == exponent_start) return false;
  }
  return i == s.size();
}

bool is_finite_decimal(std::string_view text) noexcept {
  if (!is_decimal_number(text)) return false;
  const std::string_view s = without_sign(text);
  double value = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value);
  if (ec == std::errc::result_out_of_range) return decimal_order(s) <= 0;  // underflow is 0
  return ec == std::errc() && end == s.data() + s.size() && std::isfinite(value);
}

}  // namespace vk
