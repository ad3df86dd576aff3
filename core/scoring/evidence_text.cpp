#include "core/scoring/evidence_text.hpp"

#include <algorithm>
#include <bit>
#include <optional>
#include <tuple>

#include "absl/strings/string_view.h"
#include "core/base/ascii.hpp"
#include "core/base/hash_table.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/word_forms.hpp"
#include "core/similarity/distances.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Bytes kept of each end of the joined letter words: a designator's prefix (at most three
// words) and suffix (at most four letters) nearly always fit; a longer one joins the words
// again.
constexpr std::size_t kLettersEnd = 64;

// The count of ASCII letters a text starts with.
std::size_t leading_ascii_letters(std::string_view text) noexcept {
  std::size_t n = 0;
  while (n < text.size() && is_ascii_letter(text[n])) ++n;
  return n;
}

bool is_meaningful(std::string_view token) {
  return !is_ascii_digits(token) && !is_filler_token(token) && !is_generic_token(token);
}

// sort_distinct for the words of a text, which may repeat a small vocabulary many times over:
// the repeats are dropped through a hash set first, so the sort sees each word once.
template <class Words>
void sort_distinct_words(Words& words) {
  constexpr std::size_t kSortWhole = 1024;
  if (words.size() > kSortWhole) {
    HashSet<absl::string_view> seen;
    std::size_t kept = 0;
    for (const std::string_view word : words)
      if (seen.insert(absl::string_view(word.data(), word.size())).second) words[kept++] = word;
    words.resize(kept);
  }
  sort_distinct(words);
}

auto pair_key(const QualifierNumber& p) {
  return std::tie(p.word, p.number);
}
bool pair_less(const QualifierNumber& a, const QualifierNumber& b) {
  return pair_key(a) < pair_key(b);
}
// Designators by number and suffix first, so those of one number and suffix stand together.
auto designator_key(const NumberDesignator& d) {
  return std::tie(d.number, d.suffix, d.prefix);
}
bool designator_less(const NumberDesignator& a, const NumberDesignator& b) {
  return designator_key(a) < designator_key(b);
}

// The designators of `number` among designators sorted by number first.
std::span<const NumberDesignator> with_number(const std::vector<NumberDesignator>& designators,
                                              std::string_view number) {
  const auto first =
      std::partition_point(designators.begin(), designators.end(),
                           [&](const NumberDesignator& d) { return d.number < number; });
  const auto last = std::partition_point(
      first, designators.end(), [&](const NumberDesignator& d) { return d.number == number; });
  return {first, last};
}

// The designators of `number` and `suffix` among designators sorted by number and suffix first.
std::span<const NumberDesignator> with_ending(const std::vector<NumberDesignator>& designators,
                                              std::string_view number, std::string_view suffix) {
  const std::span<const NumberDesignator> of = with_number(designators, number);
  const auto first = std::partition_point(
      of.begin(), of.end(), [&](const NumberDesignator& d) { return d.suffix < suffix; });
  const auto last = std::partition_point(
      first, of.end(), [&](const NumberDesignator& d) { return d.suffix == suffix; });
  return {first, last};
}

bool has_ending(const std::vector<NumberDesignator>& designators, std::string_view number,
                std::string_view suffix) {
  return !with_ending(designators, number, suffix).empty();
}

// The number of set bits (std::popcount without a hardware instruction is a library call).
int bit_count(std::uint64_t v) noexcept {
  v = v - ((v >> 1) & 0x5555555555555555ull);
  v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
  return static_cast<int>((v * 0x0101010101010101ull) >> 56);
}

// Whether v has at most `most` bits set; the common bounds of one edit or none take a few
// operations.
bool at_most_bits(std::uint64_t v, std::size_t most) noexcept {
  if (most == 0) return v == 0;
  const std::uint64_t but_one = v & (v - 1);
  if (most == 1) return but_one == 0;
  if (most == 2) return (but_one & (but_one - 1)) == 0;
  return static_cast<std::size_t>(bit_count(v)) <= most;
}

// 1 - d / most >= threshold, computed as the fuzzy rule computes it. Falls as d grows, so a
// lower bound of d that fails it rules the pair out.
bool within_threshold(std::size_t d, std::size_t most, double threshold) {
  return 1.0 - static_cast<double>(d) / static_cast<double>(most) >= threshold;
}

