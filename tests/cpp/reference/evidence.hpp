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

// The designators of `sentence` in groups, one per word that leads a number (a plural read as
// its singular), each holding that word's designators and those led by no word (the designators
// led by no word alone when no word leads any). b, a value found for `span`, conflicts when
// some group holds a designator about b (b or the span holds its number, the span is its one
// letter after the number, or b has its word, that word's singular or, for a word of four letters
// or more, a word one edit from it as a letter word) and b matches none of the group's: by some
// head, by such a word of b with the designator's letters, or by a designator of b that no word
// leads with its number and letters.
inline bool span_designator_conflict(std::string_view sentence, std::string_view span,
                                     std::string_view b) {
  const DesignatorSide side(b);
  const std::vector<NumberDesignator> unled = unled_designators(b);
  const std::vector<std::string> span_numbers = canonical_runs(span);
  const std::vector<SentenceDesignator> all = sentence_designators(sentence);
  const auto names_word = [&](const SentenceDesignator& d) {
    if (d.word().empty()) return false;
    if (side.is_word(d.word()) || (d.singular && side.is_word(*d.singular))) return true;
    return d.word().size() >= 4 &&
           std::any_of(side.words.begin(), side.words.end(), [&](const std::string& w) {
             return optimal_string_alignment(decode_utf8(d.word()), decode_utf8(w)) <= 1;
           });
  };
  const auto about = [&](const SentenceDesignator& d) {
    return side.has_number(d.number()) ||
           std::find(span_numbers.begin(), span_numbers.end(), d.number()) != span_numbers.end() ||
           (d.suffix().size() == 1 && span == d.suffix()) || names_word(d);
  };
  const auto matches = [&](const SentenceDesignator& d) {
    for (const NumberDesignator& r : d.readings)
      if (side.matches(r)) return true;
    for (const NumberDesignator& u : unled)
      if (u.number == d.number() && u.suffix == d.suffix()) return true;
    if (!side.has_number(d.number()) || !names_word(d)) return false;
    NumberDesignator r = d.readings.front();
    r.prefix.clear();
    return side.matches(r);  // its number and letters, led by anything
  };
  const auto base = [](const SentenceDesignator& d) { return d.singular ? *d.singular : d.word(); };
  const auto conflicts = [&](const std::vector<const SentenceDesignator*>& group) {
    bool is_about = false;
    bool matched = false;
    for (const SentenceDesignator* d : group) {
      is_about = is_about || about(*d);
      matched = matched || matches(*d);
    }
    return is_about && !matched;
  };
  bool led = false;
  for (const SentenceDesignator& d : all) {
    if (d.word().empty()) continue;
    led = true;
    std::vector<const SentenceDesignator*> group;
    for (const SentenceDesignator& e : all)
      if (e.word().empty() || base(e) == base(d)) group.push_back(&e);
    if (conflicts(group)) return true;
  }
  if (led) return false;
  std::vector<const SentenceDesignator*> group;
  for (const SentenceDesignator& e : all) group.push_back(&e);
  return conflicts(group);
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
