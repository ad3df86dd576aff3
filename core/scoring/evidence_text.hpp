// core/scoring/evidence_text.hpp
//
// EvidenceText: the candidate side of the abstention evidence test and of the conflict tests
// (a value's normal form or an alias), read once into the facts those tests ask about:
//
//   tokens     its distinct meaningful tokens, sorted byte-wise for the equality and prefix
//              rules and by character count for the fuzzy rule, each with a set of its
//              characters folded into 64 bits;
//   numbers, qualifier pairs, designators
//              its digit runs (without leading zeros), its qualifier pairs with the numbers
//              no qualifier word takes, its number designators (and those no word leads) with
//              its letter words, the words that lead a number or letters, the word before each
//              number, and both ends of the letter words joined: distinct and sorted, each part
//              read only when a test will ask for it;
//   initials   the head of its initials (initials of initialism_tokens), as far as any query
//              initialism key can reach.
//
// The tests then cost what the query side asks, not a pass over the text: a text of a few
// tokens (kFewTokens or fewer, as most names) is read token by token, with nothing allocated;
// in a larger one a query token finds an equal token or a token it is a prefix of by binary
// search; the fuzzy rule, where the threshold allows one edit, reads only the tokens that start
// with the query token's first half or end with its second (one edit leaves one of them in
// place; a text of many tokens keeps them in suffix order too), and otherwise the tokens whose
// character counts and character sets leave the threshold in reach. A resolver keeps one
// EvidenceText for each long value it has scored (core/scoring/long_texts.hpp), so a long value
// that the test rejects costs a query its vocabulary, not its length.
//
// Each answer equals the plain definition over the text (tests/cpp compares them on many
// inputs). Views point into the text, which must outlive the object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "absl/container/inlined_vector.h"
#include "core/normalize/initialism.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/evidence_words.hpp"

namespace vk {

// The parts of an EvidenceText to read; a caller reads what its query side will ask for.
enum class EvidenceParts : std::uint8_t {
  kNone = 0,
  kTokens = 1,
  kNumbers = 2,
  kQualifierPairs = 4,
  kDesignators = 8,  // with the letter words
  kInitials = 16,
  kAll = 31,
};
constexpr EvidenceParts operator|(EvidenceParts a, EvidenceParts b) noexcept {
  return static_cast<EvidenceParts>(static_cast<std::uint8_t>(a) | static_cast<std::uint8_t>(b));
}
constexpr bool has_part(EvidenceParts parts, EvidenceParts part) noexcept {
  return (static_cast<std::uint8_t>(parts) & static_cast<std::uint8_t>(part)) != 0;
}
constexpr EvidenceParts without(EvidenceParts parts, EvidenceParts part) noexcept {
  return static_cast<EvidenceParts>(static_cast<std::uint8_t>(parts) &
                                    ~static_cast<std::uint8_t>(part));
}

// A token with what the fuzzy rule bounds it by.
struct CountedToken {
  std::string_view text;
  std::size_t chars = 0;       // Unicode scalar values
  std::uint64_t char_set = 0;  // character_set(text)
};

// One bit per character, folded into 64 (several characters may share a bit). An insertion or
// deletion changes at most one bit of a text's set and a substitution at most two, so two
// tokens whose sets differ in b bits are at least ceil(b / 2) edits apart.
std::uint64_t character_set(std::string_view token) noexcept;
CountedToken counted_token(std::string_view token) noexcept;

// Whether two tokens match by the rules of shares_meaningful_token: byte-equal; the shorter at
// least 4 bytes and a prefix of the other; or the longer at least 4 bytes and their
// Damerau-Levenshtein similarity (over characters) at least `threshold`. The distance is
// computed only when the character counts and sets leave the threshold in reach.
bool tokens_match(const CountedToken& x, const CountedToken& y, double threshold);

class EvidenceText {
 public:
  // Distinct meaningful tokens up to which a text is held inline and matched token by token.
  static constexpr std::size_t kFewTokens = 8;

  EvidenceText(std::string_view text, EvidenceParts parts);

  std::string_view text() const noexcept { return text_; }

  // -- tokens
  bool has_meaningful_tokens() const noexcept { return !tokens_.empty(); }
  // Whether some meaningful token of the text matches `x` (tokens_match).
  bool has_token_matching(const CountedToken& x, double threshold) const;

