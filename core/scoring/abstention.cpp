#include "core/scoring/abstention.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/similarity/distances.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Rule 5: the query reads as one initialism (one content token of 2-12 bytes that is not a
// generic word, or several one-byte content tokens such as "i b m").
bool query_is_initialism_like(std::string_view query) {
  std::size_t count = 0;
  std::string_view single;
  bool all_one_byte = true;
  for (std::string_view token : unicode::whitespace_tokens(query)) {
    if (is_ascii_digits(token) || is_filler_token(token)) continue;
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
