// db/resolve/candidate_conflicts.hpp
//
// The two tests a catalog-wide resolve runs on every resolver candidate before it scores it;
// true means the candidate contradicts the text and is dropped.
//
//   candidate_conflicts_with_query  the candidate's qualifier numbers, numbers, designators,
//                                   leading zeros or bare qualifier word disagree with the text;
//   has_uncovered_query_token       the candidate explains a word of the matched text but leaves
//                                   another significant word of the context text unexplained.
//
// Inputs: the matched text (the query, or the span of a span search), the context text (the
// whole text of the call), the candidate value, its matched alias, the field's semantic type
// and its name as stored. Every text is normalised (normalize_text, all four steps) before it
// is read; tokens are the whitespace tokens of the normal forms.
//
// A resolve asks both tests for many candidates of many fields with the same two texts, so the
// work is split by what it depends on: ConflictText once per call (normal forms, tokens, and
// which of the number tests can fire at all), ConflictField once per field of that call, and
// the tests per candidate over the value's normal form. The functions with the plain
// arguments prepare both and give the same answers (compared on random inputs in
// tests/cpp/db/resolve).
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/scoring/conflicts.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

// Content tokens that do not count as significant.
inline constexpr auto kConflictStopWords = std::to_array<std::string_view>(
    {"and",          "buy",          "for",          "get",       "mit",       "non",
     "not",          "row",          "find",         "from",      "into",      "list",
     "rows",         "show",         "with",         "order",     "client",    "orders",
     "record",       "search",       "vendor",       "against",   "anonima",   "capital",
     "clients",      "company",      "haftung",      "records",   "vendors",   "bursatil",
     "customer",     "sociedad",     "variable",     "companies", "customers", "technology",
     "gesellschaft", "technologies", "beschraenkter"});
static_assert(kConflictStopWords.size() == 39);

// Tokens of fewer than three characters that still count as significant.
inline constexpr auto kShortSignificantTokens =
    std::to_array<std::string_view>({"b", "c", "fc", "ii", "iv", "ix", "vi"});
static_assert(kShortSignificantTokens.size() == 7);

// Context words that only name the kind of thing a field of the type holds; empty for the
// types without such words.
std::span<const std::string_view> uncovered_kind_words(SemanticType type);

// The whitespace tokens of a normal form without "a", "an" and "the".
std::vector<std::string_view> content_tokens(std::string_view normal_form);

// The content tokens that are at least 3 characters long (or one of kShortSignificantTokens)
// and not stop words, in text order, repeats kept.
std::vector<std::string_view> significant_tokens(std::string_view normal_form);

// Token similarity: equal; a byte prefix of the other (no minimum length); at least 70% of the
// longer one's characters as a common prefix (both >= 4 characters); otherwise, for two tokens
// of >= 4 characters that are not all ASCII digits, a Levenshtein similarity of at least 0.8.
bool names_similar(std::string_view a, std::string_view b);

// A token of fewer than 3 characters is covered only by an equal value token; a longer one by a
// names_similar value token, or else alias token.
bool query_token_covered(std::string_view token, const std::vector<std::string_view>& value_tokens,
                         const std::vector<std::string_view>& alias_tokens);

// The two texts of one call, prepared for the tests. Built once; read by the tests.
struct ConflictText {
  ConflictText(std::string_view matched_text, std::string_view context_text);

  std::string matched;  // normal form of the matched text
  std::string context;  // normal form of the context text
  // One or two tokens whose concatenation holds an ASCII digit or has fewer than 6 characters.
  bool matched_short_code_shape = false;
  // The query sides of the qualifier-pair test (the matched text) and the designator test (the
  // context text).
  ConflictQuery matched_query;
  ConflictQuery context_query;
  // Whether each number test can answer true at all; false proves its answer false.
  bool pair_test_live = false;        // the matched text has qualifier pairs or digits
  bool designator_test_live = false;  // the context text has number designators
  bool numeric_test_live = false;     // the context text has digits
  bool qualifier_test_live = false;   // the context text has qualifier pairs
  // The context's digit runs of at least 2 digits that begin with "0", each with its form
  // without leading zeros.
  std::vector<std::pair<std::string, std::string>> zero_runs;
  std::vector<std::string> matched_significant;
  std::vector<std::string> context_significant;
};

// What the tests read of one field for one call.
struct ConflictField {
  ConflictField(const ConflictText& text, SemanticType type, std::string_view field_name);

  bool code_field = false;
  bool bare_qualifier_test = false;  // a Category field whose name holds a category word
  // The context's significant tokens that are neither words of the field's name nor kind words
  // of its type, in order: the ones a candidate must cover. Empty when the context has fewer
  // than two significant tokens, since then nothing is held against a candidate.
  std::vector<std::string> must_cover;
};

// value_norm and alias_norm are normal forms.
bool candidate_conflicts_with_query(const ConflictText& text, const ConflictField& field,
                                    std::string_view value_norm, bool has_matched_alias);
bool has_uncovered_query_token(const ConflictText& text, const ConflictField& field,
                               std::string_view value_norm,
                               std::optional<std::string_view> alias_norm);

// The same tests over unnormalised texts, preparing everything for one candidate.
bool candidate_conflicts_with_query(std::string_view matched_text, std::string_view context_text,
                                    std::string_view value, bool has_matched_alias,
                                    SemanticType type, std::string_view field_name);
bool has_uncovered_query_token(std::string_view matched_text, std::string_view context_text,
                               std::string_view value, SemanticType type,
                               std::string_view field_name,
                               std::optional<std::string_view> matched_alias);

}  // namespace vk::db
