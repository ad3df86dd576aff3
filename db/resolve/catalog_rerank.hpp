// db/resolve/catalog_rerank.hpp
//
// Cross-field reranking: the last step of a catalog-wide resolve, which turns the candidates of
// every eligible field into one answer.
//
// rerank_catalog_candidates(candidates, top_n, rerank):
//   1. when `rerank` is set, lowers the ranking score of candidates whose match another
//      candidate of the list explains better (flags from the list as handed in; penalties
//      accumulate):
//        A  -2.5   an alias hit of a non-Code field beside an exact code hit of the same table
//                  for the same text;
//        B  -14    a short Location alias beside a longer partial name match;
//        C  -14    a short full-value hit of a field that is not a name field beside a partial
//                  name match;
//        D  -0.45 or -14  an alias the field has no record of and whose kind it does not fit,
//                  beside a partial name match (-0.45 when the value shares a token with the
//                  text);
//        E  -0.75  a value that a name field of the list also holds, hit through another text,
//                  or an alias hit whose matched text is a name field's value in the list (a
//                  value's own name beats another field's alias of it; docs/design.md, item 19);
//                  the latter also in a name field, when its alias is a part of its own value
//                  ('Japan' of 'Ainu (Japan)') and the value is another field's. After the
//                  penalties, such an alias hit goes kNameFieldTwinGap below the lowest of
//                  those values if it is not already, whatever its evidence added;
//        F  a partial hit (is_partial_hit) beside a whole hit (is_whole_hit) of the same
//                  normalised text is lowered to kPartialHitGap below the lowest whole hit of
//                  that text, whatever its field's evidence added (docs/design.md, item 22).
//        G  in a span search, a value kept only through a number read without the word after
//                  it, which may be its letters (LettersRead::kWithoutLetters: 'Unit 4' for
//                  'where is unit 4 abc'), is lowered to kPartialHitGap below the lowest value
//                  that writes such a word as letters (kWritesLetters: 'Unit 4ABC').
//        H  in a span search, a value of one numbered part that is a part of a value the
//                  sentence writes whole (CatalogCandidate::written_whole: 'Block 6' and 'Flat
//                  12A' beside 'Block 6 Flat 12A' for 'flat 12a in block 6'), its word and
//                  number as written_parts reads them with the same letters, or any where that
//                  value's part has none, is lowered to kPartialHitGap below the lowest value
//                  written whole of more parts than its own; a value not written whole yields so
//                  for a part it shares under any word.
//        K  in a whole text that writes a designator or a number with letters, a value with a
//                  part whose word no word of the text names (leaves_a_part: 'Row C Seat 21I' and
//                  'Suite 21I' for 'where is seat 21i') is lowered to kPartialHitGap below the
//                  lowest value that has no such part ('Seat 21I').
//        J  in a whole text whose every word the values it writes word for word write
//                  (CatalogCandidate::written_in: 'yabti dgonamum' and 'IT' of 'yabti dgonamum,
//                  IT'), a value found by its spelling alone ('Yabai Dgonamum', 'Rome 9A' for
//                  'rome, IT') is lowered to kPartialHitGap below the lowest value written so.
//        I  in a span search, a value found only through an ordinary word of the sentence
//                  (CatalogCandidate::through_ordinary_word: 'FLY' through 'fly' of 'we fly from
//                  Boston or Chicago') is lowered to kPartialHitGap below the lowest other
//                  value, and its confidence to kOrdinaryWordConfidence at most.
//                  E's placement, F, H, G, K, J and then I come last and are the only steps that
//                  read ranking scores: those the steps before them left;
//   2. sorts stably by compare_catalog_candidates: ranking score, raw score, confidence
//      descending (an equal or incomparable pair falls through to the next key, so a NaN
//      score never decides), then table, field, value ascending byte-wise;
//   3. keeps the first candidate of each (table, field, value), compared as bytes, written whole
//      where one of its copies is (rule H), through an ordinary word only where each is (rule I);
//   4. cuts the list to top_n.
//
// Only ranking_score changes, and rule I's confidence. The flags and the "another candidate
// has ..." tests are found through hash maps, so the rerank of k candidates costs O(k) text work
// plus the sort; nothing is sized by top_n. A long value is read from what its field keeps of it
// (CatalogCandidate::long_value: its normal form, token counts, tallied tokens and script), and
// keyed by a sampled hash, so it costs lookups, not passes over it. The sort is the shared NaN-safe
// merge sort (core/base/stable_sort.hpp).
//
// Texts: norm(x) is normalize_text with all four steps, ident(x) normalize_identifier; a token
// count is the number of White_Space-separated pieces of the text as stored unless said
// otherwise.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_candidate.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {

// Penalties, added to ranking_score.
inline constexpr double kCodeCollisionPenalty = -2.5;
inline constexpr double kShortPlaceAliasPenalty = -14.0;
inline constexpr double kShortFullValuePenalty = -14.0;
inline constexpr double kUnsupportedAliasPenalty = -0.45;  // the value shares a token
inline constexpr double kUnsupportedForeignAliasPenalty = -14.0;
inline constexpr double kNameFieldTwinPenalty = -0.75;
// How far below the lowest name field's value of its matched text rule E puts an alias hit at
// the least: half the ambiguity margin, so the hit stays in that value's group by its score.
inline constexpr double kNameFieldTwinGap = 0.25;
// How far below the lowest whole hit of its text rule F puts a partial hit: twice the
// ambiguity margin, so the partial hit is no member of a whole hit's group by its score.
inline constexpr double kPartialHitGap = 1.0;
// The most confidence rule I leaves a value found through an ordinary word of a sentence: below
// one half, so that no such reading looks more likely than not.
inline constexpr double kOrdinaryWordConfidence = 0.49;

// A whitespace token of ident(text) is a context role word ("home", "city", "type", ...).
bool has_context_role_word(std::string_view text);

// The field is the name-bearing field of its table: EntityName, no context role word in the
// field's name, and a word of ident(field) that is a kind word ("name", "company", ...) or a
// content token of ident(table) (collect_content_tokens).
bool names_related(SemanticType type, std::string_view table, std::string_view field);

// The text fits the kind of thing the field holds: norm(text) contains ident(field) as a phrase
// (contains_phrase), or a kind group named in ident(field) ("venue", "fund", "team", "player",
// the offerings) has one of its words among the tokens of norm(text).
bool value_matches_kind(std::string_view text, std::string_view field);

// The same with the table's name tried as well (phrase first on the table, then the field).
bool values_match_kind(std::string_view text, std::string_view table, std::string_view field);

// The tokens of split_tokens(norm(b)), repeats counted, for which some token of
// split_tokens(norm(a)) is equal, or (both at least 4 bytes) a byte prefix of it or has it as a
// prefix. 0 when a has no such token.
std::size_t shared_token_count(std::string_view a, std::string_view b);

// The same with b's normal form tallied (a long value's tokens).
std::size_t shared_token_count(std::string_view a, const TokenTally& b);

// Rule E through the matched text, for one pair: `c` is an alias hit reached through a text
// that is not its own value, and `named` is a name field's candidate whose value is that text
// (normalised-equal); when c is itself a name field's hit, its alias is a run of whole words of
// its value, shorter than it, and `named` is of another field. The rerank lowers such a c by
// kNameFieldTwinPenalty, and to kNameFieldTwinGap below `named` at the least.
bool is_alias_of_named_value(const CatalogCandidate& c, const CatalogCandidate& named);

// The value or the matched alias is the matched text itself (normal forms compared; an empty
// text is no whole hit).
bool is_whole_hit(const CatalogCandidate& c);

// A hit on part of an alias: the field's resolver read the matched text as the initials of the
// matched alias (reads_as_initials) and scored it as that reading does, the text against itself
// (exact and initialism 1.0), and neither the alias nor the value is the text itself. 'SD' read
// as the initials of 'special drawing right' is one; 'SD' hitting an alias 'sd', or 'acme fund
// ii' an alias 'acme fund 2' through its qualifier-number key, is not.
bool is_partial_hit(const CatalogCandidate& c);

// a goes before b.
bool compare_catalog_candidates(const CatalogCandidate& a, const CatalogCandidate& b);

void rerank_catalog_candidates(std::vector<CatalogCandidate>& candidates, std::uint64_t top_n,
                               bool rerank);

}  // namespace vk::db