  // -- numbers, qualifier pairs, designators
  // Whether the text has a digit run equal to `number` (canonical), and whether it has any.
  bool has_number(std::string_view number) const;
  bool has_numbers() const noexcept { return !numbers_.empty(); }
  // Its digit runs without leading zeros, distinct and ascending.
  std::span<const std::string> numbers() const noexcept { return numbers_; }
  // Its digit runs counted with repeats ('Terminal 4 Gate 4A' has two).
  std::size_t number_count() const noexcept { return number_count_; }
  const std::vector<QualifierNumber>& qualifier_pairs() const noexcept { return pairs_; }
  bool has_qualifier_pair(const QualifierNumber& pair) const;
  // The numbers that no qualifier word takes (read_qualifier_numbers): none where the text has
  // no qualifier pairs; distinct and ascending.
  std::span<const std::string> unpaired_numbers() const noexcept { return unpaired_; }
  bool has_unpaired_number(std::string_view number) const;
  bool has_designator(const NumberDesignator& designator) const;
  // Whether the text has a designator of `number` (canonical) and `suffix`, whatever leads it:
  // joined ("4b") or split ("unit 4 b").
  bool has_designator_ending(std::string_view number, std::string_view suffix) const;
  // Whether the text has a designator of `number` (canonical) and `suffix` that no word leads
  // (unled_designators): "4b", "3d printer", "4 b", not "suite 4b".
  bool has_unled_designator(std::string_view number, std::string_view suffix) const;
  bool has_letter_word(std::string_view word) const;
  // Whether some letter word of the text is `word` or `word` with two neighbouring letters
  // swapped (one_swap_apart, core/similarity/distances.hpp): a scan of the letter words.
  bool has_letter_word_near(std::string_view word) const;
  // Whether some letter word of the text is `word` with one letter more after its first
  // (one_letter_short, core/similarity/distances.hpp): 'apartment' for 'apartmnt'. A scan too.
  bool has_letter_word_one_longer(std::string_view word) const;
  // Its letter words (tokens of ASCII letters), distinct and ascending.
  std::span<const std::string_view> letter_words() const noexcept { return letter_words_; }
  // Its designators of `number` (canonical) and `suffix`, ascending by prefix.
  std::span<const NumberDesignator> designators_ending(std::string_view number,
                                                       std::string_view suffix) const;
  // Its designators of `number` (canonical), ascending by suffix and then by prefix.
  std::span<const NumberDesignator> designators_of(std::string_view number) const;
  // Its designators of `number` (canonical) that no word leads, ascending by suffix.
  std::span<const NumberDesignator> unled_designators_of(std::string_view number) const;
  // A word of the text that a number or one or two letters of its own follow ('unit' of 'unit
  // 4b', 'unit b' and 'unit4b'; not of 'unit of measure' nor of 'unit'), with its singular
  // ('unit' of 'units 4-7'; empty when english_singular gives none).
  struct LeadWord {
    std::string word;
    std::string singular;
    friend auto operator<=>(const LeadWord&, const LeadWord&) = default;
  };
  // Its lead words, ASCII letters, distinct and ascending by word.
  std::span<const LeadWord> lead_words() const noexcept { return lead_words_; }
  // A number of the text with the letter word right before it: its own letters ('unit' of
  // 'unit4b'), the token before it when that is made of ASCII letters ('unit' of 'unit 4b'),
  // or nothing ('4b', 'no. 4b').
  struct LedNumber {
    std::string_view number;  // canonical
    std::string_view word;
    friend auto operator<=>(const LedNumber&, const LedNumber&) = default;
  };
  // Every reading of `number` (canonical) in the text, each word once.
  std::span<const LedNumber> led_numbers(std::string_view number) const;
  // A place where the text writes a number led by a word, with the letters after it: its
  // number, the word (its own letters, 'unit' of 'unit4b', or the token of ASCII letters before
  // it, 'unit' of 'unit 4b'), the letters joined to the number or the word after it that reads as
  // its letters (read_word_after_number: 'b' of 'unit 4 b', 'abc' of 'unit 4 abc'), empty for
  // none, and the bytes of the text's letter words before the word (the word's place in the
  // letter words joined; kOwnLetters for a word joined to its number, which is no letter word).
  struct LedPart {
    static constexpr std::size_t kOwnLetters = static_cast<std::size_t>(-1);
    std::string_view number;  // canonical
    std::string_view word;
    std::string_view letters;
    std::size_t letters_before = 0;
    friend auto operator<=>(const LedPart&, const LedPart&) = default;
  };
  // Its places of `number` (canonical) led by a word, ascending by word and then letters.
  std::span<const LedPart> led_parts(std::string_view number) const;
  // Those where the text writes the number without letters after it: a token of its digits,
  // alone or after letters ('4', 'unit4'), after which the word, if any, reads as no letters
  // (read_word_after_number: none, or the next part's): 'unit 4', 'unit 4 of 9', 'building 2
  // apt 7c' write 4 and 2 so; 'unit 4b', 'unit 4 b' and 'unit 4 abc' do not.
  std::span<const LedNumber> bare_numbers(std::string_view number) const;
  // Whether the letter words joined with no separator start or end with `part`.
  bool letters_start_with(std::string_view part) const;
  bool letters_end_with(std::string_view part) const;
  // The first or the last `bytes` bytes of the letter words joined (all of them when they are
  // fewer).
  std::string letters_head(std::size_t bytes) const;
  std::string letters_tail(std::size_t bytes) const;

