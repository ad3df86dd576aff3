/*
 * Decides whether a compared text gives enough evidence to answer a query by running the header's
 * numbered rules in order through evidence_decides. EvidenceQuery prepares the query side once:
 * its meaningful tokens, whether it reads as an initialism, its initialism keys and a
 * ConflictQuery. The overload that takes metrics reads the compared text without initials, since
 * metrics.initialism answers rule 5. The metric-free overload asks the compared text's initials
 * instead. The string_view overloads build a fresh EvidenceQuery for each call.
 */
#include "core/scoring/abstention.hpp"

#include <algorithm>

#include "core/base/ascii.hpp"
#include "core/base/utf8.hpp"
#include "core/normalize/initialism.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// Rule 5: the query reads as one initialism (one content token of 2-12 bytes that is not a
// generic word, or several one-byte content tokens such as "i b m").
bool query_is_initialism_like(std::string_view query) {
  // Digit runs and filler tokens are skipped, so "ibm 2" still counts one content token; `single`
  // keeps the last counted token, which is read only when exactly one was counted.
  std::size_t count = 0;
  std::string_view single;
  bool all_one_byte = true;
  for (std::string_view token : unicode::whitespace_tokens(query)) {
    if (is_ascii_digits(token) || is_filler_token(token)) continue;
    ++count;
    single = token;
    if (token.size() != 1) all_one_byte = false;
  }
  // E.g. "i b m" gives count 3, all one byte, so true; "ab cd" gives count 2 with longer tokens,
  // so false.
  if (count == 1) {
    return single.size() >= 2 && single.size() <= 12 && !is_generic_token(single);
  }
  return count >= 2 && all_one_byte;
}

}  // namespace

// Initialism keys are built only for an initialism-like query, so for any other the key vector
// stays empty and rule 5 never fires.
EvidenceQuery::EvidenceQuery(std::string_view query, DesignatorReading reading)
    : text_(query),
      initialism_like_(query_is_initialism_like(query)),
      initialism_keys_(initialism_like_ ? query_initialism_keys(query)
                                        : std::vector<std::string>()),
      conflicts_(
          query, reading,
          reading == DesignatorReading::kQuery ? LettersApart::kLetters : LettersApart::kNumber) {
  for (std::string_view token : meaningful_tokens(query))
    meaningful_.push_back(counted_token(token));
}

// A part is added only where a rule that reads it can run, so a disabled config asks the compared
// text for nothing.
EvidenceParts EvidenceQuery::parts_read(const AbstentionConfig& config) const noexcept {
  EvidenceParts parts = EvidenceParts::kNone;
  if (!config.enabled) return parts;
  if (!meaningful_.empty()) parts = parts | EvidenceParts::kTokens;
  if (config.reject_numeric_mismatch) parts = parts | conflicts_.parts_read();
  if (initialism_like_ && !initialism_keys_.empty()) parts = parts | EvidenceParts::kInitials;
  return parts;
}

bool EvidenceQuery::initialism_metric(const EvidenceText& compared) const {
  return std::any_of(initialism_keys_.begin(), initialism_keys_.end(),
                     [&](const std::string& key) { return compared.has_initialism_key(key); });
}

// A compared text with no meaningful tokens gives false without walking the query's tokens.
bool shares_meaningful_token(const EvidenceQuery& query, const EvidenceText& b, double threshold) {
  if (!b.has_meaningful_tokens()) return false;
  return std::any_of(query.meaningful_.begin(), query.meaningful_.end(),
                     [&](const CountedToken& x) { return b.has_token_matching(x, threshold); });
}

// The rules in order; `initialism()` gives the comparison's `initialism` metric and is called
// only when rule 5 reads it.
template <class Initialism>
bool evidence_decides(const EvidenceQuery& query, const EvidenceText& compared, bool exact,
                      const Initialism& initialism, bool has_matched_alias,
                      const AbstentionConfig& config) {
  // Rules 1 to 3: each accepts outright, before any token or conflict test.
  if (!config.enabled) return true;
  if (exact) return true;
  if (query.text_ == compared.text()) return true;
  // Rules 4 and 7 ask the same question; a candidate with a matched alias asks it once.
  const double threshold = config.min_fuzzy_token_similarity;
  // With a matched alias, rule 7 can only reject (it requires !has_matched_alias), so sharing a
  // token is asked here once and not again below.
  if (has_matched_alias && shares_meaningful_token(query, compared, threshold)) return true;
  // `initialism` is a callable evaluated only after initialism_like_ holds, so the metric-free
  // caller builds no initialism answer for other queries.
  if (query.initialism_like_ && initialism()) return true;
  // Conflicts are checked after the accepting rules and before rule 7, so a conflict withholds
  // even a candidate that shares a meaningful token.
  if (config.reject_numeric_mismatch) {
    if (qualifier_pair_conflict(query.conflicts_, compared)) return false;
    if (meaningful_token_conflict(query.conflicts_, compared)) return false;
  }
  if (config.require_meaningful_token_evidence) {
    return !has_matched_alias && (shares_meaningful_token(query, compared, threshold) ||
                                  (config.reject_numeric_mismatch &&
                                   (names_designators_abbreviated(query.conflicts_, compared) ||
                                    writes_lettered_number(query.conflicts_, compared))));
  }
  // Without the token-evidence requirement, a candidate that reaches here is accepted.
  return true;
}

bool has_meaningful_evidence(const EvidenceQuery& query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config) {
  const EvidenceText compared(compared_text,
                              without(query.parts_read(config), EvidenceParts::kInitials));
  return evidence_decides(
      query, compared, metrics.exact >= 1.0, [&] { return metrics.initialism >= 1.0; },
      has_matched_alias, config);
}

bool has_meaningful_evidence(const EvidenceQuery& query, const EvidenceText& compared,
                             bool has_matched_alias, const AbstentionConfig& config) {
  // `exact` is passed as false because byte-equality, the only case where it is 1, is already rule
  // 3.
  return evidence_decides(
      query, compared, /*exact=*/false, [&] { return query.initialism_metric(compared); },
      has_matched_alias, config);
}

bool shares_meaningful_token(std::string_view a, std::string_view b, double threshold) {
  const EvidenceQuery query(a);
  return shares_meaningful_token(query, EvidenceText(b, EvidenceParts::kTokens), threshold);
}

bool has_meaningful_evidence(std::string_view query, std::string_view compared_text,
                             const MetricVector& metrics, bool has_matched_alias,
                             const AbstentionConfig& config) {
  return has_meaningful_evidence(EvidenceQuery(query), compared_text, metrics, has_matched_alias,
                                 config);
}

}  // namespace vk
