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
// A resolve asks both tests for many candidates of many fields, and a span search for many
// matched texts under one context text, so the work is split by what it depends on:
// ConflictContext once per call (the context's normal form, tokens, numbers and pairs),
// ConflictText once per matched text, ConflictField once per field of the call, and the tests
// per candidate over the value's normal form, or over what the field keeps of a long value
// (long_values.hpp), so that neither grows with the length of a long value once it is read. A
// candidate's cost does not grow with the length of the context beyond the tokens it must cover.
// The functions with the plain arguments prepare everything and give the same answers (compared on
// random inputs in tests/cpp/db/resolve).
//
// A span search (TextScope::kSpan) holds a candidate to what the sentence says of it, not to
// everything the sentence says:
//   - has_uncovered_query_token reads the span's words, not the whole sentence's: in 'show
//     orders of customer acme corp in 2019' the span 'acme corp' says nothing of 2019, so 'ACME
//     Corp' must not be dropped for leaving it unexplained, or no value inside a sentence with
//     another significant word could ever be found;
//   - the designator test reads the sentence's designators by the words that lead their numbers
//     and holds the candidate to the groups about it, of each of which it must match one: those
//     whose word its value holds before a number or letters, or, holding none, those whose
//     number it holds under another word or that the span stands on where its words stand in
//     the sentence (span_designator_conflict): 'sold 20 cars' in 'we sold 20 cars in germany'
//     says nothing of 'Germany', while 'where is unit 4 b' keeps 'Unit 4 B' and drops 'Unit B',
//     and 'unit 4 b and unit 7 c' keeps both (docs/design.md, items 24, 27 and 32).
// Everything else still reads the whole sentence.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/scoring/conflicts.hpp"
#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_text.hpp"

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

// A token of fewer than 3 characters is covered only by an equal value token; a longer one by a
// names_similar value token, or else alias token.
bool query_token_covered(std::string_view token, const std::vector<std::string_view>& value_tokens,
                         const std::vector<std::string_view>& alias_tokens);

// A significant token of a text with the numbers that stand right before it. A letter token
// right after a number ('b' of 'unit 4 b', after "4") is also covered by a value that holds the
// designator of that number and letters, joined or split ('Unit 4B', 'Unit 4 B'): the text wrote
// the designator apart. The same letters elsewhere are a word of their own ('c' of 'seat 12c row
// c', which '12C' does not explain; docs/design.md, item 32). Gathered over every place the token
// stands, it is covered so only where each place is.
struct PlacedToken {
  std::string text;
  // The numbers (without leading zeros) of the tokens right before its places where it is ASCII
  // letters and that token ASCII digits, distinct, in order of first appearance.
  std::vector<std::string> numbers_before;
  bool elsewhere = false;  // some place of it has no such number before it
};

// The significant tokens of a normal form (significant_tokens), in text order, repeats kept, each
// with the one place it stands.
std::vector<PlacedToken> placed_significant_tokens(std::string_view normal_form);

// The context text of one call (the whole text the caller passed), prepared once for every
// candidate of every field and, in a span search, of every span: its normal form, the sides of
// the number tests it takes part in, and its significant tokens. The number tests of a candidate
// then look its few numbers and pairs up here instead of walking the context again.
struct ConflictContext {
  explicit ConflictContext(std::string_view context_text);

  std::string text;     // normal form
  ConflictQuery query;  // the designator test's side, each designator once
  // The designators as a span search reads them (sentence_designators), where they stand, and
  // by their numbers and words.
  SentenceParts span_parts;
  // Whether each number test can answer true at all; false proves its answer false.
  bool designator_test_live = false;  // the context has number designators
  bool numeric_test_live = false;     // the context has digits
  bool qualifier_test_live = false;   // the context has qualifier pairs
  // The context's digit runs without leading zeros (numeric_token_conflict).
  HashSet<std::string> numbers;
  // The numbers each qualifier word takes in the context's pairs, distinct
  // (qualifier_number_mismatch and bare_qualifier_conflict).
  HashMap<std::string, std::vector<std::string>> pair_numbers;
  // The context's distinct digit runs of at least 2 digits that begin with "0", by their form
  // without leading zeros.
  HashMap<std::string, std::vector<std::string>> zero_runs;
  // Its significant tokens (placed_significant_tokens), each once in order of first appearance,
  // gathered over all its places, and how many places they have in all.
  std::vector<PlacedToken> significant;
  std::size_t significant_places = 0;
};

// What the matched text is: the whole text of the call, or one span of a span search, whose
// candidates are held to the span's words and to the designators about them (above).
enum class TextScope { kWholeText, kSpan };

