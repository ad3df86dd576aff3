// db/profile/organization_words.hpp
//
// Words that appear in the names of many unrelated organisations ("first", "national", "bank",
// "group", ...). A name made only of such words says little about which organisation it is:
// alias generation does not cut a name down to them, and profiling's placeholder-word test
// counts them as placeholders. Callers pass single lower-case words of a normal form; a word of
// any other shape is simply not found.
#pragma once

#include <string_view>

namespace vk::db {

// True when `word` equals, byte for byte, one of the 31 generic organisation words.
bool is_generic_organization_word(std::string_view word) noexcept;

}  // namespace vk::db
