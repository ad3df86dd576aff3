// db/resolve/candidate_conflicts.hpp
//
// The two tests a catalog-wide resolve runs on every resolver candidate before it scores it;
// true means the candidate contradicts the text and is dropped.
//
//   candidate_conflicts_with_query  the candidate's qualifier numbers, numbers, designators,
//                                   leading zeros or bare qualifier word disagree with the text;
//   has_uncovered_query_token       the candidate explains a word of the matched text but leaves
//                                   another significant word of the context text unexplained;
//                                   for a whole text a resolve decides it over all the candidates
//                                   of its call instead (text_cover, uncovered_drops).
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
//     another significant word could ever be found; and a word of three characters or more is
//     covered by the value's words, not by the letters it writes apart after a number
//     (sentence_word_tokens: 'T' of 'Hall 30 T' covers no 'today'), nor by another word of one or
//     two letters but as that word with one letter more (sentence_word_covered: 'de' covers no
//     'demain', 'fe' covers 'fee'); a word of the field's name or
//     kind that leads a number in the sentence is held like any other ('sector' of 'office 5c
//     sector 7' drops 'Office 5C', as 'sect' does);
//   - the designator test reads the sentence's designators by the words that lead their numbers
//     and holds the candidate to the groups about it, of each of which it must match one: those
//     whose word its value holds before a number or letters, or, holding none, those whose
//     number it holds under another word or that the span stands on where its words stand in
//     the sentence (span_designator_conflict): 'sold 20 cars' in 'we sold 20 cars in germany'
//     says nothing of 'Germany', while 'where is unit 4 b' keeps 'Unit 4 B' and drops 'Unit B',
//     and 'unit 4 b and unit 7 c' keeps both (docs/design.md, items 24, 27 and 32).
// Everything else still reads the whole sentence. In a whole text a code of one or two letters
// (a value or alias of that one token) covers a longer word as sentence_word_covered says: 'NO'
// covers no 'nova' of 'Dedebara Yatusan Nova, NO', so it covers none of the text's words.
#pragma once

#include <array>
#include <cstdint>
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

// The content tokens of a normal form that may cover a word of three characters or more of a
// sentence: all but the letters it writes apart right after a number at every place they stand
// ('t' of 'hall 30 t', 'me' of 'building 10 me', one or two ASCII letters). Those are the
// number's letters, which cover only themselves, never a longer word that they begin ('today',
// 'meet'): the letters a value is judged by are those the sentence writes after the number
// (docs/design.md, item 32).
std::vector<std::string_view> sentence_word_tokens(std::string_view normal_form);

// A token of one or two ASCII letters ('b', 'me', 'de').
bool is_short_letters(std::string_view token) noexcept;

// Whether a word of a sentence is covered by a value's tokens (sentence_word_tokens): a word of
// fewer than 3 characters by an equal token; a longer one by a token as covers_word says, but by a
// token of one or two ASCII letters only where the word is that token with one character more ('fe'
// of 'Santa Fe' covers 'fee'), never a longer word that it begins: 'de' of 'Veganve de Mazhourisa'
// covers no 'demain', 'e' of 'Row E' no 'est' (docs/design.md, item 32).
bool sentence_word_covered(std::string_view word, const std::vector<std::string_view>& tokens);

// A token of fewer than 3 characters is covered only by an equal value token; a longer one by a
// value token, or else alias token, that covers it as a word (covers_word).
bool query_token_covered(std::string_view token, const std::vector<std::string_view>& value_tokens,
                         const std::vector<std::string_view>& alias_tokens);

// Whether a value's (or alias's) token covers a text's word of three characters or more: by
// names_similar, but a token of one character covers only itself, no longer word that it begins:
// 'e' of 'Row E Seat 5D' is no 'est' of 'où est seat 5d', nor 'i' the 'ist' of 'wo ist seat 5d'
// (docs/design.md, item 32).
bool covers_word(std::string_view token, std::string_view value_token);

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

