#include "core/scoring/evidence_words.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view token) {
  return std::find(words.begin(), words.end(), token) != words.end();
}

// Canonical digits of a run or token of ASCII digits ("007" -> "7", "000" -> "0").
std::string canonical_number(std::string_view digits) {
  return std::string(detail::without_leading_zeros(digits));
}

}  // namespace

bool is_filler_token(std::string_view token) {
  if (token.size() < 4 || !is_ascii_letters(token)) return false;
  return std::all_of(token.begin(), token.end(), [&](char c) { return c == token[0]; });
}

bool is_generic_token(std::string_view token) {
  return contains(kGenericTokens, token);
}

std::vector<std::string_view> meaningful_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    if (is_ascii_digits(token) || is_filler_token(token) || is_generic_token(token)) continue;
    out.push_back(token);
  }
  return out;
}

std::vector<std::string> digit_runs(std::string_view text) {
  std::vector<std::string> runs;
  std::size_t i = 0;
  while (i < text.size()) {
    if (!is_ascii_digit(text[i])) {
      ++i;
      continue;
    }
    const std::size_t start = i;
    while (i < text.size() && is_ascii_digit(text[i])) ++i;
    runs.emplace_back(text.substr(start, i - start));
  }
  return runs;
}

std::optional<NumberDesignator> next_fused_designator(std::string_view token) {
  std::size_t i = 0;
  while (i < token.size() && is_ascii_letter(token[i])) ++i;
  const std::size_t digits_start = i;
  while (i < token.size() && is_ascii_digit(token[i])) ++i;
  const std::size_t suffix_start = i;
  while (i < token.size() && is_ascii_letter(token[i])) ++i;
  if (i != token.size() || suffix_start == digits_start || suffix_start == token.size()) {
    return std::nullopt;
  }
  return NumberDesignator{std::string(token.substr(0, digits_start)),
                          canonical_number(token.substr(digits_start, suffix_start - digits_start)),
                          std::string(token.substr(suffix_start))};
}

std::vector<NumberDesignator> number_designators(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  std::vector<NumberDesignator> out;
  for (std::string_view token : tokens) {
    if (std::optional<NumberDesignator> d = next_fused_designator(token))
      out.push_back(std::move(*d));
  }
  for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
    const std::string_view next = tokens[i + 1];
    if (!is_ascii_digits(tokens[i]) || !is_ascii_letters(next) || next.size() > 4) continue;
    std::size_t first = i;  // collected tokens are [first, i)
    while (first > 0 && i - first < 3) {
      const std::string_view t = tokens[first - 1];
      if (!is_ascii_letters(t) || contains(kDesignatorStopWords, t)) break;
      --first;
    }
    if (first == i) continue;
    std::string prefix;
    for (std::size_t k = first; k < i; ++k) prefix.append(tokens[k]);
    out.push_back({std::move(prefix), canonical_number(tokens[i]), std::string(next)});
  }
  return out;
}

std::optional<std::string> next_letter_token(const std::vector<std::string_view>& tokens,
                                             std::size_t& pos) {
  while (pos < tokens.size()) {
    const std::string_view token = tokens[pos++];
    if (is_ascii_letters(token)) return std::string(token);
  }
  return std::nullopt;
}

bool mentions_nonexistent(std::string_view text) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(text);
  const auto run_at = [&](std::size_t i, std::initializer_list<std::string_view> run) {
    if (tokens.size() - i < run.size()) return false;
    std::size_t k = i;
    for (std::string_view word : run) {
      if (tokens[k++] != word) return false;
    }
    return true;
  };
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (contains(kNonexistenceWords, tokens[i])) return true;
    if (run_at(i, {"non", "existent"}) || run_at(i, {"not", "real"}) ||
        run_at(i, {"not", "a", "real"}) || run_at(i, {"no", "such"}) ||
        run_at(i, {"does", "not", "exist"})) {
      return true;
    }
  }
  return false;
}

}  // namespace vk
