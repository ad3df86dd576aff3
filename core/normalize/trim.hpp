// core/normalize/trim.hpp
//
// Trimming by the Unicode White_Space property (Unicode 16.0): the ASCII white space
// (TAB, LF, VT, FF, CR, SPACE) and the other White_Space characters such as U+00A0, U+2028 and
// U+3000. Both functions return a view into `text`. The input is expected to be valid UTF-8; a
// malformed sequence is never white space.
#pragma once

#include <string_view>

namespace vk {

// The text without leading and trailing White_Space characters.
std::string_view trim_white_space(std::string_view text) noexcept;
// The text without trailing White_Space characters.
std::string_view trim_trailing_white_space(std::string_view text) noexcept;

}  // namespace vk
