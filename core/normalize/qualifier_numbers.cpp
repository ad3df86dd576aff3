#include "core/normalize/qualifier_numbers.hpp"

#include <algorithm>
#include <array>
#include <cstddef>

#include "core/base/ascii.hpp"
#include "core/base/sort_distinct.hpp"
#include "core/normalize/function_words.hpp"
#include "core/normalize/key_variants.hpp"

namespace vk {
namespace {

constexpr std::size_t kLongestQualifierWord = [] {
  std::size_t longest = 0;
  for (const auto& word : kQualifierWords) longest = std::max(longest, word.token.size());
  return longest;
}();
constexpr std::size_t kShortestQualifierWord = [] {
  std::size_t shortest = kQualifierWords[0].token.size();
  for (const auto& word : kQualifierWords) shortest = std::min(shortest, word.token.size());
  return shortest;
}();
// The first letters of the qualifier words, for a quick rejection of most tokens.
constexpr std::string_view kQualifierInitials = "tscpglv";
static_assert([] {
  for (const auto& word : kQualifierWords)
    if (kQualifierInitials.find(word.token[0]) == std::string_view::npos) return false;
  return true;
}());

constexpr auto kDecimal = std::to_array<std::string_view>(
    {"0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
     "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"});
static_assert(kDecimal.size() == 21);

constexpr std::size_t kLongestNumberWord = [] {
  std::size_t longest = 0;
  for (std::string_view word : kNumberWords) longest = std::max(longest, word.size());
  for (std::string_view word : kRomanNumerals) longest = std::max(longest, word.size());
  return longest;
}();

// The canonical number of a token, as a view into the token or into static storage.
std::optional<std::string_view> number_view(std::string_view token) noexcept {
  if (token.empty()) return std::nullopt;
  if (token.size() <= kLongestNumberWord) {
    std::array<char, kLongestNumberWord> buffer{};
    for (std::size_t i = 0; i < token.size(); ++i) buffer[i] = ascii_lower(token[i]);
    const std::string_view lower(buffer.data(), token.size());
    for (std::size_t i = 0; i < kRomanNumerals.size(); ++i)
      if (lower == kRomanNumerals[i]) return kDecimal[i + 1];
    bool digits_only = true;
    for (char c : token) digits_only = digits_only && is_ascii_digit(c);
    if (digits_only) return detail::without_leading_zeros(token);
    for (std::size_t i = 0; i < kNumberWords.size(); ++i)
      if (lower == kNumberWords[i]) return kDecimal[i];
    return std::nullopt;
  }
  for (char c : token)
    if (!is_ascii_digit(c)) return std::nullopt;
  return detail::without_leading_zeros(token);
}

struct SplitView {
  std::string_view word;
  std::string_view number;
};

std::optional<SplitView> split_view(std::string_view token) noexcept {
  if (token.size() < 2 || kQualifierInitials.find(token[0]) == std::string_view::npos)
    return std::nullopt;
  // A qualifier word is ASCII and at most kLongestQualifierWord bytes long, so later split
  // points cannot succeed.
  const std::size_t last =
      token.size() < kLongestQualifierWord + 1 ? token.size() : kLongestQualifierWord + 1;
  for (std::size_t i = 1; i < last; ++i) {
    if ((static_cast<unsigned char>(token[i]) & 0xC0) == 0x80) continue;  // not a boundary
    const auto word = canonical_qualifier_word(token.substr(0, i));
    if (!word) continue;
    if (const auto number = number_view(token.substr(i))) return SplitView{*word, *number};
  }
  return std::nullopt;
}

}  // namespace

std::optional<std::string_view> canonical_qualifier_word(std::string_view token) noexcept {
  // Most tokens (and most prefixes split_view tries) are rejected by their length alone.
  if (token.size() < kShortestQualifierWord || token.size() > kLongestQualifierWord)
    return std::nullopt;
  for (const auto& word : kQualifierWords)
    if (token == word.token) return word.canonical;
  return std::nullopt;
}

std::optional<std::string> parse_number_token(std::string_view token) {
  if (const auto number = number_view(token)) return std::string(*number);
  return std::nullopt;
}

std::optional<QualifierNumber> split_qualifier_number(std::string_view token) {
  if (const auto split = split_view(token))
    return QualifierNumber{std::string(split->word), std::string(split->number)};
  return std::nullopt;
}

namespace {

// Walks the tokens with their neighbours: visit(previous, token, next), the neighbours empty at
// either end.
template <class Visit>
void for_each_token_in_context(std::string_view text, Visit visit) {
  detail::TokenCursor cursor(text);
  std::string_view previous;
  std::string_view token = cursor.next();
  std::string_view next = token.empty() ? std::string_view() : cursor.next();
  while (!token.empty()) {
    visit(previous, token, next);
    previous = token;
    token = next;
    next = token.empty() ? std::string_view() : cursor.next();
  }
}

}  // namespace

std::optional<std::string> canonicalize_qualifier_numbers(std::string_view text) {
  std::string out;
  if (!append_canonical_qualifier_numbers(text, out)) return std::nullopt;
  return out;
}

bool append_canonical_qualifier_numbers(std::string_view text, std::string& out) {
  // Two walks: the first finds out whether any rule applies, so that the common text without
  // qualifier numbers costs no allocation; the second writes the result.
  auto rewrite = [](std::string_view previous, std::string_view token, std::string_view next,
                    auto emit) {
    if (canonical_qualifier_word(previous) || canonical_qualifier_word(next)) {
      if (const auto number = number_view(token)) {
        emit(*number);
        return true;
      }
    }
    if (const auto split = split_view(token)) {
      emit(split->word);
      emit(split->number);
      return true;
    }
    emit(token);
    return false;
  };
  bool applied = false;
  for_each_token_in_context(
      text, [&](std::string_view previous, std::string_view token, std::string_view next) {
        if (!applied) applied = rewrite(previous, token, next, [](std::string_view) {});
      });
  if (!applied) return false;
  out.reserve(out.size() + text.size() + 8);
  const std::size_t start = out.size();
  auto emit = [&out, start](std::string_view piece) {
    if (out.size() > start) out.push_back(' ');
    out.append(piece);
  };
  for_each_token_in_context(
      text, [&](std::string_view previous, std::string_view token, std::string_view next) {
        rewrite(previous, token, next, emit);
      });
  return true;
}

namespace {

// A token that is a number or begins with a digit ("3", "iii", "three", "3b"): the number a
// qualifier word before it takes.
bool leads_with_number(std::string_view token) noexcept {
  return !token.empty() && (is_ascii_digit(token[0]) || number_view(token));
}

// Whether `next`, the token after a number of ASCII digits, is one letter that the number's
// letters are ('b' of 'level 9 b'), as they are joined in 'level 9b': any letter but 'a' before a
// word of ASCII letters that is no function word ('level 2 a lot'), which is the article.
bool letter_after_number(std::string_view next, std::string_view after) noexcept {
  if (next.size() != 1 || !is_ascii_letter(next[0])) return false;
  return next != "a" || !is_ascii_letters(after) || is_function_word(after);
}

// Appends the canonical digit runs of a token.
void append_digit_runs(std::string_view token, std::vector<std::string>& out) {
  std::size_t i = 0;
  while (i < token.size()) {
    if (!is_ascii_digit(token[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < token.size() && is_ascii_digit(token[i])) ++i;
    out.emplace_back(detail::without_leading_zeros(token.substr(start, i - start)));
  }
}

// The walk of read_qualifier_numbers; the unpaired numbers and the led pairs are read only into
// a given `reading`. A window of four tokens: the one before, the token, and the two after it, so
// that a number before a qualifier word sees whether the word takes a number of its own.
std::vector<QualifierNumber> read_pairs(std::string_view text, QualifierReading* reading,
                                        LettersApart letters) {
  std::vector<QualifierNumber> pairs;
  detail::TokenCursor cursor(text);
  std::string_view previous;
  std::string_view token = cursor.next();
  std::string_view next = token.empty() ? std::string_view() : cursor.next();
  std::string_view after = next.empty() ? std::string_view() : cursor.next();
  // The last number before a qualifier word that takes the one after it, and the place of that
  // one (two tokens on).
  std::string_view lead;
  std::size_t lead_pair_at = 0;
  for (std::size_t at = 1; !token.empty(); ++at) {
    if (const auto split = split_view(token)) {
      pairs.push_back({std::string(split->word), std::string(split->number)});
    } else {
      std::optional<std::string_view> word = canonical_qualifier_word(previous);
      // Read so, a number with its letter written apart is no qualifier number, as it is none
      // joined.
      if (word && letters == LettersApart::kLetters && is_ascii_digits(token) &&
          letter_after_number(next, after)) {
        word.reset();
      }
      bool leads = false;  // the number before a qualifier word that takes the one after it
      if (!word) {
        word = canonical_qualifier_word(next);
        if (word && leads_with_number(after)) {
          word.reset();
          leads = true;
        }
      }
      const std::optional<std::string_view> number =
          word || leads ? number_view(token) : std::nullopt;
      if (word && number) {
        pairs.push_back({std::string(*word), std::string(*number)});
        if (reading != nullptr && lead_pair_at == at)
          reading->led_pairs.push_back({pairs.back(), std::string(lead)});
      } else if (reading != nullptr) {
        if (number) {
          reading->unpaired_numbers.emplace_back(*number);
          lead = *number;
          lead_pair_at = at + 2;
        } else {
          append_digit_runs(token, reading->unpaired_numbers);
        }
      }
    }
    previous = token;
    token = next;
    next = after;
    after = next.empty() ? std::string_view() : cursor.next();
  }
  return pairs;
}

}  // namespace

std::vector<QualifierNumber> qualifier_number_pairs(std::string_view text, LettersApart letters) {
  return read_pairs(text, nullptr, letters);
}

QualifierReading read_qualifier_numbers(std::string_view text, LettersApart letters) {
  QualifierReading reading;
  reading.pairs = read_pairs(text, &reading, letters);
  if (reading.pairs.empty()) {
    reading.unpaired_numbers.clear();
  } else {
    sort_distinct(reading.unpaired_numbers);
    sort_distinct(reading.led_pairs);
  }
  return reading;
}

}  // namespace vk
