// core/scoring/resolve.hpp
//
// Resolving queries against one resolver (a MappingPipeline).
//
// resolve_query normalises the text and tries a fixed cascade of passes; the first pass that
// yields a candidate is finished into the answer (finish.hpp):
//    1. exact: the normal form in the ExactMatchTable, scored against itself;
//    2. qualifier-number key          (canonicalize_qualifier_numbers, qualifier_number_map);
//  3-9. derived forms: the normal form in the apostrophe, punctuation, ampersand, legal-form,
//       value-alias, doing-business-as and transliteration maps;
//   10. word order                    (sorted_token_key, word_order_map)         + evidence;
//   11. alphanumeric code key         (alphanumeric_code_key, alphanumeric_code_map);
//   12. zero-stripped code key        (lookup_code_key_candidates);
//   13. token and code lookup         (lookup_code_token_candidates)             + evidence;
//       no value shares all the query's code tokens and abstention rejects numeric mismatches:
//       the empty answer, without the fuzzy pass;
//   14. fuzzy                         (generate_candidates)                      + evidence;
//       always finished, even without candidates.
// Every pass applies the raw-score floor; an exact match below the floor lets the cascade go
// on. A lookup list longer than lookup_limit skips its pass whole. Only a query that gets past
// the exact pass builds the resolver's lookup tables.
//
// Nothing here fails: every text gets an answer, possibly empty, that carries the text exactly
// as passed in.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/pipeline/pipeline.hpp"
#include "core/pipeline/priors.hpp"
#include "core/scoring/evidence_words.hpp"
#include "core/scoring/finish.hpp"
#include "core/scoring/query_reading.hpp"

namespace vk {

// The three-state explanation flag of a request.
enum class ExplanationSetting : std::uint8_t {
  kOff = 0,
  kOn = 1,
  kResolverDefault = 2,  // not given: the resolver's default_include_explanations
};

struct ResolveRequest {
  std::optional<MappingWeights> weights;  // replaces the stored weights
  std::optional<QueryConfig> query;       // replaces the stored search limits
  std::optional<double> min_raw_score;    // replaces the stored floor
  std::vector<std::string> queries;
  std::optional<PriorContext> prior_context;
  std::uint64_t top_n = 5;
  ExplanationSetting include_explanations = ExplanationSetting::kResolverDefault;
};

// One answer per text of request.queries, in order.
std::vector<ResolveResponse> resolve_queries(const MappingPipeline& pipeline,
                                             const ResolveRequest& request);

// The settings of one query.
struct QuerySettings {
  std::uint64_t top_n = 5;
  // The request's overrides of the resolver's own (null or absent: not given).
  const MappingWeights* weights = nullptr;
  std::optional<double> min_raw_score;
  const QueryConfig* query = nullptr;
  ExplanationSetting include_explanations = ExplanationSetting::kResolverDefault;
  const PriorContext* prior_context = nullptr;  // null: none
  // What the answer copies of long names, and how the evidence test reads the text (as a query
  // or as a span of a sentence).
  QueryReading reading;
};

ResolveResponse resolve_query(const MappingPipeline& pipeline, std::string_view text,
                              const QuerySettings& settings);

}  // namespace vk