// A letter of a whole text written alone right after a word: 'a' of 'seat 4a row a', 'c' of
// 'seat 12c row c'. Where a value among a call's candidates writes that word before a number or
// one or two letters of its own ('Row B Seat 4A', 'Seat 12C'), the word leads a part and the
// letter is that part's (docs/design.md, item 32): a word of the text, though 'a' and 'i' are
// words too, which a value covers only by writing the word right before it ('Row A Seat 4A'), or
// before another number or letters that the text writes after the word ('Model 3' for 'model 3
// or model s': what a text writes after one part's word are alternatives). Where no value writes
// the word so ('we ate a pie'), the letter is read as before.
struct PartLetter {
  std::string word;    // ASCII letters, two or more, no function word (function_words.hpp)
  std::string letter;  // one ASCII letter
  friend auto operator<=>(const PartLetter&, const PartLetter&) = default;
};

// The part letters of a text as written, each once, in order of first appearance: a whitespace
// token that reads one ASCII letter (normalize_text; 'a', 'B', 'c,'), right after a token of
// ASCII letters alone that reads such a word. A letter cut from its word by an apostrophe or a
// hyphen is none: "unit's 4b", 'row-b'.
std::vector<PartLetter> part_letters(std::string_view text);

// The context text of one call (the whole text the caller passed), prepared once for every
// candidate of every field and, in a span search, of every span: its normal form, the sides of
// the number tests it takes part in, and its significant tokens. The number tests of a candidate
// then look its few numbers and pairs up here instead of walking the context again.
struct ConflictContext {
  // `held` tells which one-letter words after split numbers are their numbers' letters,
  // `value_word` which part's words lead lists, `under_word` which function words lead a number
  // and `written_word` which words the values write themselves (sentence_designators); without
  // them every one is, every one does, none does and none is. `letters` is how its qualifier
  // pairs, and those of the texts matched under it, read a letter written apart after a number
  // (LettersApart): a whole query's letter or a sentence's.
  explicit ConflictContext(std::string_view context_text, const HeldLetter& held = {},
                           const ValueWord& value_word = {}, const HeldLetter& under_word = {},
                           const ValueWord& written_word = {},
                           LettersApart letters = LettersApart::kNumber);

  LettersApart letters;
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
  // The numbers the context writes under each word that leads one, by every word that word names
  // (its span designators with a word, lists under a part's word included), distinct: 'tower' ->
  // 12 of 'flt 7a and tower 12', 'room' -> 101, 102, 103 of 'room 101, 102 or 103'. A whole text
  // holds a value that writes such a word before a number to one of them (part_number_conflict).
  HashMap<std::string, std::vector<std::string>> numbers_under_words;
  // The other way: the words that lead each number in the context's span designators, distinct;
  // empty in a context without qualifier pairs, where nothing asks.
  HashMap<std::string, std::vector<std::string>> words_over_numbers;
  // The numbers each qualifier word takes in the context's pairs, distinct
  // (qualifier_number_mismatch and bare_qualifier_conflict).
  HashMap<std::string, std::vector<std::string>> pair_numbers;
  // The numbers that lead each led pair of the context ("level 2" of 'tower 1 level 2': 1),
  // distinct and ascending, by the pair written "word number" (read_qualifier_numbers).
  HashMap<std::string, std::vector<std::string>> pair_leads;
  // The context's distinct digit runs of at least 2 digits that begin with "0", by their form
  // without leading zeros.
  HashMap<std::string, std::vector<std::string>> zero_runs;
  // Its significant tokens (placed_significant_tokens), each once in order of first appearance,
  // gathered over all its places, and how many places they have in all.
  std::vector<PlacedToken> significant;
  std::size_t significant_places = 0;
  // Its part letters (part_letters of the text as passed), and by the word of each their
  // positions there and the part_follower of every token after that word in the normal form
  // (distinct, ascending).
  struct PartWord {
    std::vector<std::uint32_t> letters;
    std::vector<std::string> followers;
  };
  std::vector<PartLetter> part_letters;
  HashMap<std::string, PartWord> part_words;
  // Whether the text writes a designator or a number with letters (ConflictQuery::lettered); then
  // its words, each with its singular and, in -es, itself less its 's', the words of two letters
  // or more (and their singulars) that stand before a number or one letter, searched for
  // abbreviations, and its numbers with letters as "number letters" (names_word; TextCover::written
  // and leaves_a_part read them).
  bool parts_read = false;
  HashSet<std::string> written_words;
  AbbreviationIndex part_abbreviations;
  HashSet<std::string> written_letters;

