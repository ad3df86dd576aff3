// core/pipeline/resolver_input.hpp
//
// What the EntityResolver constructors read from their inputs before a build: alias texts,
// numeric prior and frequency cells, key and column names, and the stored priors made from them.
// Shared by the records constructor, the CSV constructor and the catalog's alias entries, so each
// input is read and refused with the same words. Every failure is an ArgumentError.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"

namespace vk {

// Without a separator (or with an empty one) the trimmed text as one alias (none when empty);
// otherwise the pieces between separators (a separator may be longer than one character),
// trimmed, empty pieces dropped.
std::vector<std::string> split_aliases(std::string_view text,
                                       std::optional<std::string_view> separator);

// Trims each alias and drops empty ones and exact repeats, keeping first-seen order.
std::vector<std::string> clean_alias_list(std::vector<std::string> aliases);

// A prior or frequency cell. Trimmed blank text: absent. Otherwise a decimal number (sign,
// digits with an optional point, an optional exponent; also inf, infinity and nan in any case),
// read in the C locale whatever the process's locale, which must then pass numeric_weight.
// "numeric prior/frequency value must parse as a number" for any other text.
ArgumentResult<std::optional<double>> parse_numeric_weight(std::string_view text);

// A prior or frequency given as a number: "numeric prior/frequency value must be a finite
// non-negative number" unless it is 0 (either sign) or positive and finite.
ArgumentResult<std::optional<double>> numeric_weight(double value);

// Frequencies summed per normal form become priors ln f / ln fmax (capped at 1) for every sum
// above 1; nothing when the largest sum is not above 1. Frequencies that are not above 0 and
// values whose normal form is empty are skipped. A prior names the first spelling seen of its
// normal form; priors follow the first-seen order of the normal forms.
std::vector<Prior> priors_from_frequencies(
    const std::vector<std::pair<std::string, double>>& frequencies);

// A key or column name after trimming; absent or blank means none is in force.
std::optional<std::string> trimmed_name(std::optional<std::string_view> name);

// "provide either a prior score key/column or a frequency key/column, not both" when both are
// in force.
ArgumentResult<void> check_one_weight_source(const std::optional<std::string>& prior_name,
                                             const std::optional<std::string>& frequency_name);

// What from_records and from_csv collect, each list in input order.
struct CollectedEntries {
  std::vector<PipelineEntry> entries;
  std::vector<Prior> score_priors;
  std::vector<std::pair<std::string, double>> frequencies;

  // A value's prior score, which must lie between 0.0 and 1.0 inclusive ("prior score must be
  // between 0.0 and 1.0" otherwise).
  ArgumentResult<void> add_score_prior(std::string value, double score);

  // The priors the resolver stores: the score priors when there are any, otherwise
  // priors_from_frequencies of the frequencies. Leaves both lists empty.
  std::vector<Prior> take_stored_priors();
};

}  // namespace vk