  // -- initials
  // Whether `key` is one of the text's initialism keys (a prefix of its initials of at least
  // two whole characters); `key` has at most 12 bytes, as every query initialism key.
  bool has_initialism_key(std::string_view key) const;

 private:
  void read_tokens();
  void read_numbers();
  void read_qualifier_pairs();
  void read_designators();
  void read_led_numbers(const std::vector<std::string_view>& tokens);
  std::string joined_letters() const;

  // A token's place in tokens_ with what the fuzzy rule's bounds read, so that a scan touches
  // a token itself only when the bounds leave the threshold in reach.
  struct Sized {
    std::size_t chars;
    std::size_t position;
    std::uint64_t char_set;
  };

  // The character counts a token may have to match x by the fuzzy rule.
  struct FuzzyReach {
    std::size_t low = 1;
    std::size_t high = 0;
    bool empty() const noexcept { return high < low; }
  };

  FuzzyReach fuzzy_reach(const CountedToken& x, double threshold) const;
  static std::size_t largest_distance(std::size_t most, double threshold);
  static bool fuzzy_candidate(const CountedToken& x, const CountedToken& y, double threshold,
                              const FuzzyReach& reach);
  bool fuzzy_match_by_counts(const CountedToken& x, double threshold,
                             const FuzzyReach& reach) const;
  std::optional<bool> fuzzy_match_by_halves(const CountedToken& x, double threshold,
                                            const FuzzyReach& reach) const;

  std::string_view text_;
  absl::InlinedVector<CountedToken, kFewTokens> tokens_;  // distinct, byte-wise ascending
  // Every token of tokens_ by character count, kept when there are more than kFewTokens.
  std::vector<Sized> by_chars_;
  // Positions in tokens_ by their texts read backwards, kept for texts of many tokens.
  std::vector<std::size_t> by_suffix_;
  std::vector<std::string> numbers_;  // distinct, ascending
  std::size_t number_count_ = 0;
  std::vector<QualifierNumber> pairs_;          // distinct, ascending
  std::vector<std::string> unpaired_;           // distinct, ascending
  std::vector<NumberDesignator> designators_;   // distinct, by number, suffix, prefix
  std::vector<NumberDesignator> unled_;         // unled_designators, distinct, sorted
  std::vector<std::string_view> letter_words_;  // distinct, ascending
  std::vector<LeadWord> lead_words_;            // distinct, ascending
  std::vector<LedNumber> led_numbers_;          // distinct, ascending
  std::vector<LedNumber> bare_numbers_;         // distinct, ascending
  std::vector<LedPart> led_parts_;              // distinct, ascending
  std::string letters_head_;                    // the joined letter words' first bytes ...
  std::string letters_tail_;                    // ... and last bytes
  std::size_t letters_size_ = 0;                // byte length of the joined letter words
  InitialsHead initials_;
};

}  // namespace vk
