/*
 * Answers whether one word is among a fixed list of generic organisation words, keeping the list
 * in a WordSet built at compile time so that most lookups end at its length table.
 */
#include "db/profile/organization_words.hpp"

#include <array>

#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// clang-format off
constexpr auto kGenericOrganizationWords = std::to_array<std::string_view>({
    "new", "the", "bank", "east", "fund", "west", "first", "group", "north", "south", "state",
    "trust", "global", "public", "united", "capital", "central", "company", "general", "holding",
    "premium", "systems", "advanced", "american", "holdings", "national", "services", "standard",
    "enterprise", "technologies", "international",
});
// Pins the list at 31 words, the count the header states.
static_assert(kGenericOrganizationWords.size() == 31);
// clang-format on

constexpr profile_text::WordSet kGenericOrganizationWordSet(kGenericOrganizationWords);

}  // namespace

bool is_generic_organization_word(std::string_view word) noexcept {
  return kGenericOrganizationWordSet.contains(word);
}

}  // namespace vk::db
