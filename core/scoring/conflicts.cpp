#include "core/scoring/conflicts.hpp"

#include <algorithm>
#include <string>
#include <vector>

#include "core/normalize/key_variants.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/qualifier_numbers.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

// The digit runs of a text, each without leading zeros.
std::vector<std::string> canonical_digit_runs(std::string_view text) {
  std::vector<std::string> runs = digit_runs(text);
  for (std::string& run : runs) run = std::string(detail::without_leading_zeros(run));
  return runs;
}

bool same_pair(const QualifierNumber& x, const QualifierNumber& y) {
  return x.word == y.word && x.number == y.number;
}

bool starts_with(std::string_view s, std::string_view p) {
  return s.substr(0, p.size()) == p;
}
bool ends_with(std::string_view s, std::string_view p) {
  return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

bool designator_conflict(const std::vector<NumberDesignator>& wanted, std::string_view b);

// Whether no digit run of b (canonical) equals one of `left`, both sides having runs.
bool numeric_conflict(const std::vector<std::string>& left, std::string_view b) {
  if (left.empty()) return false;
  const std::vector<std::string> right = canonical_digit_runs(b);
  if (right.empty()) return false;
  for (const std::string& x : left) {
    if (std::find(right.begin(), right.end(), x) != right.end()) return false;
  }
  return true;
}

}  // namespace

ConflictQuery::ConflictQuery(std::string_view a)
    : pairs(qualifier_number_pairs(a)),
      numbers(canonical_digit_runs(a)),
      designators(number_designators(a)) {}

bool numeric_token_conflict(std::string_view a, std::string_view b) {
  return numeric_conflict(canonical_digit_runs(a), b);
}

bool qualifier_pair_conflict(std::string_view a, std::string_view b) {
  return qualifier_pair_conflict(ConflictQuery(a), b);
}

bool qualifier_pair_conflict(const ConflictQuery& a, std::string_view b) {
  const std::vector<QualifierNumber>& wanted = a.pairs;
  if (wanted.empty()) return numeric_conflict(a.numbers, b);
  const std::vector<QualifierNumber> offered = qualifier_number_pairs(b);
  if (offered.empty()) return true;
  for (const QualifierNumber& p : wanted) {
    const bool present = std::any_of(offered.begin(), offered.end(),
                                     [&](const QualifierNumber& q) { return same_pair(p, q); });
    if (!present) return true;
  }
  return numeric_conflict(a.numbers, b);
}

bool nonexistent_mention_conflict(std::string_view a, std::string_view b) {
  if (!mentions_nonexistent(normalize_text(a))) return false;
  return !mentions_nonexistent(normalize_text(b));
}

bool bare_qualifier_conflict(std::string_view a, std::string_view b) {
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  if (tokens.size() != 1) return false;
  const std::optional<std::string_view> word = canonical_qualifier_word(tokens[0]);
  if (!word) return false;
  const std::vector<QualifierNumber> pairs = qualifier_number_pairs(a);
  return std::any_of(pairs.begin(), pairs.end(),
                     [&](const QualifierNumber& p) { return p.word == *word; });
}

bool qualifier_number_mismatch(std::string_view a, std::string_view b) {
  const std::vector<QualifierNumber> offered = qualifier_number_pairs(b);
  if (offered.empty()) return false;
  const std::vector<QualifierNumber> wanted = qualifier_number_pairs(a);
  for (const QualifierNumber& q : offered) {
    for (const QualifierNumber& p : wanted) {
      if (q.word == p.word && q.number != p.number) return true;
    }
  }
  return false;
}

bool meaningful_token_conflict(std::string_view a, std::string_view b) {
  const std::vector<NumberDesignator> wanted = number_designators(a);
  return designator_conflict(wanted, b);
}

bool meaningful_token_conflict(const ConflictQuery& a, std::string_view b) {
  return designator_conflict(a.designators, b);
}

namespace {

bool designator_conflict(const std::vector<NumberDesignator>& wanted, std::string_view b) {
  if (wanted.empty()) return false;

  const std::vector<NumberDesignator> offered = number_designators(b);
  const std::vector<std::string> numbers = canonical_digit_runs(b);
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(b);
  std::vector<std::string> words;
  std::size_t pos = 0;
  while (std::optional<std::string> w = next_letter_token(tokens, pos))
    words.push_back(std::move(*w));
  std::string joined;
  for (const std::string& w : words) joined += w;

  const auto is_word = [&](const std::string& s) {
    return std::find(words.begin(), words.end(), s) != words.end();
  };
  for (const NumberDesignator& r : wanted) {
    bool matched = std::find(offered.begin(), offered.end(), r) != offered.end();
    if (!matched && !numbers.empty() &&
        std::find(numbers.begin(), numbers.end(), r.number) != numbers.end()) {
      const bool prefix_ok = r.prefix.empty() || is_word(r.prefix) || starts_with(joined, r.prefix);
      const bool suffix_ok = r.suffix.empty() || is_word(r.suffix) || ends_with(joined, r.suffix);
      matched = prefix_ok && suffix_ok;
    }
    if (!matched) return true;
  }
  return false;
}

}  // namespace

}  // namespace vk
