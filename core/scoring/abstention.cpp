#include "core/scoring/abstention.hpp"

#include <algorithm>

#include "core/normalize/key_variants.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/similarity/distances.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

using detail::is_ascii_digit;
using detail::is_ascii_letter;

bool all_ascii_digits(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_ascii_digit);
}
bool all_ascii_letters(std::string_view s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), is_ascii_letter);
}

template <std::size_t N>
bool contains(const std::array<std::string_view, N>& words, std::string_view token) {
  return std::find(words.begin(), words.end(), token) != words.end();
}

// Canonical digits of a run or token of ASCII digits ("007" -> "7", "000" -> "0").
std::string canonical_number(std::string_view digits) {
  return std::string(detail::without_leading_zeros(digits));
}

// Rule 5: the query reads as one initialism (one content token of 2-12 bytes that is not a
// generic word, or several one-byte content tokens such as "i b m").
bool query_is_initialism_like(std::string_view query) {
  std::size_t count = 0;
  std::string_view single;
  bool all_one_byte = true;
  for (std::string_view token : unicode::whitespace_tokens(query)) {
    if (all_ascii_digits(token) || is_filler_token(token)) continue;
    ++count;
    single = token;
    if (token.size() != 1) all_one_byte = false;
  }
  if (count == 1) {
    return single.size() >= 2 && single.size() <= 12 && !is_generic_token(single);
  }
  return count >= 2 && all_one_byte;
}

bool tokens_match(std::string_view x, std::string_view y, double threshold) {
  if (x == y) return true;
  const std::string_view shorter = x.size() <= y.size() ? x : y;
  const std::string_view longer = x.size() <= y.size() ? y : x;
  if (longer.size() <= 3) return false;
  if (shorter.size() >= 4 && longer.substr(0, shorter.size()) == shorter) return true;
  // 1 - d / max(character counts); both tokens are non-empty.
  return damerau_levenshtein_similarity(x, y) >= threshold;
}

}  // namespace

bool is_filler_token(std::string_view token) {
  if (token.size() < 4 || !all_ascii_letters(token)) return false;
  return std::all_of(token.begin(), token.end(), [&](char c) { return c == token[0]; });
}

bool is_generic_token(std::string_view token) {
  return contains(kGenericTokens, token);
}

std::vector<std::string_view> meaningful_tokens(std::string_view text) {
  std::vector<std::string_view> out;
  for (std::string_view token : unicode::whitespace_tokens(text)) {
    if (all_ascii_digits(token) || is_filler_token(token) || is_generic_token(token)) continue;
    out.push_back(token);
  }
  return out;
}

bool shares_meaningful_token(std::string_view a, std::string_view b, double threshold) {
  const std::vector<std::string_view> left = meaningful_tokens(a);
  if (left.empty()) return false;
  const std::vector<std::string_view> right = meaningful_tokens(b);
  if (right.empty()) return false;
  for (std::string_view x : left) {
    for (std::string_view y : right) {
      if (tokens_match(x, y, threshold)) return true;
    }
  }
  return false;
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
    if (!all_ascii_digits(tokens[i]) || !all_ascii_letters(next) || next.size() > 4) continue;
    std::size_t first = i;  // collected tokens are [first, i)
    while (first > 0 && i - first < 3) {
      const std::string_view t = tokens[first - 1];
      if (!all_ascii_letters(t) || contains(kDesignatorStopWords, t)) break;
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
    if (all_ascii_letters(token)) return std::string(token);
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

bool has_meaningful_evidence(std::string_view query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config) {
  if (!config.enabled) return true;
  if (metrics.exact >= 1.0) return true;
  if (query == compared_text) return true;
  if (has_matched_alias &&
      shares_meaningful_token(query, compared_text, config.min_fuzzy_token_similarity)) {
    return true;
  }
  if (metrics.initialism >= 1.0 && query_is_initialism_like(query)) return true;
  if (config.reject_numeric_mismatch) {
    if (qualifier_pair_conflict(query, compared_text)) return false;
    if (meaningful_token_conflict(query, compared_text)) return false;
  }
  if (config.require_meaningful_token_evidence) {
    return shares_meaningful_token(query, compared_text, config.min_fuzzy_token_similarity);
  }
  return true;
}

}  // namespace vk