  // Whether a word of the text names a value's word as a sentence's word names one
  // (names_part_word): the word itself, its singular, a word in -es less its 's', from four
  // letters on the word with two neighbouring letters swapped, from five on with one letter left
  // out after its first, or, standing before a number or one letter, a shorter word that
  // abbreviates it. Costs a lookup for each variant of the word and a walk of the abbreviations.
  bool names_word(std::string_view word) const;
};

// What the matched text is: the whole text of the call, or one span of a span search, whose
// candidates are held to the span's words and to the designators about them (above).
enum class TextScope { kWholeText, kSpan };

// The matched text of one resolve (the query, or one span of a span search) beside its call's
// context. The context must outlive it.
struct ConflictText {
  // The whole text of the call, or another text matched under it.
  ConflictText(std::string_view matched_text, const ConflictContext& context)
      : ConflictText(matched_text, context, TextScope::kWholeText) {}
  // One span of a span search (TextScope::kSpan), whose words start at the token positions
  // `span_starts` of the context's normal form (every place they stand, ascending).
  ConflictText(std::string_view span, const ConflictContext& context,
               std::span<const std::size_t> span_starts);
  // Parts of a sentence read together as one span (`parts`: their tokens joined, 'unit 30b zone
  // 1' of 'unit 30b, which is in zone 1'), standing on the designators `under`.
  ConflictText(std::string_view parts, const ConflictContext& context,
               std::vector<DesignatorOn> under);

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
  // For a whole text, its numbered parts (written_parts) by their numbers, each distinct part
  // once; empty otherwise.
  HashMap<std::string, std::vector<WrittenPart>> parts_by_number;