// The first count in [first, last] at which `holds` fails, or last + 1 when it never does;
// `holds` is true up to some count and false from there on.
template <class Holds>
std::size_t first_failing(std::size_t first, std::size_t last, Holds holds) {
  std::size_t low = first;
  std::size_t high = last + 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (holds(middle)) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  return low;
}

// Byte-wise order of the two texts read from their ends.
bool reversed_less(std::string_view a, std::string_view b) noexcept {
  const std::size_t common = std::min(a.size(), b.size());
  for (std::size_t i = 1; i <= common; ++i) {
    const auto ca = static_cast<unsigned char>(a[a.size() - i]);
    const auto cb = static_cast<unsigned char>(b[b.size() - i]);
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

// Tokens from which on a text keeps them in suffix order too (a smaller text is scanned).
constexpr std::size_t kSearchByHalves = 256;

// The fuzzy rule for two tokens, of which the longer has at least 4 bytes.
bool fuzzy_match(const CountedToken& x, const CountedToken& y, double threshold) {
  const std::size_t most = std::max(x.chars, y.chars);
  const std::size_t apart = x.chars > y.chars ? x.chars - y.chars : y.chars - x.chars;
  const auto set_apart = static_cast<std::size_t>((bit_count(x.char_set ^ y.char_set) + 1) / 2);
  if (!within_threshold(std::max(apart, set_apart), most, threshold)) return false;
  return damerau_levenshtein_similarity(x.text, y.text) >= threshold;
}

}  // namespace

std::uint64_t character_set(std::string_view token) noexcept {
  std::uint64_t set = 0;
  for (std::size_t i = 0; i < token.size();) {
    const char32_t c = decode_utf8_at(token, i);
    set |= std::uint64_t{1} << ((static_cast<std::uint64_t>(c) * 0x9E3779B97F4A7C15ull) >> 58);
  }
  return set;
}

CountedToken counted_token(std::string_view token) noexcept {
  return {token, utf8_length(token), character_set(token)};
}

bool tokens_match(const CountedToken& x, const CountedToken& y, double threshold) {
  if (x.text == y.text) return true;
  const bool x_shorter = x.text.size() <= y.text.size();
  const std::string_view shorter = x_shorter ? x.text : y.text;
  const std::string_view longer = x_shorter ? y.text : x.text;
  if (longer.size() <= 3) return false;
  if (shorter.size() >= 4 && longer.starts_with(shorter)) return true;
  return fuzzy_match(x, y, threshold);
}

EvidenceText::EvidenceText(std::string_view text, EvidenceParts parts) : text_(text) {
  if (has_part(parts, EvidenceParts::kTokens)) read_tokens();
  if (has_part(parts, EvidenceParts::kNumbers)) read_numbers();
  if (has_part(parts, EvidenceParts::kQualifierPairs)) read_qualifier_pairs();
  if (has_part(parts, EvidenceParts::kDesignators)) read_designators();
  if (has_part(parts, EvidenceParts::kInitials)) initials_ = InitialsHead(text);
}

void EvidenceText::read_tokens() {
  absl::InlinedVector<std::string_view, kFewTokens> words;
  unicode::for_each_whitespace_token(text_, [&](std::string_view token) {
    if (is_meaningful(token)) words.push_back(token);
  });
  sort_distinct_words(words);
  tokens_.reserve(words.size());
  for (std::string_view word : words) tokens_.push_back(counted_token(word));
  if (tokens_.size() <= kFewTokens) return;
  by_chars_.reserve(tokens_.size());
  for (std::size_t i = 0; i < tokens_.size(); ++i)
    by_chars_.push_back(Sized{tokens_[i].chars, i, tokens_[i].char_set});
  std::stable_sort(by_chars_.begin(), by_chars_.end(),
                   [](const Sized& a, const Sized& b) { return a.chars < b.chars; });
  if (tokens_.size() >= kSearchByHalves) {
    by_suffix_.resize(tokens_.size());
    for (std::size_t i = 0; i < by_suffix_.size(); ++i) by_suffix_[i] = i;
    std::sort(by_suffix_.begin(), by_suffix_.end(), [&](std::size_t a, std::size_t b) {
      return reversed_less(tokens_[a].text, tokens_[b].text);
    });
  }
}

bool EvidenceText::has_token_matching(const CountedToken& x, double threshold) const {
  if (tokens_.size() <= kFewTokens) {
    return std::any_of(tokens_.begin(), tokens_.end(),
                       [&](const CountedToken& y) { return tokens_match(x, y, threshold); });
  }
  const auto text_less = [](const CountedToken& t, std::string_view s) { return t.text < s; };
  const auto holds = [&](std::string_view s) {
    const auto it = std::lower_bound(tokens_.begin(), tokens_.end(), s, text_less);
    return it != tokens_.end() && it->text == s;
  };
  // Equal, or x (4 bytes or more) a prefix of a longer token: such a token is the first one
  // after x in byte order.
  const auto next = std::lower_bound(tokens_.begin(), tokens_.end(), x.text, text_less);
  if (next != tokens_.end() &&
      (next->text == x.text || (x.text.size() >= 4 && next->text.starts_with(x.text)))) {
    return true;
  }
  // A token of 4 bytes or more that is a prefix of x.
  for (std::size_t n = 4; n < x.text.size(); ++n)
    if (holds(x.text.substr(0, n))) return true;
  FuzzyReach reach = fuzzy_reach(x, threshold);
  if (reach.empty()) return false;
  // The counts at which one edit is all the threshold allows (the distance allowed grows with
  // the longer count, so they come first) are searched by halves, the others by counts.
  const auto one_edit_at = [&](std::size_t cy) {
    return largest_distance(std::max(x.chars, cy), threshold) <= 1;
  };
  if (!by_suffix_.empty() && one_edit_at(reach.low)) {
    const FuzzyReach one_edit{reach.low, first_failing(reach.low, reach.high, one_edit_at) - 1};
    if (const std::optional<bool> found = fuzzy_match_by_halves(x, threshold, one_edit)) {
      if (*found) return true;
      reach.low = one_edit.high + 1;
      if (reach.empty()) return false;
    }
  }
  return fuzzy_match_by_counts(x, threshold, reach);
}

EvidenceText::FuzzyReach EvidenceText::fuzzy_reach(const CountedToken& x, double threshold) const {
  // The bound 1 - |cx - cy| / max(cx, cy) (as computed) never rises as cy moves away from cx,
  // so the counts in reach form one range around cx, whose ends a binary search finds.
  FuzzyReach reach;
  const std::size_t cx = x.chars;
  if (!within_threshold(0, cx, threshold)) return reach;
  reach.low = first_failing(
      1, cx, [&](std::size_t cy) { return !within_threshold(cx - cy, cx, threshold); });
  const std::size_t longest = std::max(cx, by_chars_.back().chars);
  reach.high =
      first_failing(cx, longest,
                    [&](std::size_t cy) { return within_threshold(cy - cx, cy, threshold); }) -
      1;
  return reach;
}

// The largest distance, at most 32, that keeps two tokens of which the longer has `most`
// characters within the threshold (from 32 on, every pair of character sets passes the set
// bound, so larger ones need not be told apart).
std::size_t EvidenceText::largest_distance(std::size_t most, double threshold) {
  std::size_t d = 0;
  while (d < 32 && d < most && within_threshold(d + 1, most, threshold)) ++d;
  return d;
}

bool EvidenceText::fuzzy_candidate(const CountedToken& x, const CountedToken& y, double threshold,
                                   const FuzzyReach& reach) {
  return y.chars >= reach.low && y.chars <= reach.high &&
         std::max(x.text.size(), y.text.size()) >= 4 && fuzzy_match(x, y, threshold);
}

// Every token in reach, by character count. The set bound of fuzzy_match is read from the
// record before the token is touched (the counts are in range already): sets more than twice
// the largest distance within the threshold apart rule the token out.
bool EvidenceText::fuzzy_match_by_counts(const CountedToken& x, double threshold,
                                         const FuzzyReach& reach) const {
  const auto chars_less = [](const Sized& t, std::size_t c) { return t.chars < c; };
  std::size_t count = 0;
  std::size_t most_apart = 0;
  for (auto it = std::lower_bound(by_chars_.begin(), by_chars_.end(), reach.low, chars_less);
       it != by_chars_.end() && it->chars <= reach.high; ++it) {
    if (it->chars != count) {
      count = it->chars;
      most_apart = 2 * largest_distance(std::max(x.chars, count), threshold);
    }
    if (!at_most_bits(x.char_set ^ it->char_set, most_apart)) continue;
    if (fuzzy_candidate(x, tokens_[it->position], threshold, reach)) return true;
  }
  return false;
}

// When no count in `reach` allows more than one edit: one edit (an insertion, a deletion, a
// substitution, or a transposition of two neighbours) leaves x's first h characters (h = cx / 2)
// in place when it touches nothing before position h, and its characters after position h
// otherwise; so a token one edit away starts with the first part or ends with the second, and
// only those tokens are measured. Nothing when a part would be empty (then every token is).
std::optional<bool> EvidenceText::fuzzy_match_by_halves(const CountedToken& x, double threshold,
                                                        const FuzzyReach& reach) const {
  const std::size_t h = x.chars / 2;
  if (h == 0 || h + 1 >= x.chars) return std::nullopt;
  std::size_t head_bytes = 0;
  std::size_t tail_start = 0;
  for (std::size_t i = 0, c = 0; i < x.text.size(); ++c) {
    decode_utf8_at(x.text, i);
    if (c + 1 == h) head_bytes = i;
    if (c == h) tail_start = i;
  }
  const std::string_view head = x.text.substr(0, head_bytes);
  const std::string_view tail = x.text.substr(tail_start);
  // The tokens that start with `head` (tokens_ is sorted by text) and those that end with
  // `tail` (by_suffix_ is sorted by reversed text).
  const auto head_of = [&](const CountedToken& t) { return t.text.substr(0, head.size()); };
  const auto heads_begin = std::partition_point(
      tokens_.begin(), tokens_.end(), [&](const CountedToken& t) { return head_of(t) < head; });
  const auto heads_end = std::partition_point(
      heads_begin, tokens_.end(), [&](const CountedToken& t) { return head_of(t) == head; });
  const auto tail_of = [&](std::size_t position) {
    const std::string_view text = tokens_[position].text;
    return text.substr(text.size() - std::min(text.size(), tail.size()));
  };
  const auto tails_begin =
      std::partition_point(by_suffix_.begin(), by_suffix_.end(),
                           [&](std::size_t p) { return reversed_less(tail_of(p), tail); });
  const auto tails_end = std::partition_point(tails_begin, by_suffix_.end(),
                                              [&](std::size_t p) { return tail_of(p) == tail; });
  // Worth it only when the two ranges hold fewer tokens than the counts in reach (read through
  // a position each, they cost about twice as much a token).
  const auto chars_less = [](const Sized& t, std::size_t c) { return t.chars < c; };
  const auto first = std::lower_bound(by_chars_.begin(), by_chars_.end(), reach.low, chars_less);
  const auto past = std::lower_bound(first, by_chars_.end(), reach.high + 1, chars_less);
  if (2 * static_cast<std::size_t>((heads_end - heads_begin) + (tails_end - tails_begin)) >=
      static_cast<std::size_t>(past - first)) {
    return std::nullopt;
  }
  const auto measure = [&](const CountedToken& y) {
    return at_most_bits(x.char_set ^ y.char_set, 2) && fuzzy_candidate(x, y, threshold, reach);
  };
  return std::any_of(heads_begin, heads_end, measure) ||
         std::any_of(tails_begin, tails_end, [&](std::size_t p) { return measure(tokens_[p]); });
}

void EvidenceText::read_numbers() {
  for (std::string& run : digit_runs(text_))
    numbers_.emplace_back(detail::without_leading_zeros(run));
  number_count_ = numbers_.size();
  sort_distinct(numbers_);
}

void EvidenceText::read_qualifier_pairs() {
  QualifierReading reading = read_qualifier_numbers(text_);
  pairs_ = std::move(reading.pairs);
  unpaired_ = std::move(reading.unpaired_numbers);
  std::sort(pairs_.begin(), pairs_.end(), pair_less);
  pairs_.erase(std::unique(pairs_.begin(), pairs_.end()), pairs_.end());
}

void EvidenceText::read_designators() {
  designators_ = number_designators(text_);
  std::sort(designators_.begin(), designators_.end(), designator_less);
  designators_.erase(std::unique(designators_.begin(), designators_.end()), designators_.end());
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text_);
  unled_ = unled_designators(tokens);
  sort_distinct(unled_);
  std::string tail;
  for (std::string_view token : tokens) {
    if (!is_ascii_letters(token)) continue;
    letter_words_.push_back(token);
    letters_size_ += token.size();
    if (letters_head_.size() < kLettersEnd)
      letters_head_.append(token.substr(0, kLettersEnd - letters_head_.size()));
    tail.append(token);
    if (tail.size() > 2 * kLettersEnd) tail.erase(0, tail.size() - kLettersEnd);
  }
  letters_tail_ = tail.size() > kLettersEnd ? tail.substr(tail.size() - kLettersEnd) : tail;
  sort_distinct_words(letter_words_);
  read_led_numbers(tokens);
}

