// db/resolve/catalog_text.hpp
//
// The small text tests that the conflict tests, the catalog evidence, the ranking score and the
// rerank of a catalog-wide resolve share. All are pure and total: any UTF-8 text (malformed
// bytes read as U+FFFD) gives an answer, and nothing fails.
//
// Conventions:
//   - whitespace tokens: the maximal runs of characters that are not White_Space (Unicode 16.0),
//     in text order, as views into the text;
//   - characters are Unicode scalar values; "chars" counts them;
//   - norm(x) is normalize_text(x) with all four steps; texts compare byte for byte.
// Functions documented as taking a normalised text do not normalise it themselves. The word
// tables below are tested with is_one_of (core/base/word_list.hpp).
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/functional/function_ref.h"
#include "core/base/hash_table.hpp"
#include "core/base/word_list.hpp"

namespace vk::db {

// Field names that mark a field of aliases, compared with the field's identifier form with its
// spaces removed.
inline constexpr auto kAliasFieldWords = std::to_array<std::string_view>(
    {"aka", "fka", "dba", "alias", "aliases", "oldname", "nickname", "tradename", "legalname",
     "shortname", "priorname", "commonname", "formername", "legacyname", "alsoknownas",
     "displayname", "previousname", "preferredname", "doingbusinessas"});
static_assert(kAliasFieldWords.size() == 19);

// Words that mark an alias (whole whitespace tokens).
inline constexpr auto kAliasMarkerWords = std::to_array<std::string_view>(
    {"aka",     "fka",      "dba",      "old",       "alt",       "alias",      "prior",
     "short",   "legal",    "trade",    "former",    "legacy",    "common",     "aliases",
     "display", "previous", "nickname", "alternate", "preferred", "alternative"});
static_assert(kAliasMarkerWords.size() == 20);

// Words of a field name that say the field classifies things.
inline constexpr auto kCategoryClassWords =
    std::to_array<std::string_view>({"type", "tier", "class", "group", "family", "sector",
                                     "segment", "category", "industry", "division"});
static_assert(kCategoryClassWords.size() == 10);

// Tokens that tokenize_small leaves out.
inline constexpr auto kSmallStopTokens =
    std::to_array<std::string_view>({"an", "co", "and", "the", "inc", "ltd", "llc", "corp",
                                     "company", "limited", "corporation", "incorporated"});
static_assert(kSmallStopTokens.size() == 12);

// Tokens that split_tokens leaves out.
inline constexpr auto kArticles = std::to_array<std::string_view>({"a", "an", "the"});
static_assert(kArticles.size() == 3);

// Words of a normalised text that name a code system.
inline constexpr auto kCodeWords =
    std::to_array<std::string_view>({"sku", "iso", "ticker", "symbol", "abbrev", "code", "abbr"});
static_assert(kCodeWords.size() == 7);

// False for an empty phrase. True when the text contains the phrase anywhere (not only at word
// boundaries); otherwise true when the phrase has whitespace tokens of at least 3 characters
// and every one of them occurs in the text.
bool contains_phrase(std::string_view text, std::string_view phrase);

// A short code-like text: 1 or 2 whitespace tokens, and an ASCII digit, one of "#-./_", or
// fewer than 6 characters in its tokens together.
bool is_numeric_like(std::string_view text);

// Whether a word of a text is read by the lone-word rules where the caller wrote it in lower
// case: a word that names nothing alone (names_nothing_alone) or a word of two languages
// (core/normalize/function_words.hpp; docs/design.md, items 17, 29 and 32).
bool is_common_word(std::string_view word);

// Whether a text holds an ASCII capital and no ASCII small letter ('IN', 'US,', 'PM').
bool is_written_in_capitals(std::string_view text);

// Whether the caller wrote a token of a text with small letters in capitals, as a code: it is
// written in capitals ('IN', 'US,', 'PM'), but a capital letter alone ('A', 'I') only where
// `is_value` says a field holds that letter (lower-cased) as a value. Elsewhere it is the capital
// that begins a word, as a text in Title Case gives a word of one letter as any other ('Voy A
// Baiko Hoy', 'I Flew To Rome'); read in lower case, 'a' and 'i' name nothing alone
// (docs/design.md, item 32).
bool written_as_code(std::string_view token, absl::FunctionRef<bool(std::string_view)> is_value);

// For each word of a text's normal form (`words`), whether the caller wrote it in a whitespace
// token of `text` written as a code (written_as_code); empty where none is, where the text is
// written in capitals (such a text says nothing by its case: 'MEET AT GATE 22' reads as 'meet at
// gate 22'), or where its whitespace tokens, each normalised, do not give the normal form's words
// one for one.
std::vector<char> words_as_codes(std::string_view text, const std::vector<std::string_view>& words,
                                 absl::FunctionRef<bool(std::string_view)> is_value);

// For each word of a text's normal form (`words`), whether it is the first word of a whitespace
// token of `text` right after one that ends in a comma or a semicolon ('NO' of 'RIDEQUICA, NO');
// empty where none is, or where the text's whitespace tokens, each normalised, do not give the
// normal form's words one for one.
std::vector<char> words_after_commas(std::string_view text,
                                     const std::vector<std::string_view>& words);

// A token with 2 to 8 ASCII letters, all capitals (other characters are not looked at).
bool is_acronym_token(std::string_view token) noexcept;

// Some whitespace token of the (unnormalised) text is an acronym token whose normal form equals
// `key`.
bool has_acronym_token(std::string_view text, std::string_view key);

// Some whitespace token of the text is an alias marker word.
bool has_alias_marker(std::string_view text);

// The first character of each non-empty token, in order.
std::string token_initialism(const std::vector<std::string_view>& tokens);

// The whitespace tokens without the small stop tokens.
std::vector<std::string_view> tokenize_small(std::string_view text);

// The whitespace tokens without the articles "a", "an" and "the".
std::vector<std::string_view> split_tokens(std::string_view text);

// For each whitespace token, the token without one trailing "s", kept when it still has at
// least 3 characters.
std::vector<std::string_view> collect_content_tokens(std::string_view text);

// Some whitespace token of norm(text) is a code word.
bool has_code_word(std::string_view text);

// Every Alphabetic character of the value is an ASCII letter or lies in U+00C0..U+024F or
// U+1E00..U+1EFF (Unicode 16.0). Non-alphabetic characters are not examined.
bool is_latin_script_value(std::string_view value);

// Token similarity: equal; a byte prefix of the other (no minimum length); at least 70% of the
// longer one's characters as a common prefix (both >= 4 characters); otherwise, for two tokens
// of >= 4 characters that are not all ASCII digits, a similarity of at least 0.8 by the optimal
// string alignment distance (an adjacent swap is one edit: 'hodlings' covers 'holdings').
bool names_similar(std::string_view a, std::string_view b);

// names_similar, but a byte prefix of the other only where it is one character shorter ('man'
// of 'mans', 'vega' of 'vegas'): a word cut shorter ('san' of 'sanve', 'mana' of 'manana') is
// another word, not the same one spelt otherwise.
bool spelt_alike(std::string_view a, std::string_view b);

// The split tokens of a normal form, read once for a text that many questions read (a long
// value): each distinct token once, byte-wise ascending, with how often it occurs. Views point
// into the text, which must outlive the tally.
class TokenTally {
 public:
  explicit TokenTally(std::string_view normal_form);
  TokenTally(const TokenTally&) = delete;
  TokenTally& operator=(const TokenTally&) = delete;

