// db/resolve/catalog_response.hpp
//
// What a catalog resolve method answers for one text, complete before anything becomes a Python
// object: the binding maps these records to the candidate and response dicts in their member
// order and computes nothing.
//
//   CatalogResponseCandidate  one ranked candidate and what its dict shows beside the record:
//     path            the candidate's table, ".", field, as stored;
//     field_readiness the readiness of a resolvable field (catalog_listing.hpp) with n = the
//                     candidate's field_resolver_value_count and the summary's total, truncation
//                     and high-cardinality figures;
//     field_sample_coverage    the sampled distinct values S against the total T;
//     field_resolver_coverage  n against T;
//     ranking_score_gap  the leader's ranking score minus this one's (0.0 for the leader);
//     ambiguity       the candidate's place in the list's group (catalog_ambiguity.hpp): a
//                     candidate is grouped when the list is ambiguous and it is a member; a
//                     grouped one shows the group's kinds (the first as its kind) and its rank,
//                     any other none, no kinds and rank 0; every one shows the group's size and
//                     margin;
//     match_kind      "alias" when the resolver candidate has a matched alias, else "canonical".
//   CatalogResponse  the ambiguity summary when the list is ambiguous, the query as passed, the
//     candidates in list order and the list's ambiguous flag.
//   CatalogAmbiguitySummary  the group's kinds (the first as `kind`), the leader's and the
//     runner-up's values and paths (the runner-up is the first member after the leader), the
//     leader's ranking score minus the runner-up's, the group size and the margin.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "db/catalog/catalog_listing.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/resolve/catalog_candidate.hpp"

namespace vk::db {

struct CandidateAmbiguity {
  bool ambiguous = false;  // grouped
  std::optional<std::string_view> kind;
  std::vector<std::string_view> kinds;
  std::uint64_t group_size = 0;
  std::uint64_t rank = 0;
  double margin = 0.0;
};

struct CatalogResponseCandidate {
  CatalogCandidate candidate;
  std::string path;
  Readiness field_readiness;
  CountCoverage field_sample_coverage;
  ResolverCoverage field_resolver_coverage;
  double ranking_score_gap = 0.0;
  CandidateAmbiguity ambiguity;
  std::string_view match_kind;

  // The first of the candidate's matched alias evidence records; null when it has none.
  const FieldAlias* first_matched_alias() const noexcept {
    const std::vector<FieldAlias>& records = candidate.matched_alias_evidence;
    return records.empty() ? nullptr : &records.front();
  }
};

struct CatalogAmbiguitySummary {
  std::optional<std::string_view> kind;  // none only if the group had no kinds
  std::vector<std::string_view> kinds;
  std::string top_value;
  std::string top_path;
  std::string runner_up_value;
  std::string runner_up_path;
  double ranking_score_gap = 0.0;
  std::uint64_t candidates_within_margin = 0;
  double ranking_score_margin = 0.0;
};

struct CatalogResponse {
  std::optional<CatalogAmbiguitySummary> ambiguity;  // present exactly when ambiguous
  std::string query;
  std::vector<CatalogResponseCandidate> candidates;
  bool ambiguous = false;
};

// The response of a ranked list to `query`: the list's ambiguity group, then each candidate's
// figures. The candidates are consumed.
CatalogResponse catalog_response(std::string_view query, std::vector<CatalogCandidate> candidates);

// One text of a resolve method: the whole-text engine (resolve_catalog with the text as resolve,
// matched and context text, the full cascade and reranking on; the text read without the letters
// that repeat a designator, without_repeated_letters) or the span search (resolve_catalog_spans),
// then catalog_response with the text as passed. The engine's errors unchanged.
ArgumentResult<CatalogResponse> resolve_catalog_text(const WrappedCatalog& catalog,
                                                     std::string_view text,
                                                     const CatalogResolveOptions& options,
                                                     CatalogResolveEngine engine);

}  // namespace vk::db