void EvidenceText::read_led_numbers(const std::vector<std::string_view>& tokens) {
  const auto add_lead_word = [&](std::string_view word) {
    std::optional<std::string> singular = english_singular(word);
    lead_words_.push_back({std::string(word), singular ? std::move(*singular) : std::string()});
  };
  // The bytes of the letter words before tokens[i], and before tokens[i - 1].
  std::size_t letters_before = 0;
  std::size_t letters_before_last = 0;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    const std::string_view token = tokens[i];
    if (i > 0) {
      letters_before_last = letters_before;
      if (is_ascii_letters(tokens[i - 1])) letters_before += tokens[i - 1].size();
    }
    const std::string_view before =
        i > 0 && is_ascii_letters(tokens[i - 1]) ? tokens[i - 1] : std::string_view();
    const std::size_t letters = leading_ascii_letters(token);
    if (letters < token.size() && is_ascii_digit(token[letters])) {
      // Letters, digits and letters again ('unit4b', '4b', '12'): one number, led by its own
      // letters or the word before it; any other token of digits is led by nothing.
      std::size_t end = letters;
      while (end < token.size() && is_ascii_digit(token[end])) ++end;
      if (leading_ascii_letters(token.substr(end)) == token.size() - end) {
        const std::string_view word = letters > 0 ? token.substr(0, letters) : before;
        const std::string_view number =
            detail::without_leading_zeros(token.substr(letters, end - letters));
        led_numbers_.push_back({number, word});
        std::string_view after = token.substr(end);
        if (end == token.size()) {
          const WordAfterNumber next = read_word_after_number(tokens, i);
          if (next == WordAfterNumber::kNone || next == WordAfterNumber::kNextPart)
            bare_numbers_.push_back({number, word});
          if (next == WordAfterNumber::kLetters || next == WordAfterNumber::kLettersOrNone)
            after = tokens[i + 1];
        }
        if (!word.empty()) {
          add_lead_word(word);
          led_parts_.push_back(
              {number, word, after, letters > 0 ? LedPart::kOwnLetters : letters_before_last});
        }
        continue;
      }
    }
    if (std::any_of(token.begin(), token.end(), [](char c) { return is_ascii_digit(c); })) {
      for (std::size_t at = 0; at < token.size();) {
        if (!is_ascii_digit(token[at])) {
          ++at;
          continue;
        }
        std::size_t end = at;
        while (end < token.size() && is_ascii_digit(token[end])) ++end;
        led_numbers_.push_back({detail::without_leading_zeros(token.substr(at, end - at)), {}});
        at = end;
      }
    } else if (!before.empty() && is_ascii_letters(token) && token.size() <= 2 &&
               !is_common_word_after_number(token)) {
      add_lead_word(before);  // one or two letters of its own ('unit b')
    }
  }
  sort_distinct(led_numbers_);
  sort_distinct(lead_words_);
  sort_distinct(bare_numbers_);
  sort_distinct(led_parts_);
}

