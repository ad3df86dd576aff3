#include "core/scoring/abstention.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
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

// tokens_match with the character counts at hand: pairs whose counts alone keep the
// similarity below the threshold are not measured. For d >= |cx - cy| the similarity
// 1 - d / m is at most 1 - |cx - cy| / m (both steps of the computation are monotonic), so the
// bound never drops a pair that the distance would keep.
bool counted_tokens_match(std::string_view x, std::size_t x_chars, std::string_view y,
                          std::size_t y_chars, double threshold) {
  if (x == y) return true;
  const std::string_view shorter = x.size() <= y.size() ? x : y;
  const std::string_view longer = x.size() <= y.size() ? y : x;
  if (longer.size() <= 3) return false;
  if (shorter.size() >= 4 && longer.substr(0, shorter.size()) == shorter) return true;
  const std::size_t most = std::max(x_chars, y_chars);
  const std::size_t apart = x_chars > y_chars ? x_chars - y_chars : y_chars - x_chars;
  if (!(1.0 - static_cast<double>(apart) / static_cast<double>(most) >= threshold)) return false;
  return damerau_levenshtein_similarity(x, y) >= threshold;
}

}  // namespace

EvidenceQuery::EvidenceQuery(std::string_view query) : text_(query), conflicts_(query) {
  for (std::string_view token : meaningful_tokens(query))
    meaningful_.push_back(Token{token, utf8_length(token)});
  initialism_like_ = query_is_initialism_like(query);
}

bool shares_meaningful_token(const EvidenceQuery& query, std::string_view b, double threshold) {
  if (query.meaningful_.empty()) return false;
  const std::vector<std::string_view> right = meaningful_tokens(b);
  if (right.empty()) return false;
  std::vector<std::size_t> right_chars(right.size());
  for (std::size_t i = 0; i < right.size(); ++i) right_chars[i] = utf8_length(right[i]);
  for (const EvidenceQuery::Token& x : query.meaningful_) {
    for (std::size_t i = 0; i < right.size(); ++i) {
      if (counted_tokens_match(x.text, x.chars, right[i], right_chars[i], threshold)) return true;
    }
  }
  return false;
}

bool has_meaningful_evidence(const EvidenceQuery& query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config) {
  if (!config.enabled) return true;
  if (metrics.exact >= 1.0) return true;
  if (query.text_ == compared_text) return true;
  // Rules 4 and 7 ask the same question; a candidate with a matched alias asks it once.
  const double threshold = config.min_fuzzy_token_similarity;
  if (has_matched_alias && shares_meaningful_token(query, compared_text, threshold)) return true;
  if (metrics.initialism >= 1.0 && query.initialism_like_) return true;
  if (config.reject_numeric_mismatch) {
    if (qualifier_pair_conflict(query.conflicts_, compared_text)) return false;
    if (meaningful_token_conflict(query.conflicts_, compared_text)) return false;
  }
  if (config.require_meaningful_token_evidence) {
    return !has_matched_alias && shares_meaningful_token(query, compared_text, threshold);
  }
  return true;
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
