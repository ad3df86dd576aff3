// db/resolve/candidate_evaluation.hpp
//
// The per-candidate work of a catalog-wide resolve, in resolve order: the conflict tests
// (candidate_conflicts_with_query, nonexistent_mention_conflict, has_uncovered_query_token; the
// first true drops the candidate), then for a kept candidate its evidence (preference, context
// values, query context, matched alias records and their boost) and its ranking score.
//
// A resolve runs this for every candidate of every eligible field with the same texts, so the
// work is prepared in three layers:
//   CatalogCallTexts          once per call: the matched and context texts (normal forms,
//                             tokens, the call-level parts of the tests and the score);
//   FieldCandidateEvaluator   once per field of that call: the field's conflict data, its
//                             preference and query-context evidence, the context-value evidence
//                             but for the value match, and the score terms of the field;
//   evaluate()                per candidate: one normalisation of the value (and alias) and the
//                             rest.
// The results equal those of the plain functions of candidate_conflicts.hpp,
// catalog_evidence.hpp and ranking_score.hpp called one by one (tests/cpp/db/resolve compares
// them on random inputs).
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/scoring/finish.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/resolve/candidate_conflicts.hpp"
#include "db/resolve/catalog_candidate.hpp"
#include "db/resolve/catalog_evidence.hpp"
#include "db/resolve/catalog_preferences.hpp"
#include "db/resolve/ranking_score.hpp"

namespace vk::db {

// The evidence records and the ranking score of one kept candidate.
struct CandidateEvidence {
  PreferenceEvidence preference;
  ContextValueEvidence context_value_evidence;
  QueryContextEvidence query_context;
  std::vector<FieldAlias> matched_alias_evidence;
  double alias_evidence_boost = 0.0;
  double ranking_score = 0.0;
};

// The matched text and the context text of one call, prepared once.
struct CatalogCallTexts {
  CatalogCallTexts(std::string_view matched_text, std::string_view context_text);

  ConflictText conflicts;
  ScoringText scoring;
  bool context_mentions_nonexistent = false;
};

// The normal forms of one candidate's value and matched alias.
struct CandidateTexts {
  explicit CandidateTexts(const ResolverCandidate& candidate);

  std::string value;
  std::optional<std::string> alias;
};

class FieldCandidateEvaluator {
 public:
  // texts and preferences must outlive the evaluator; the entry is read here only.
  FieldCandidateEvaluator(const CatalogCallTexts& texts, const FieldIndexEntry& entry,
                          const CatalogPreferences& preferences, JoinPathTexts join_path_texts);

  // The three conflict tests; true drops the candidate.
  bool conflicts(const CandidateTexts& candidate_texts, const ResolverCandidate& candidate) const;

  // Evidence and ranking score of a kept candidate (its raw score as it stands now).
  CandidateEvidence evidence(const CandidateTexts& candidate_texts,
                             const ResolverCandidate& candidate) const;

  // Both: nothing for a dropped candidate.
  std::optional<CandidateEvidence> evaluate(const ResolverCandidate& candidate) const;

 private:
  const CatalogCallTexts* texts_;
  const FieldIndexEntry* entry_;
  ConflictField conflict_field_;
  ScoringField scoring_field_;
  PreferenceEvidence preference_;
  FieldContextValues context_values_;
  QueryContextEvidence query_context_;
};

// The CatalogCandidate of a kept candidate: the resolver candidate and the evidence moved in,
// the field's identity and facts copied from its entry (copy_field_facts), the matched text as
// given.
CatalogCandidate build_catalog_candidate(const FieldIndexEntry& entry,
                                         ResolverCandidate resolver_candidate,
                                         std::string matched_text, CandidateEvidence evidence);

}  // namespace vk::db