bool EvidenceText::has_number(std::string_view number) const {
  return std::binary_search(numbers_.begin(), numbers_.end(), number,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

bool EvidenceText::has_unpaired_number(std::string_view number) const {
  return std::binary_search(unpaired_.begin(), unpaired_.end(), number,
                            [](std::string_view a, std::string_view b) { return a < b; });
}

bool EvidenceText::has_qualifier_pair(const QualifierNumber& pair) const {
  return std::binary_search(pairs_.begin(), pairs_.end(), pair, pair_less);
}

bool EvidenceText::has_designator(const NumberDesignator& designator) const {
  return std::binary_search(designators_.begin(), designators_.end(), designator, designator_less);
}

bool EvidenceText::has_designator_ending(std::string_view number, std::string_view suffix) const {
  return has_ending(designators_, number, suffix);
}

bool EvidenceText::has_unled_designator(std::string_view number, std::string_view suffix) const {
  return has_ending(unled_, number, suffix);  // every prefix is empty
}

bool EvidenceText::has_letter_word(std::string_view word) const {
  return std::binary_search(letter_words_.begin(), letter_words_.end(), word);
}

bool EvidenceText::has_letter_word_near(std::string_view word) const {
  // one_swap_apart compares byte lengths first.
  return std::any_of(letter_words_.begin(), letter_words_.end(),
                     [&](std::string_view w) { return one_swap_apart(word, w); });
}

bool EvidenceText::has_letter_word_one_longer(std::string_view word) const {
  return std::any_of(letter_words_.begin(), letter_words_.end(),
                     [&](std::string_view w) { return one_letter_short(word, w); });
}

std::span<const NumberDesignator> EvidenceText::designators_ending(std::string_view number,
                                                                   std::string_view suffix) const {
  return with_ending(designators_, number, suffix);
}

std::span<const NumberDesignator> EvidenceText::designators_of(std::string_view number) const {
  return with_number(designators_, number);
}

std::span<const NumberDesignator> EvidenceText::unled_designators_of(
    std::string_view number) const {
  return with_number(unled_, number);
}

namespace {
std::span<const EvidenceText::LedNumber> of_number(const std::vector<EvidenceText::LedNumber>& led,
                                                   std::string_view number) {
  const auto [first, last] =
      std::equal_range(led.begin(), led.end(), EvidenceText::LedNumber{number, {}},
                       [](const EvidenceText::LedNumber& a, const EvidenceText::LedNumber& b) {
                         return a.number < b.number;
                       });
  return {first, last};
}
}  // namespace

std::span<const EvidenceText::LedNumber> EvidenceText::led_numbers(std::string_view number) const {
  return of_number(led_numbers_, number);
}

std::span<const EvidenceText::LedNumber> EvidenceText::bare_numbers(std::string_view number) const {
  return of_number(bare_numbers_, number);
}

std::span<const EvidenceText::LedPart> EvidenceText::led_parts(std::string_view number) const {
  const auto [first, last] =
      std::equal_range(led_parts_.begin(), led_parts_.end(), LedPart{number, {}, {}, 0},
                       [](const LedPart& a, const LedPart& b) { return a.number < b.number; });
  return {first, last};
}

std::string EvidenceText::joined_letters() const {
  std::string joined;
  for (std::string_view token : unicode::whitespace_tokens(text_))
    if (is_ascii_letters(token)) joined.append(token);
  return joined;
}

std::string EvidenceText::letters_head(std::size_t bytes) const {
  if (bytes <= letters_head_.size() || letters_head_.size() == letters_size_)
    return letters_head_.substr(0, bytes);
  return joined_letters().substr(0, bytes);
}

std::string EvidenceText::letters_tail(std::size_t bytes) const {
  if (bytes <= letters_tail_.size() || letters_tail_.size() == letters_size_)
    return letters_tail_.substr(letters_tail_.size() - std::min(bytes, letters_tail_.size()));
  const std::string joined = joined_letters();
  return joined.substr(joined.size() - std::min(bytes, joined.size()));
}

bool EvidenceText::letters_start_with(std::string_view part) const {
  if (part.size() <= letters_head_.size()) return letters_head_.starts_with(part);
  if (part.size() > letters_size_) return false;
  return joined_letters().starts_with(part);
}

bool EvidenceText::letters_end_with(std::string_view part) const {
  if (part.size() <= letters_tail_.size()) return letters_tail_.ends_with(part);
  if (part.size() > letters_size_) return false;
  return joined_letters().ends_with(part);
}

bool EvidenceText::has_initialism_key(std::string_view key) const {
  return initials_.has_key(key, text_);
}

}  // namespace vk
