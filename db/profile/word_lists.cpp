/*
 * Fixed lower-case word lists live in constexpr arrays, and each array is wrapped in a
 * compile-time WordSet that one public test queries. The composite tests chain those sets. A
 * placeholder word is a determiner, a category-value word, a generic organisation word or a word
 * from its own list, and the lifecycle test adds one more list on top of that. A word may sit in
 * several lists ("or" is both connective and determiner, "test" is a thing noun, a placeholder and
 * a lifecycle word), and each test answers on its own. All state is compile-time constant, so the
 * tests need no call order.
 */
#include "db/profile/word_lists.hpp"

#include <array>

#include "core/base/ascii.hpp"
#include "db/profile/organization_words.hpp"
#include "db/profile/text_util.hpp"

namespace vk::db {
namespace {

// Each list is in order of word length, as documented; lookups scan it.
// clang-format off
constexpr auto kPersonTitles = std::to_array<std::string_view>({
    "dr", "mr", "ms", "mrs", "miss", "prof", "doctor", "professor",
});
// The build fails when a word is added or removed without updating this count, which keeps each
// list in step with the size the header documents.
static_assert(kPersonTitles.size() == 8);

constexpr auto kPersonNameSuffixes = std::to_array<std::string_view>({
    "ii", "iv", "jr", "md", "sr", "esq", "iii", "phd",
});
static_assert(kPersonNameSuffixes.size() == 8);

// Legal-form abbreviations and whole organisation words share one list, so "co" and "company" each
// match only as the exact token.
constexpr auto kOrganizationWords = std::to_array<std::string_view>({
    "ag", "bv", "co", "kk", "lp", "nv", "sa", "se", "inc", "llc", "llp", "ltd", "plc", "pte",
    "pty", "bank", "corp", "fund", "gmbh", "sarl", "group", "trust", "clinic", "capital",
    "company", "limited", "systems", "traders", "holdings", "hospital", "partners", "institute",
    "logistics", "foundation", "industries", "university", "association", "corporation",
    "incorporated", "technologies",
});
static_assert(kOrganizationWords.size() == 40);

// "sales", "public", "sector", "unknown" and others here are also in kCategoryValueWords, so a
// token can count as both kinds.
constexpr auto kNonPersonWords = std::to_array<std::string_view>({
    "human", "sales", "growth", "market", "public", "sector", "finance", "product", "service",
    "support", "unknown", "platform", "services", "analytics", "marketing", "midmarket",
    "resources", "commercial", "department", "enterprise", "operations", "technology",
    "engineering",
});
static_assert(kNonPersonWords.size() == 23);

constexpr auto kConnectiveWords = std::to_array<std::string_view>({
    "or", "and", "but", "into", "onto", "during", "because", "through",
});
static_assert(kConnectiveWords.size() == 8);

constexpr auto kDeterminerWords = std::to_array<std::string_view>({
    "a", "an", "of", "or", "to", "and", "any", "one", "the", "who", "best", "last", "same",
    "what", "first", "other", "where",
});
static_assert(kDeterminerWords.size() == 17);

constexpr auto kCategoryValueWords = std::to_array<std::string_view>({
    "open", "tier", "type", "class", "sales", "stage", "active", "closed", "public", "sector",
    "status", "segment", "unknown", "category", "inactive", "midmarket", "enterprise",
    "operations",
});
static_assert(kCategoryValueWords.size() == 18);

// "plan" and "test" here also appear among the placeholder words, and "service" and "support"
// among the non-person words.
constexpr auto kThingNouns = std::to_array<std::string_view>({
    "ai", "ct", "add", "app", "crm", "erp", "kit", "mri", "care", "plan", "scan", "test", "xray",
    "addon", "assay", "cloud", "panel", "suite", "backup", "bundle", "course", "device", "module",
    "report", "server", "system", "widget", "charger", "console", "edition", "license", "package",
    "program", "service", "storage", "support", "therapy", "vaccine", "database", "diabetes",
    "melanoma", "platform", "security", "services", "software", "template", "workbook",
    "analytics", "dashboard", "procedure", "screening", "treatment", "warehouse", "compliance",
    "membership", "ultrasound", "application", "subscription",
});
static_assert(kThingNouns.size() == 58);

// Only the words that no other placeholder source already covers go here, because
// is_placeholder_word also consults the determiner, category-value and generic organisation sets.
constexpr auto kPlaceholderWords = std::to_array<std::string_view>({
    "all", "item", "misc", "none", "null", "plan", "test", "class", "module", "default",
    "package", "product", "service", "unknown", "category", "services", "miscellaneous",
});
static_assert(kPlaceholderWords.size() == 17);

constexpr auto kLifecycleWords = std::to_array<std::string_view>({
    "new", "old", "test", "draft", "legacy", "public", "current", "private", "retired",
    "archived", "external", "internal", "deprecated",
});
static_assert(kLifecycleWords.size() == 13);

// This list holds the numerals one to ten only; "xi" and upper-case "IV" are not members.
constexpr auto kRomanNumerals = std::to_array<std::string_view>({
    "i", "v", "x", "ii", "iv", "ix", "vi", "iii", "vii", "viii",
});
static_assert(kRomanNumerals.size() == 10);
// clang-format on

constexpr profile_text::WordSet kCategoryValueWordsSet(kCategoryValueWords);
// Each set is built from its array at compile time, so its array must be defined above it.
constexpr profile_text::WordSet kConnectiveWordsSet(kConnectiveWords);
constexpr profile_text::WordSet kDeterminerWordsSet(kDeterminerWords);
constexpr profile_text::WordSet kLifecycleWordsSet(kLifecycleWords);
constexpr profile_text::WordSet kNonPersonWordsSet(kNonPersonWords);
constexpr profile_text::WordSet kOrganizationWordsSet(kOrganizationWords);
constexpr profile_text::WordSet kPersonNameSuffixesSet(kPersonNameSuffixes);
constexpr profile_text::WordSet kPersonTitlesSet(kPersonTitles);
constexpr profile_text::WordSet kPlaceholderWordsSet(kPlaceholderWords);
constexpr profile_text::WordSet kRomanNumeralsSet(kRomanNumerals);
constexpr profile_text::WordSet kThingNounsSet(kThingNouns);

}  // namespace

bool is_person_title(std::string_view token) noexcept {
  return kPersonTitlesSet.contains(token);
}
bool is_person_name_suffix(std::string_view token) noexcept {
  return kPersonNameSuffixesSet.contains(token);
}
bool is_organization_word(std::string_view token) noexcept {
  return kOrganizationWordsSet.contains(token);
}
bool is_non_person_word(std::string_view token) noexcept {
  return kNonPersonWordsSet.contains(token);
}
bool is_connective_word(std::string_view token) noexcept {
  return kConnectiveWordsSet.contains(token);
}
bool is_determiner_word(std::string_view token) noexcept {
  return kDeterminerWordsSet.contains(token);
}
bool is_category_value_word(std::string_view token) noexcept {
  return kCategoryValueWordsSet.contains(token);
}
bool is_thing_noun(std::string_view token) noexcept {
  return kThingNounsSet.contains(token);
}

// The checks are ORed in order. For example, "the" passes as a determiner, "status" as a
// category-value word and "misc" through the set of this function's own list; the generic
// organisation test comes from organization_words.hpp.
bool is_placeholder_word(std::string_view token) noexcept {
  return is_determiner_word(token) || is_category_value_word(token) ||
         is_generic_organization_word(token) || kPlaceholderWordsSet.contains(token);
}

// Lifecycle words count only here, so "draft" fails is_placeholder_word but passes this test.
bool is_placeholder_or_lifecycle_word(std::string_view token) noexcept {
  return is_placeholder_word(token) || kLifecycleWordsSet.contains(token);
}

// This scans byte by byte and returns at the first digit; empty text yields false.
bool has_ascii_digit(std::string_view text) noexcept {
  for (char c : text) {
    if (is_ascii_digit(c)) return true;
  }
  return false;
}

// "a1" passes through its digit and "iv" through the numeral set. "xi" and "IV" both fail, and
// "ii" and "iv" also pass is_person_name_suffix.
bool has_digit_or_roman_numeral(std::string_view token) noexcept {
  return has_ascii_digit(token) || kRomanNumeralsSet.contains(token);
}

}  // namespace vk::db
