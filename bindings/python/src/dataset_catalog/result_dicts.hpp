// bindings/python/src/dataset_catalog/result_dicts.hpp
//
// The dicts of the catalog resolve methods, keys inserted in their fixed order (callers see it):
//
//   candidate  value, name, table, field, path, semantic_type; the field's reasons, readiness
//              and coverage (the listings' rules, db/catalog/catalog_listing.hpp, over the
//              candidate's copies of its field's figures) and statistics; the value's sampled
//              count and frequency; matched_text, ranking_score and its gap to the leader; the
//              preference, context-value and query-context evidence and the alias evidence
//              boost; the ambiguity keys (the list's group, db/resolve/catalog_ambiguity.hpp);
//              match_kind, raw_score, confidence; the matched alias records and the first one's
//              details; then matched_alias and prior_boost when present, features when
//              explanations are asked for, explanation when the candidate has one (99 keys at
//              most);
//   response   ambiguity (the summary below, or None when the list is not ambiguous), query,
//              candidates, candidate_count, ambiguous;
//   ambiguity  kind, kinds, top_value, top_path, runner_up_value, runner_up_path (the first
//              member after the leader), ranking_score_gap, candidates_within_margin,
//              ranking_score_margin.
//
// Each returns a new reference, or nullptr with the interpreter's error set; the candidates are
// consumed.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <string_view>
#include <vector>

#include "db/resolve/catalog_candidate.hpp"

namespace vk::py {

PyObject* catalog_candidates_to_list(std::vector<db::CatalogCandidate> candidates,
                                     bool include_explanations);

PyObject* ambiguity_response(std::string_view query, std::vector<db::CatalogCandidate> candidates,
                             bool include_explanations);

}  // namespace vk::py
