// compute_metrics written out from the definition of each measure, with ordered containers and
// the reference distances; the fast form must agree with it exactly.
#pragma once

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/phonetic/double_metaphone.hpp"
#include "core/phonetic/soundex.hpp"
#include "core/similarity/metrics.hpp"
#include "core/unicode/unicode.hpp"
#include "tests/cpp/reference/distances.hpp"

namespace vk::reference {

// Lengths and edit distances are counted in code points, not bytes.
inline MetricVector metrics(std::string_view a, std::string_view b) {
  MetricVector v;
  const std::u32string ca = decode_utf8(a);
  const std::u32string cb = decode_utf8(b);
  const double longest = static_cast<double>(std::max(ca.size(), cb.size()));
  const bool both_empty = ca.empty() && cb.empty();
  v.exact = a == b ? 1.0 : 0.0;
  // When both strings are empty the score is 1, which avoids 0/0. Example: "abc" against "abd" has
  // distance 1 and longest 3, giving 1 - 1/3 ≈ 0.667.
  v.levenshtein = both_empty ? 1.0 : 1.0 - reference::levenshtein(ca, cb) / longest;
  v.jaro_winkler = reference::jaro_winkler(ca, cb);

  // If either text has no tokens, `token_overlap` and `phonetic` keep the values `MetricVector`
  // starts with.
  const std::vector<std::string_view> ta = unicode::whitespace_tokens(a);
  const std::vector<std::string_view> tb = unicode::whitespace_tokens(b);
  if (!ta.empty() && !tb.empty()) {
    // A matching first token scores 0.3 and a matching last token 0.7. Example: "acme corp"
    // against "acme inc" gives a positional score of 0.3 and a Dice score of 2·1/(2+2) = 0.5, so
    // the result is 0.5.
    double positional =
        (ta.front() == tb.front() ? 0.3 : 0.0) + (ta.back() == tb.back() ? 0.7 : 0.0);
    const std::set<std::string_view> sa(ta.begin(), ta.end());
    const std::set<std::string_view> sb(tb.begin(), tb.end());
    std::size_t shared = 0;
    for (const auto& t : sa) shared += sb.count(t);
    v.token_overlap =
        std::max(positional, 2.0 * shared / static_cast<double>(sa.size() + sb.size()));
    const DoubleMetaphoneCodes qa = double_metaphone(ta.back());
    const DoubleMetaphoneCodes qb = double_metaphone(tb.back());
    v.phonetic = qa.primary == qb.primary                                   ? 1.0
                 : qa.primary == qb.alternate || qa.alternate == qb.primary ? 0.5
                                                                            : 0.0;
  }

  std::map<std::u32string, double> ma, mb;
  // Trigrams are counted over code points, so a text shorter than three code points has none.
  for (std::size_t i = 0; i + 3 <= ca.size(); ++i) ma[ca.substr(i, 3)] += 1.0;
  for (std::size_t i = 0; i + 3 <= cb.size(); ++i) mb[cb.substr(i, 3)] += 1.0;
  // If neither text has trigrams, exact equality decides both scores. If only one text has
  // trigrams, both scores keep their initial values.
  if (ma.empty() && mb.empty()) {
    v.trigram = v.ngram_cosine = a == b ? 1.0 : 0.0;
  } else if (!ma.empty() && !mb.empty()) {
    std::size_t shared = 0;
    double dot = 0.0, na = 0.0, nb = 0.0;
    for (const auto& [t, count] : ma) {
      na += count * count;
      if (const auto it = mb.find(t); it != mb.end()) {
        ++shared;
        dot += count * it->second;
      }
    }
    for (const auto& [t, count] : mb) nb += count * count;
    // Jaccard over distinct trigrams, with cosine over their counts. Example: "abcd" against
    // "bcde" shares only "bcd", giving 1/(2+2-1) = 1/3, and the cosine is 1/(√2·√2) = 0.5.
    v.trigram = static_cast<double>(shared) / static_cast<double>(ma.size() + mb.size() - shared);
    v.ngram_cosine = std::clamp(dot / (std::sqrt(nb) * std::sqrt(na)), 0.0, 1.0);
  }

  const std::string sa = soundex_code(a);
  const std::string sb = soundex_code(b);
  // Two empty codes never count as a match.
  v.soundex = !sa.empty() && !sb.empty() && sa == sb ? 1.0 : 0.0;
  v.initialism = initialism_metric(a, b) ? 1.0 : 0.0;
  v.damerau_levenshtein = both_empty ? 1.0 : 1.0 - reference::damerau_levenshtein(ca, cb) / longest;
  v.lcs_ratio = both_empty ? 1.0 : reference::lcs_length(ca, cb) / longest;
  if (a == b) {
    v.prefix_suffix = 1.0;
  } else {
    // The common suffix is capped at shorter − p, so it never overlaps the common prefix. Example:
    // "abcx" against "abdx" gives p = 2 and s = 1, so the score is 3/(2·4) = 0.375.
    const std::size_t shorter = std::min(ca.size(), cb.size());
    std::size_t p = 0, s = 0;
    while (p < shorter && ca[p] == cb[p]) ++p;
    while (s < shorter - p && ca[ca.size() - 1 - s] == cb[cb.size() - 1 - s]) ++s;
    v.prefix_suffix = static_cast<double>(p + s) / (2.0 * longest);
  }
  return v;
}

}  // namespace vk::reference