  // The number of split tokens, repeats included, and the first of them in text order ("" when
  // there is none).
  std::size_t size() const noexcept { return size_; }
  std::string_view first() const noexcept { return first_; }
  // The number of whitespace tokens, articles included.
  std::size_t whitespace_token_count() const noexcept { return whitespace_tokens_; }
  // The distinct split tokens, byte-wise ascending, and how often each occurs.
  const std::vector<std::string_view>& distinct() const noexcept { return distinct_; }
  const std::vector<std::size_t>& counts() const noexcept { return counts_; }
  // How many split tokens are `token`.
  std::size_t count(std::string_view token) const;

 private:
  std::vector<std::string_view> distinct_;
  std::vector<std::size_t> counts_;
  std::size_t size_ = 0;
  std::size_t whitespace_tokens_ = 0;
  std::string_view first_;
};

// Rewards multi-word texts that agree on some words exactly and on others nearly, in [0, 0.4].
// A = split_tokens(norm(x)), B = split_tokens(norm(y)); 0 unless both have at least 2 tokens.
// Each token of A takes its best similarity over B (1 for equal tokens, else
// 1 - d / max(chars), d the unrestricted Damerau-Levenshtein distance). With at least one best
// >= 0.999, at least one in [0.78, 0.999) and mean best >= 0.75 the result is 0.4 x sum / |A|;
// otherwise 0. Not symmetric.
double fuzzy_token_similarity(std::string_view x, std::string_view y);

// The A side of fuzzy_token_similarity, prepared once for many B sides: its distinct tokens,
// decoded, with how often each occurs and where, and how many tokens have each length. A token's
// best similarity depends on its text alone, so each distinct token is measured once and counts
// for all its occurrences; the length counts bound the answer before anything is measured.
class FuzzyTokens {
 public:
  // `tokens` are split_tokens of a normal form.
  explicit FuzzyTokens(const std::vector<std::string_view>& tokens);

