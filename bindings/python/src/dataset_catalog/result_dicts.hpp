// bindings/python/src/dataset_catalog/result_dicts.hpp
//
// The dicts of the catalog resolve methods, mapped from a db::CatalogResponse
// (db/resolve/catalog_response.hpp), keys inserted in their fixed order (callers see it):
//
//   candidate  value, name, table, field, path, semantic_type; the field's reasons, readiness,
//              sample limit, then its statistics ("field_" and the name, in the candidate's
//              order of db/model/field_stats.hpp) with its coverage figures after the first
//              two; the value's sampled count and frequency; matched_text, ranking_score and its
//              gap to the leader; the preference, context-value and query-context evidence and
//              the alias evidence boost; the ambiguity keys; match_kind, raw_score, confidence;
//              the matched alias records and the first one's details; then matched_alias and
//              prior_boost when present, features when explanations are asked for, explanation
//              when the candidate has one (99 keys at most);
//   response   ambiguity (the summary below, or None when the list is not ambiguous), query,
//              candidates, candidate_count, ambiguous;
//   ambiguity  kind, kinds, top_value, top_path, runner_up_value, runner_up_path,
//              ranking_score_gap, candidates_within_margin, ranking_score_margin.
//
// Each returns a new reference, or nullptr with the interpreter's error set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include "db/resolve/catalog_response.hpp"

namespace vk::py {

// The candidate dicts of the response, in order.
PyObject* catalog_candidates_to_list(const db::CatalogResponse& response,
                                     bool include_explanations);

PyObject* catalog_response_to_dict(const db::CatalogResponse& response, bool include_explanations);

}  // namespace vk::py
