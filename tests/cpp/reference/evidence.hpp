// Plain versions of the abstention evidence test and the two conflict tests it applies, each
// written the way its definition reads: every token of the compared text against every
// meaningful token of the query, the candidate side's runs, pairs and designators recomputed
// per call, the distance in full.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/key_variants.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/similarity/metrics.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/distances.hpp"

namespace vk::reference {

inline bool tokens_match(std::string_view x, std::string_view y, double threshold) {
  if (x == y) return true;
  const std::string_view shorter = x.size() <= y.size() ? x : y;
  const std::string_view longer = x.size() <= y.size() ? y : x;
  if (longer.size() <= 3) return false;
  if (shorter.size() >= 4 && longer.substr(0, shorter.size()) == shorter) return true;
  const std::u32string a = decode_utf8(x);
  const std::u32string b = decode_utf8(y);
  const double m = static_cast<double>(std::max(a.size(), b.size()));
  return 1.0 - static_cast<double>(damerau_levenshtein(a, b)) / m >= threshold;
}

inline bool shares_meaningful_token(std::string_view a, std::string_view b, double threshold) {
  const std::vector<std::string_view> left = meaningful_tokens(a);
  const std::vector<std::string_view> right = meaningful_tokens(b);
  for (std::string_view x : left)
    for (std::string_view y : right)
      if (tokens_match(x, y, threshold)) return true;
  return false;
}

inline std::vector<std::string> canonical_runs(std::string_view text) {
  std::vector<std::string> runs;
  for (const std::string& run : digit_runs(text))
    runs.emplace_back(detail::without_leading_zeros(run));
  return runs;
}

inline bool numeric_token_conflict(std::string_view a, std::string_view b) {
  const std::vector<std::string> left = canonical_runs(a);
  const std::vector<std::string> right = canonical_runs(b);
  if (left.empty() || right.empty()) return false;
  for (const std::string& x : left)
    if (std::find(right.begin(), right.end(), x) != right.end()) return false;
  return true;
}

inline bool qualifier_pair_conflict(std::string_view a, std::string_view b) {
  const std::vector<QualifierNumber> wanted = qualifier_number_pairs(a);
  if (wanted.empty()) return numeric_token_conflict(a, b);
  const std::vector<QualifierNumber> offered = qualifier_number_pairs(b);
  if (offered.empty()) return true;
  for (const QualifierNumber& p : wanted)
    if (std::find(offered.begin(), offered.end(), p) == offered.end()) return true;
  return numeric_token_conflict(a, b);
}

// The candidate side of the designator tests: b's designators, numbers and letter words.
struct DesignatorSide {
  explicit DesignatorSide(std::string_view b)
      : offered(number_designators(b)), numbers(canonical_runs(b)) {
    for (std::string_view token : unicode::whitespace_tokens(b)) {
      if (!is_ascii_letters(token)) continue;
      words.emplace_back(token);
      joined += token;
    }
  }
  bool has_number(const std::string& n) const {
    return std::find(numbers.begin(), numbers.end(), n) != numbers.end();
  }
  bool is_word(const std::string& s) const {
    return std::find(words.begin(), words.end(), s) != words.end();
  }
  bool matches(const NumberDesignator& r) const {
    if (std::find(offered.begin(), offered.end(), r) != offered.end()) return true;
    if (!has_number(r.number)) return false;
    const bool prefix_ok = r.prefix.empty() || is_word(r.prefix) || joined.starts_with(r.prefix);
    const bool follows = std::any_of(
        offered.begin(), offered.end(),
        [&](const NumberDesignator& o) { return o.number == r.number && o.suffix == r.suffix; });
    const bool suffix_ok =
        r.suffix.empty() || is_word(r.suffix) || joined.ends_with(r.suffix) || follows;
    return prefix_ok && suffix_ok;
  }

  std::vector<NumberDesignator> offered;
  std::vector<std::string> numbers;
  std::vector<std::string> words;
  std::string joined;
};

inline bool meaningful_token_conflict(std::string_view a, std::string_view b) {
  const DesignatorSide side(b);
  for (const NumberDesignator& r : number_designators(a))
    if (!side.matches(r)) return true;
  return false;
}

// The designators of `sentence` about b, a value found for `span` (b or the span holds the
// number, the span is its one letter after the number, or b has the nearest head as a letter
// word): b conflicts when there are some and it
// matches none of them, each by some head.
inline bool span_designator_conflict(std::string_view sentence, std::string_view span,
                                     std::string_view b) {
  const DesignatorSide side(b);
  const std::vector<std::string> span_numbers = canonical_runs(span);
  bool about_any = false;
  bool matched_any = false;
  for (const SentenceDesignator& d : sentence_designators(sentence)) {
    const NumberDesignator& nearest = d.readings.front();
    const bool about =
        side.has_number(nearest.number) ||
        std::find(span_numbers.begin(), span_numbers.end(), nearest.number) != span_numbers.end() ||
        (nearest.suffix.size() == 1 && span == nearest.suffix) ||
        (!nearest.prefix.empty() && side.is_word(nearest.prefix));
    if (!about) continue;
    about_any = true;
    for (const NumberDesignator& r : d.readings) matched_any = matched_any || side.matches(r);
  }
  return about_any && !matched_any;
}

inline bool has_meaningful_evidence(std::string_view query, std::string_view compared,
                                    const MetricVector& metrics, bool alias,
                                    const AbstentionConfig& config) {
  if (!config.enabled) return true;
  if (metrics.exact >= 1.0) return true;
  if (query == compared) return true;
  const double t = config.min_fuzzy_token_similarity;
  if (alias && shares_meaningful_token(query, compared, t)) return true;
  if (metrics.initialism >= 1.0) {
    std::vector<std::string_view> content;
    for (std::string_view token : unicode::whitespace_tokens(query))
      if (!is_ascii_digits(token) && !is_filler_token(token)) content.push_back(token);
    if (content.size() == 1 && content[0].size() >= 2 && content[0].size() <= 12 &&
        !is_generic_token(content[0])) {
      return true;
    }
    if (content.size() >= 2 && std::all_of(content.begin(), content.end(),
                                           [](std::string_view t) { return t.size() == 1; })) {
      return true;
    }
  }
  if (config.reject_numeric_mismatch) {
    if (qualifier_pair_conflict(query, compared)) return false;
    if (meaningful_token_conflict(query, compared)) return false;
  }
  if (config.require_meaningful_token_evidence) return shares_meaningful_token(query, compared, t);
  return true;
}

}  // namespace vk::reference