 private:
  // What every text reads of itself, and a whole text its parts_by_number.
  ConflictText(std::string_view matched_text, const ConflictContext& context, TextScope scope);
  // In a span search, what the span's words and the designators it stands on say of its parts:
  // part_words, ends_before_part, the significant words of two letters, written_parts.
  void read_parts();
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
  // has_uncovered_query_token holds a candidate to none of them when the context has fewer than
  // two significant tokens.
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

// What a candidate covers of the words of a whole text (TextScope::kWholeText), which the
// uncovered-word test of a whole text reads over all the candidates of its call
// (uncovered_drops): the significant words of has_uncovered_query_token, covered as it covers
// them, and the context's part letters.
// An empty value, or one without content tokens and alias tokens, covers nothing.
struct TextCover {
  bool explains = false;  // it covers a significant word of the matched text
  // It covers some word (explains one or writes a part letter) and leaves one of the field's
  // must_cover uncovered.
  bool leaves = false;
  // The context's part letters (positions in ConflictContext::part_letters) whose word the value
  // writes before a number or letters (value_parts), and of those the ones whose word it writes
  // before the letter or another of the word's followers in the context; ascending.
  std::vector<std::uint32_t> holds;
  std::vector<std::uint32_t> writes;
  // Its value (not a long one's), or else its matched alias, where that is words of the text as
  // they stand ('us' of 'new york us' for 'US'; not 'El Paso' of 'el peso mexicano'); empty
  // otherwise. And the normal form of its value, empty for a long value.
  std::string written_out;
  std::string value;
  // In a text that writes a designator or a number with letters (ConflictContext::parts_read),
  // the must_cover words it leaves (positions in ConflictContext::significant, ascending; all of
  // them where it covers none), and, where it covers some and leaves some, whether the text writes
  // each of the value's words, numbers and letters, in another spelling too ('Block 18 C' for
  // 'blk. 18c', not 'Suite 14A' for 'gate 14a' nor '4th Street' for '4th floor').
  std::vector<std::uint32_t> left;
  bool written = false;
  friend bool operator==(const TextCover&, const TextCover&) = default;
};
TextCover text_cover(const ConflictText& text, const ConflictField& field,
                     std::string_view value_norm, std::optional<std::string_view> alias_norm,
                     const LongValue* long_value = nullptr);

// The uncovered-word test of a whole text over the candidates of one call (each field's that pass
// the other tests; their covers in any order, of texts under `context`), true for each candidate
// it drops. A part letter is read where some candidate holds its word; the words of the text are
// then its significant words and those part letters. A candidate covers none of them (explains no
// significant word and writes no part letter), all it must (leaves none of its field's
// must_cover, writes every part letter whose word it holds, and every part letter some candidate
// writes), or some; a word of its field's name or a kind word of its type counts as covered. So
// a part letter that no candidate writes is covered by not holding its word: 'Seat 12C' covers
// all of 'seat 12c row e', 'Row C Seat 12C' some. Where the text writes a designator or a number
// with letters (ConflictContext::parts_read: 'of 29 c' too), a significant word that no candidate
// covers is held against none of the values that the text writes whole (TextCover::written),
// being the frame around the value the text writes ('where' of 'where is gate 28c', 'ist' of 'wo
// ist seat 5d'): such a candidate that leaves only such words covers all. Held against any value,
// 'gate 14a' named 'Suite 14A', '4th floor' '4th Street' and 'lake 5a' '5 A Day'. There the test
// never drops a value while it keeps one that covers less of the text (a strict part of the words
// the other covers):
//   - none covers some: nothing is dropped;
//   - some cover some, none covers none: those are dropped (a value that explains a word of the
//     text and leaves another unexplained names something else), as per candidate before;
//   - some cover some, some none, some all: only those that cover all are kept;
//   - some cover some, some none, none all: nothing is dropped.
// Held per candidate, a value that covered one word was dropped beside values that the designator
// alone found: 'where is unit 4b' and 'unit 4b blue' gave 'Suite 4B' and never 'Unit 4B'
// (docs/design.md, item 32). In a text without a designator those that cover some are dropped
// and the others kept, whatever else covers what: a value that covers none there is found by its
// spelling ('La Paz' for 'flights to la pas'), and kept beside it, a value of one of the words came
// first ('The Pas'; 'Pasco' for 'je ne sais pas', 'Sainte-Rose' for 'la vie en rose'); and a code
// that covers none, its two letters being no significant word, is named beside the name that
// covers all ('US' beside 'New York' for 'New York, US'). But beside a value that covers all, one
// that covers none stays only where the text writes it out (TextCover::written_out) by words
// that no value that covers all holds: 'El Paso', found by its spelling, goes beside 'Mexican
// Peso' for 'el peso mexicano' (where none covers some, nothing goes: 'rio de janiero' keeps 'DE').
std::vector<bool> uncovered_drops(std::span<const TextCover> covers,
                                  const ConflictContext& context);

// In a span search, how a candidate that the tests keep reads the sentence's words after numbers
// that may be their letters or none (letters_read, core/scoring/conflicts.hpp); kOther for a
// whole text, and for a short code's alias hit, which the designator test does not read.
LettersRead letters_read(const ConflictText& text, std::string_view value_norm,
                         bool has_matched_alias, const LongValue* long_value = nullptr);

// In a whole text that writes a designator or a number with letters ('of 1 d', whose 'of' leads
// no designator), whether the value writes a part (a word before a number or one or two letters
// of its own: value_parts) whose word no word of the text names (ConflictContext::names_word:
// itself, a plural, misspelt or abbreviated): 'Row C' of 'Row C Seat 21I' for 'where is seat 21i',
// 'Suite' of 'Suite 4B' for 'where is unit 4b' (not 'Unit' of 'Unit 4B' for 'units 4b', 'Block'
// of 'Block 1 I' for 'blk 1i', nor 'Gallery' of 'Gallery 4B' for 'art 4b gallery'). Rule K of the
// rerank reads it; false otherwise. Costs the value's parts, names_word each.
bool leaves_a_part(const ConflictText& text, std::string_view value_norm,
                   const LongValue* long_value = nullptr);

// Whether the text writes every numbered part of the value, each under its word, which rule H of
// the rerank reads: a whole text writes each of them (writes_part, core/scoring/conflicts.hpp:
// 'where is unit 4b' writes 'Unit 4B', not 'Building 2 Unit 4B'); in a span search, the span
// writes a value of several parts whole (writes_whole), or the sentence names each of its parts
// (names_every_part: 'apartment 7c, which is in building 2' names 'Building 2 Apartment 7C'). false
// for a value without a numbered part and for a long value, which is not read whole again.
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