  // The number of tokens, repeats included.
  std::size_t size() const noexcept { return order_.size(); }
  // How many tokens are `token` (UTF-8).
  std::size_t count(std::string_view token) const;

  friend bool operator==(const FuzzyTokens& a, const FuzzyTokens& b);

 private:
  friend double fuzzy_token_similarity(const FuzzyTokens&, std::span<const std::string_view>,
                                       std::size_t);

  struct Distinct {
    std::u32string chars;
    std::size_t count = 0;
  };
  std::vector<Distinct> distinct_;           // in order of first occurrence
  std::vector<std::size_t> order_;           // per token, its index in distinct_
  std::vector<std::size_t> by_count_;        // indexes of distinct_, most frequent first
  HashMap<std::string, std::size_t> index_;  // UTF-8 text -> distinct_ index
  std::vector<std::pair<std::size_t, std::size_t>> lengths_;  // (characters, tokens), ascending
};

// fuzzy_token_similarity with A prepared and B the split_tokens of norm(y) (UTF-8). Equal to the
// definition to the last bit, at a cost that grows with A's distinct tokens, not its length:
//   1. from token equality and lengths alone (a token unequal to every token of B is at least
//      one edit from each), an upper bound on the sum of the best similarities and on whether a
//      close token can exist; most B sides end here with 0;
//   2. the best of each distinct token of A, the most frequent first, stopping with 0 once the
//      bound on the sum falls below the threshold;
//   3. only when the answer is not 0: the sum of the bests token by token, in A's order, so it
//      rounds as the definition's sum does.
// The bounds keep a margin of 1e-6 of A's size against rounding; within it step 3 decides.
double fuzzy_token_similarity(const FuzzyTokens& a, const std::vector<std::string_view>& b);

// The same with B tallied: its distinct tokens are all each token of A is measured against.
double fuzzy_token_similarity(const FuzzyTokens& a, const TokenTally& b);

// The same over B's tokens with repeats left out or not (`b` holds each token of B at least once)
// and the number of B's tokens.
double fuzzy_token_similarity(const FuzzyTokens& a, std::span<const std::string_view> b,
                              std::size_t b_size);

// What a token written right after a word says of a part: for a token that starts with an ASCII
// digit its leading digits without leading zeros ('4b': "4", '012': "12"), for one of one or two
// ASCII letters the token; nothing for any other. A view into the token.
std::optional<std::string_view> part_follower(std::string_view token) noexcept;

// The parts a value writes: each word of ASCII letters of its normal form that stands right
// before a token with a part_follower, paired with it: ('row', 'a'), ('seat', '4') of 'row a seat
// 4a'. Distinct and ascending; the views point into the normal form.
std::vector<std::pair<std::string_view, std::string_view>> value_parts(
    std::string_view normal_form);

}  // namespace vk::db
