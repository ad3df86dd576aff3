// core/scoring/abstention.hpp
//
// The abstention evidence test and the word-level operations it and the conflict tests share.
//
// Texts handed here are normalised (lower case, single spaces); every comparison is byte-wise.
// Tokens are maximal runs of non-White_Space characters. Byte lengths, not character counts,
// decide the length tests of the rules, except the fuzzy token similarity, which counts
// characters.
//
// has_meaningful_evidence, first rule that decides:
//   1. abstention off: accept;            2. exact metric >= 1: accept;
//   3. query == compared text: accept;    4. matched alias sharing a meaningful token: accept;
//   5. initialism metric >= 1 and the query is one initialism-like content token: accept;
//   6. reject_numeric_mismatch: withhold on a qualifier-pair or designator conflict;
//   7. require_meaningful_token_evidence ? shares_meaningful_token : accept.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/pipeline.hpp"
#include "core/similarity/metrics.hpp"

namespace vk {

// Words that never count as evidence on their own, grouped by length.
inline constexpr std::array<std::string_view, 84> kGenericTokens = {
    "a",          "s",          "ag",          "an",           "as",           "by",
    "co",         "fc",         "in",          "no",           "of",           "on",
    "or",         "to",         "and",         "etf",          "for",          "inc",
    "llc",        "ltd",        "not",         "plc",          "the",          "acct",
    "club",       "corp",       "fake",        "from",         "fund",         "game",
    "gmbh",       "into",       "name",        "real",         "team",         "tech",
    "with",       "arena",      "funds",       "games",        "group",        "index",
    "large",      "teams",      "venue",       "global",       "random",       "system",
    "vendor",     "venues",     "account",     "capital",      "company",      "holding",
    "limited",    "missing",    "partner",     "product",      "service",      "stadium",
    "systems",    "unknown",    "vendors",     "accounts",     "customer",     "facility",
    "holdings",   "industry",   "partners",    "platform",     "products",     "services",
    "solution",   "customers",  "solutions",   "unmatched",    "facilities",   "industrial",
    "industries", "technology", "corporation", "incorporated", "technologies", "international"};
static_assert(kGenericTokens.size() == 84);

// Words that end the backward walk collecting a designator's prefix.
inline constexpr std::array<std::string_view, 9> kDesignatorStopWords = {
    "a", "an", "in", "of", "to", "and", "for", "the", "from"};
static_assert(kDesignatorStopWords.size() == 9);

// Single words that mark a mention of something that does not exist.
inline constexpr std::array<std::string_view, 7> kNonexistenceWords = {
    "fake", "ghost", "bogus", "unknown", "missing", "unmatched", "nonexistent"};
static_assert(kNonexistenceWords.size() == 7);

// A number with the letters around it: "12b" -> ("", "12", "b"); "route 66 a" -> ("route",
// "66", "a"). number has no leading zeros ("0" for all zeros); suffix is never empty.
struct NumberDesignator {
  std::string prefix;
  std::string number;
  std::string suffix;
  friend bool operator==(const NumberDesignator&, const NumberDesignator&) = default;
};

bool has_meaningful_evidence(std::string_view query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config);

bool shares_meaningful_token(std::string_view a, std::string_view b, double threshold);

// Tokens (in order, repeats kept) that hold a character other than an ASCII digit and are
// neither filler nor generic. The views point into text.
std::vector<std::string_view> meaningful_tokens(std::string_view text);

// At least 4 bytes, ASCII letters only, one repeated character ("aaaa", "ZZZZZ").
bool is_filler_token(std::string_view token);
bool is_generic_token(std::string_view token);

// Maximal runs of ASCII digits, in order, repeats kept.
std::vector<std::string> digit_runs(std::string_view text);

// The designator fused into one token (letters* digits+ letters+), if any.
std::optional<NumberDesignator> next_fused_designator(std::string_view token);

// Fused designators in token order, then the split ones ("route 66 a").
std::vector<NumberDesignator> number_designators(std::string_view text);

// Advances pos over tokens and returns the next token made only of ASCII letters, or nothing
// at the end of the sequence.
std::optional<std::string> next_letter_token(const std::vector<std::string_view>& tokens,
                                             std::size_t& pos);

bool mentions_nonexistent(std::string_view text);

}  // namespace vk
