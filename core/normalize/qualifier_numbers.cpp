#include "core/normalize/qualifier_numbers.hpp"

#include <array>
#include <cstddef>

#include "core/normalize/key_variants.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

constexpr std::size_t longest_qualifier_word() {
  std::size_t longest = 0;
  for (const auto& word : kQualifierWords) longest = word.token.size() > longest ? word.token.size() : longest;
  return longest;
}
constexpr std::size_t kLongestQualifierWord = longest_qualifier_word();

constexpr std::array<std::string_view, 21> kDecimal = {
    "0",  "1",  "2",  "3",  "4",  "5",  "6",  "7",  "8",  "9", "10",
    "11", "12", "13", "14", "15", "16", "17", "18", "19", "20"};

constexpr std::size_t longest_word(const auto& words) {
  std::size_t longest = 0;
  for (std::string_view word : words) longest = word.size() > longest ? word.size() : longest;
  return longest;
}
constexpr std::size_t kLongestNumberWord =
    longest_word(kNumberWords) > longest_word(kRomanNumerals) ? longest_word(kNumberWords)
                                                               : longest_word(kRomanNumerals);

// The canonical number of a token, as a view into the token or into static storage.
std::optional<std::string_view> number_view(std::string_view token) noexcept {
  if (token.empty()) return std::nullopt;
  if (token.size() <= kLongestNumberWord) {
    std::array<char, kLongestNumberWord> buffer{};
    for (std::size_t i = 0; i < token.size(); ++i) buffer[i] = detail::ascii_lower(token[i]);
    const std::string_view lower(buffer.data(), token.size());
    for (std::size_t i = 0; i < kRomanNumerals.size(); ++i)
      if (lower == kRomanNumerals[i]) return kDecimal[i + 1];
    bool digits_only = true;
    for (char c : token) digits_only = digits_only && detail::is_ascii_digit(c);
    if (digits_only) return detail::without_leading_zeros(token);
    for (std::size_t i = 0; i < kNumberWords.size(); ++i)
      if (lower == kNumberWords[i]) return kDecimal[i];
    return std::nullopt;
  }
  for (char c : token)
    if (!detail::is_ascii_digit(c)) return std::nullopt;
  return detail::without_leading_zeros(token);
}

struct SplitView {
  std::string_view word;
  std::string_view number;
};

std::optional<SplitView> split_view(std::string_view token) noexcept {
  // A qualifier word is ASCII and at most kLongestQualifierWord bytes long, so later split
  // points cannot succeed.
  const std::size_t last = token.size() < kLongestQualifierWord + 1 ? token.size()
                                                                    : kLongestQualifierWord + 1;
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

std::optional<std::string> canonicalize_qualifier_numbers(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  const std::size_t count = tokens.size();
  bool applied = false;
  std::string out;
  out.reserve(text.size() + 8);
  auto emit = [&out](std::string_view piece) {
    if (!out.empty()) out.push_back(' ');
    out.append(piece);
  };
  for (std::size_t i = 0; i < count; ++i) {
    const bool beside_word = (i > 0 && canonical_qualifier_word(tokens[i - 1])) ||
                             (i + 1 < count && canonical_qualifier_word(tokens[i + 1]));
    if (beside_word) {
      if (const auto number = number_view(tokens[i])) {
        emit(*number);
        applied = true;
        continue;
      }
    }
    if (const auto split = split_view(tokens[i])) {
      emit(split->word);
      emit(split->number);
      applied = true;
      continue;
    }
    emit(tokens[i]);
  }
  if (!applied) return std::nullopt;
  return out;
}

std::vector<QualifierNumber> qualifier_number_pairs(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  const std::size_t count = tokens.size();
  std::vector<QualifierNumber> pairs;
  for (std::size_t i = 0; i < count; ++i) {
    if (const auto split = split_view(tokens[i])) {
      pairs.push_back({std::string(split->word), std::string(split->number)});
      continue;
    }
    std::optional<std::string_view> word;
    if (i > 0) word = canonical_qualifier_word(tokens[i - 1]);
    if (!word && i + 1 < count) word = canonical_qualifier_word(tokens[i + 1]);
    if (!word) continue;
    if (const auto number = number_view(tokens[i]))
      pairs.push_back({std::string(*word), std::string(*number)});
  }
  return pairs;
}

}  // namespace vk