// The matched text of one resolve (the query, or one span of a span search) beside its call's
// context. The context must outlive it.
struct ConflictText {
  // The whole text of the call, or another text matched under it.
  ConflictText(std::string_view matched_text, const ConflictContext& context);
  // One span of a span search (TextScope::kSpan), whose words start at the token positions
  // `span_starts` of the context's normal form (every place they stand, ascending).
  ConflictText(std::string_view span, const ConflictContext& context,
               std::span<const std::size_t> span_starts);

  const ConflictContext* context;
  TextScope scope;
  // In a span search, the context's span designators that the span stands on
  // (DesignatorPlaces::under_span: no more than the span covers); empty otherwise.
  std::vector<DesignatorOn> under_span;
  std::string matched;  // normal form of the matched text
  // One or two tokens whose concatenation holds an ASCII digit or has fewer than 6 characters.
  bool matched_short_code_shape = false;
  ConflictQuery matched_query;                   // the qualifier-pair test's side
  bool pair_test_live = false;                   // the matched text has qualifier pairs or digits
  std::vector<PlacedToken> matched_significant;  // placed_significant_tokens
  // The words of ASCII letters that lead a number of the matched text (the next token starts
  // with a digit: 'bldg' and 'apt' of 'bldg 2 apt 7c'), distinct and ascending.
  std::vector<std::string> matched_part_words;
  // In a span search, the words of the span that lead a number in the sentence: those of
  // matched_part_words, and the words of the designators the span stands on that it writes;
  // distinct and ascending. Empty otherwise.
  std::vector<std::string> part_words;
  // In a span search, whether the span's last word is one of part_words: it leads a number of
  // the sentence right after the span (DesignatorReading::kSentenceSpanBeforePart).
  bool ends_before_part = false;
  // In a span search, the numbered parts of a span of a sentence with designators that writes
  // two or more (written_parts, core/scoring/conflicts.hpp); empty otherwise.
  std::vector<WrittenPart> written_parts;
};

// What the tests read of one field under one call's context; the same for every matched text.
// It views the context's tokens, so the context must outlive it.
struct ConflictField {
  ConflictField(const ConflictContext& context, SemanticType type, std::string_view field_name);

  bool code_field = false;
  bool bare_qualifier_test = false;  // a Category field whose name holds a category word
  // The context's distinct significant tokens that are neither words of the field's name nor
  // kind words of its type, in order of first appearance, each gathered over all its places: the
  // ones a candidate must cover (the test's answer does not depend on their order or repeats).
  // Empty when the context has fewer than two significant tokens, since then nothing is held
  // against a candidate.
  std::vector<const PlacedToken*> must_cover;  // in the context's `significant`
  // Whether a significant token is never held against the field's candidates: a word of the
  // field's name or a kind word of its type.
  bool exempt(std::string_view token) const;

 private:
  std::vector<std::string> name_tokens_;
  std::span<const std::string_view> kind_words_;
};

// What the tests read of a long value, kept per field (long_values.hpp).
struct LongValue;

// value_norm and alias_norm are normal forms. `long_value`, when given, holds the facts of the
// value whose normal form is value_norm (its `norm`), which the tests read in place of the text.
bool candidate_conflicts_with_query(const ConflictText& text, const ConflictField& field,
                                    std::string_view value_norm, bool has_matched_alias,
                                    const LongValue* long_value = nullptr);
bool has_uncovered_query_token(const ConflictText& text, const ConflictField& field,
                               std::string_view value_norm,
                               std::optional<std::string_view> alias_norm,
                               const LongValue* long_value = nullptr);

// In a span search, how a candidate that the tests keep reads the sentence's words after numbers
// that may be their letters or none (letters_read, core/scoring/conflicts.hpp); kOther for a
// whole text, and for a short code's alias hit, which the designator test does not read.
LettersRead letters_read(const ConflictText& text, std::string_view value_norm,
                         bool has_matched_alias, const LongValue* long_value = nullptr);

// In a span search, whether the span writes the value whole: every numbered part of a value of
// several, each under its word (writes_whole, core/scoring/conflicts.hpp), which rule H of the
// rerank reads. false for a whole text, and for a long value, which is not read whole again.
bool writes_whole(const ConflictText& text, std::string_view value_norm,
                  const LongValue* long_value = nullptr);

// The same tests over unnormalised texts, preparing everything for one candidate.
bool candidate_conflicts_with_query(std::string_view matched_text, std::string_view context_text,
                                    std::string_view value, bool has_matched_alias,
                                    SemanticType type, std::string_view field_name);
bool has_uncovered_query_token(std::string_view matched_text, std::string_view context_text,
                               std::string_view value, SemanticType type,
                               std::string_view field_name,
                               std::optional<std::string_view> matched_alias);

}  // namespace vk::db
