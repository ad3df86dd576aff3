/*
 * Reads raw resolver inputs into the shapes a build needs. Alias cells are split, trimmed and
 * deduplicated; numeric cells are parsed in C-locale decimal form and range-checked; and frequency
 * lists are folded into log-scaled priors. CollectedEntries gathers a constructor's entries, score
 * priors and frequencies. take_stored_priors prefers score priors over frequencies and empties
 * both lists, so a second call returns no priors.
 */
#include "core/pipeline/resolver_input.hpp"

#include <locale.h>  // newlocale, strtod_l

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/base/decimal.hpp"
#include "core/base/hash_table.hpp"
#include "core/normalize/normalize.hpp"
#include "core/normalize/trim.hpp"

namespace vk {
namespace {

bool is_unit_interval(double v) {
  return std::isfinite(v) && v >= 0.0 && v <= 1.0;
}

// Only the text side is lowered, and only A-Z, so `word` must be given in lower case; "NaN"
// matches "nan".
bool equals_ascii_lower(std::string_view text, std::string_view word) {
  if (text.size() != word.size()) return false;
  for (std::size_t k = 0; k < text.size(); ++k) {
    char c = text[k];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != word[k]) return false;
  }
  return true;
}

}  // namespace

std::vector<std::string> split_aliases(std::string_view text,
                                       std::optional<std::string_view> separator) {
  std::vector<std::string> out;
  // An empty separator is found at every position and would never advance `start`, so it is
  // treated as no separator.
  if (!separator || separator->empty()) {
    std::string_view alias = trim_white_space(text);
    if (!alias.empty()) out.emplace_back(alias);
    return out;
  }
  std::size_t start = 0;
  while (true) {
    // Example with separator ";": "a; b;;c;" gives "a", "b", "c", with the empty middle and
    // trailing pieces dropped.
    std::size_t at = text.find(*separator, start);
    std::string_view piece = trim_white_space(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (!piece.empty()) out.emplace_back(piece);
    if (at == std::string_view::npos) break;
    start = at + separator->size();
  }
  return out;
}

std::vector<std::string> clean_alias_list(std::vector<std::string> aliases) {
  std::vector<std::string> out;
  // Reserved up front so that `out` never reallocates and the views in `seen` stay valid.
  out.reserve(aliases.size());
  HashSet<std::string_view> seen;
  for (std::string& alias : aliases) {
    std::string_view trimmed = trim_white_space(alias);
    // Repeats are judged after trimming and by case: " A" and "A " are one alias, while "a" and
    // "A" are two.
    if (trimmed.empty() || seen.contains(trimmed)) continue;
    out.emplace_back(trimmed);
    seen.insert(out.back());
  }
  return out;
}

ArgumentResult<std::optional<double>> parse_numeric_weight(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::optional<double>();
  // Decimal form only: strtod alone would also take hex floats and stop early.
  const bool negative = trimmed[0] == '-';
  std::string_view body = trimmed.substr(trimmed[0] == '+' || negative ? 1 : 0);
  double value = 0.0;
  if (equals_ascii_lower(body, "nan")) {
    // The special words parse here, and numeric_weight then refuses every one of them, so "inf"
    // gets the non-negative message rather than the parse message.
    value = negative ? -std::nan("") : std::nan("");
  } else if (equals_ascii_lower(body, "inf") || equals_ascii_lower(body, "infinity")) {
    value = negative ? -HUGE_VAL : HUGE_VAL;
  } else if (is_decimal_number(trimmed)) {
    // The C locale, whatever locale the caller's process set: "0.5" always has a point.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    // strtod_l needs a NUL-terminated string, which a string_view does not promise.
    const std::string copy(trimmed);
    value = strtod_l(copy.c_str(), nullptr, c_locale);  // overflow gives +-HUGE_VAL, refused below
  } else {
    return ArgumentError{"numeric prior/frequency value must parse as a number"};
  }
  return numeric_weight(value);
}

ArgumentResult<std::optional<double>> numeric_weight(double value) {
  // -0.0 compares equal to 0.0, so it passes and is returned as given.
  if (!std::isfinite(value) || !(value >= 0.0)) {
    return ArgumentError{"numeric prior/frequency value must be a finite non-negative number"};
  }
  return std::optional<double>(value);
}

std::vector<Prior> priors_from_frequencies(
    const std::vector<std::pair<std::string, double>>& frequencies) {
  struct Sum {
    const std::string* value;  // the first spelling seen, reported as the prior's value
    double total;
  };
  std::vector<Sum> sums;
  HashMap<std::string, std::size_t> slot;
  for (const auto& [value, frequency] : frequencies) {
    // The negated test skips zero, negatives and NaN alike.
    if (!(frequency > 0.0)) continue;
    std::string normal = normalize_text(value);
    if (normal.empty()) continue;
    // slot maps a normal form to its index in sums. For example, two spellings that share a normal
    // form, with frequencies 3 and 5, make one Sum of 8 under the first spelling.
    auto [it, inserted] = slot.try_emplace(std::move(normal), sums.size());
    if (inserted) {
      // Keeps a pointer into `frequencies`, which outlives `sums`; the text is copied only when a
      // prior is made.
      sums.push_back({&value, frequency});
    } else {
      sums[it->second].total += frequency;
    }
  }
  double fmax = 0.0;
  for (const Sum& s : sums) fmax = std::max(fmax, s.total);
  std::vector<Prior> priors;
  // log_max is positive only when fmax is above 1, so otherwise no prior is made.
  if (!(fmax > 1.0)) return priors;
  const double log_max = std::log(fmax);
  for (const Sum& s : sums) {
    // Example: fmax 100 and a sum of 10 give ln 10 / ln 100 = 0.5, and the largest sum scores 1. A
    // sum not above 1 would score 0 or less, so it is left out.
    if (!(s.total > 1.0)) continue;
    Prior prior;
    prior.value = *s.value;
    prior.score = std::min(std::log(s.total) / log_max, 1.0);
    priors.push_back(std::move(prior));
  }
  return priors;
}

std::optional<std::string> trimmed_name(std::optional<std::string_view> name) {
  if (!name) return std::nullopt;
  std::string_view trimmed = trim_white_space(*name);
  if (trimmed.empty()) return std::nullopt;
  return std::string(trimmed);
}

ArgumentResult<void> check_one_weight_source(const std::optional<std::string>& prior_name,
                                             const std::optional<std::string>& frequency_name) {
  // Passes when either name is absent, including when both are absent.
  if (!prior_name || !frequency_name) return {};
  return ArgumentError{
      "provide either a prior score key/column or a frequency key/column, not both"};
}

ArgumentResult<void> CollectedEntries::add_score_prior(std::string value, double score) {
  // Both bounds are inclusive; NaN and infinities fail.
  if (!is_unit_interval(score)) return ArgumentError{"prior score must be between 0.0 and 1.0"};
  score_priors.push_back(Prior{std::move(value), score, std::nullopt, std::nullopt});
  return {};
}

std::vector<Prior> CollectedEntries::take_stored_priors() {
  // Score priors take precedence: when any was added, the frequencies are discarded, not merged.
  std::vector<Prior> priors =
      !score_priors.empty() ? std::move(score_priors) : priors_from_frequencies(frequencies);
  // A moved-from vector is valid but unspecified, so clearing makes both lists definitely empty.
  score_priors.clear();
  frequencies.clear();
  return priors;
}

}  // namespace vk
