// core/base/decimal.hpp
//
// The decimal number grammar, written once: an optional sign, digits with an optional point (at
// least one digit in all, so "5.", ".5" and "5" are numbers and "." is not), then an optional
// exponent "e" or "E" with an optional sign and at least one digit. No white space, no words
// ("inf", "nan"), no hex, no digit separators.
#pragma once

#include <string_view>

namespace vk {

// Whether the whole of `text` is a decimal number.
bool is_decimal_number(std::string_view text) noexcept;

// Whether the whole of `text` is a decimal number whose value is a finite 64-bit float. A value
// too small for a float rounds to zero and counts as finite; one too large does not.
bool is_finite_decimal(std::string_view text) noexcept;

}  // namespace vk
