// db/resolve/catalog_candidate.hpp
//
// The records of a catalog-wide resolve: CatalogResolveOptions (one call's options, settled from
// the resolve methods' arguments by resolve_arguments.hpp), CatalogResolveMode (how each field's
// resolver is asked), CatalogResolveEngine (which engine a method runs) and CatalogCandidate
// (one ranked candidate, shown by the candidate dict in its field order). Plain records that own
// their data.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "core/pipeline/prior_context.hpp"
#include "core/pipeline/priors.hpp"
#include "core/scoring/conflicts.hpp"
#include "core/scoring/finish.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_evidence.hpp"
#include "db/resolve/catalog_preferences.hpp"

namespace vk::db {

// The one check of top_n: "top_n must be greater than 0".
ArgumentResult<void> check_top_n(std::uint64_t top_n);

struct CatalogResolveOptions {
  std::optional<std::string> table;  // target table filter, as the caller wrote it
  std::optional<std::string> field;  // target field filter, as the caller wrote it
  std::optional<SemanticType> semantic_type;
  std::uint64_t top_n = 5;  // the final list's length; must be above 0 (catalog_resolve.hpp)
  bool include_explanations = false;
  // Handed to the field resolvers; when absent each resolver's stored floor applies.
  std::optional<double> min_raw_score;
  std::optional<std::vector<Prior>> priors;  // in input order
  PriorOptions prior_options;                // the call's years and margins
  CatalogPreferences preferences;
  std::uint64_t max_span_tokens = 6;  // read only by the span search
};

// How each field's resolver is asked; the values are fixed.
enum class CatalogResolveMode : std::uint8_t {
  kExactOnly = 0,    // the exact normalised-match pass alone
  kTokenLookup = 1,  // the token and code lookup pass alone, for texts of two or more tokens
  kFullCascade = 2,  // the resolver's whole cascade of passes
};

// What a field keeps of a long value (long_values.hpp).
struct LongValue;

// Which engine answers a resolve method: the whole text through resolve_catalog (the resolve
// methods), or the span search (the resolve_anywhere methods).
enum class CatalogResolveEngine : bool { kWholeText, kSpans };

// How a value of a whole text stands to the text's words, which rule J of the rerank reads: the
// text writes it word for word (its normal form, or its matched alias's, is a run of the text's
// words), or, where such values write every word of the text between them, it is found by its
// spelling alone; kOther elsewhere, in a span search and for a long value.
enum class WrittenIn : std::uint8_t { kOther, kWordForWord, kBySpelling };

struct CatalogCandidate {
  ResolverCandidate resolver_candidate;
  std::string table;  // as the field's index entry keeps it
  std::string field;  // as the field's index entry keeps it
  SemanticType semantic_type = SemanticType::kUnknown;
  FieldSummary field_summary;                    // a copy of the field's index entry's
  std::uint64_t field_resolver_value_count = 0;  // the stored resolver's persisted value count
  // The value's count in the field's sampled value counts (byte-equal text), and that count
  // divided by field_sampled_value_row_count when the row count is not 0.
  std::optional<std::uint64_t> sampled_value_count;
  std::optional<double> sampled_value_frequency;
  std::string matched_text;  // the query, or the span of a span search
  double ranking_score = 0.0;
  PreferenceEvidence preference;
  ContextValueEvidence context_value_evidence;
  QueryContextEvidence query_context;
  double alias_evidence_boost = 0.0;
  std::vector<FieldAlias> matched_alias_evidence;  // empty without a matched alias
  // What the field keeps of the value when it is a long one, for the steps after its evidence
  // (the rerank, the ambiguity group), which read it in place of the value; null otherwise.
  std::shared_ptr<const LongValue> long_value;
  // In a span search, how the value reads the sentence's words after numbers that may be their
  // letters or none (letters_read, core/scoring/conflicts.hpp), which rule G of the rerank reads.
  LettersRead letters_read = LettersRead::kOther;
  // In a span search, whether a span that found the value writes it whole: each of its numbered
  // parts under its word (writes_whole, candidate_conflicts.hpp), which rule H of the rerank
  // reads. Kept where the value is found through several spans and one of them writes it so.
  bool written_whole = false;
  // In a span search, whether the value is found only through an ordinary word of the sentence:
  // as a code that the word spells ('FLY' through 'fly' of 'we fly from Boston'), or, by a span
  // of that word alone, as anything but the word itself ('Mae Hong Son' through 'son'). Rule I of
  // the rerank places such a value after every other (span_search.hpp). Cleared where the value
  // is found through another span as well.
  bool through_ordinary_word = false;
  // In a span search, whether the value is found through an alias written as a code by words that
  // the caller did not write in capitals ('yen' beside 'YEN', the code that names 'Estevan Airport'
  // as an alias), which rule E reads as another field's value. Kept where a copy of the value has
  // it.
  bool code_alias_in_small_letters = false;
  WrittenIn written_in = WrittenIn::kOther;  // rule J
  // In a whole text that writes a designator or a number with letters, whether the value writes a
  // part whose word no word of the text names (leaves_a_part, candidate_conflicts.hpp), which rule
  // K of the rerank reads.
  bool leaves_a_part = false;
};

// The normal form of the candidate's value: the one its field keeps of a long value, else made
// in `storage`.
std::string_view value_normal_form(const CatalogCandidate& candidate, std::string& storage);

// Sets the field members of a candidate from its field's index entry (the summary, and the
// persisted value count as field_resolver_value_count) and the sampled value members from the
// entry's value counts for the candidate's value.
void copy_field_facts(const FieldIndexEntry& entry, CatalogCandidate& candidate);

}  // namespace vk::db
