// db/resolve/candidate_evaluation.hpp
//
// The per-candidate work of a catalog-wide resolve, in resolve order: the conflict tests
// (candidate_conflicts_with_query, nonexistent_mention_conflict, has_uncovered_query_token; the
// first true drops the candidate), then for a kept candidate its evidence (preference, context
// values, query context, matched alias records and their boost) and its ranking score.
//
// A resolve runs this for every candidate of every eligible field with the same texts, and a
// span search for every span of one text, so the work is prepared in four layers:
//   CatalogContextTexts       once per call: the context text (the whole text of the call:
//                             normal form, tokens, the context's side of the tests and of the
//                             score);
//   CatalogMatchedTexts       once per matched text (the query, or one span);
//   FieldCandidateEvaluator   once per field of the call: the field's conflict data, its
//                             preference and query-context evidence, the context-value evidence
//                             but for the value match, and the score terms of the field;
//   evaluate()                per candidate and matched text: one normalisation of the value
//                             (and alias) and the rest; a long value is read once per field
//                             instead (long_values.hpp), and its tests, evidence and score read
//                             what was kept of it, which its catalog candidate carries on to
//                             the rerank.
// Nothing per matched text or per candidate walks the whole context, so a span search over a
// long text costs in proportion to its spans and candidates.
// The results equal those of the plain functions of candidate_conflicts.hpp,
// catalog_evidence.hpp and ranking_score.hpp called one by one (tests/cpp/db/resolve compares
// them on random inputs).
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/scoring/finish.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/resolve/candidate_conflicts.hpp"
#include "db/resolve/catalog_candidate.hpp"
#include "db/resolve/catalog_evidence.hpp"
#include "db/resolve/catalog_preferences.hpp"
#include "db/resolve/long_values.hpp"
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
  std::shared_ptr<const LongValue> long_value;     // CatalogCandidate::long_value
  LettersRead letters_read = LettersRead::kOther;  // CatalogCandidate::letters_read
  bool written_whole = false;                      // CatalogCandidate::written_whole
  bool leaves_a_part = false;                      // CatalogCandidate::leaves_a_part
};

// The context text of one call, prepared once.
struct CatalogContextTexts {
  // `held`, `value_word`, `under_word` and `written_word`: ConflictContext's.
  explicit CatalogContextTexts(std::string_view context_text, const HeldLetter& held = {},
                               const ValueWord& value_word = {}, const HeldLetter& under_word = {},
                               const ValueWord& written_word = {},
                               LettersApart letters = LettersApart::kNumber);

  ConflictContext conflicts;
  ScoringContext scoring;
  bool mentions_nonexistent = false;
};

// One matched text beside its call's context, which must outlive it.
struct CatalogMatchedTexts {
  CatalogMatchedTexts(std::string_view matched_text, const CatalogContextTexts& context);
  // One span of a span search, whose words start at `span_starts` (ConflictText).
  CatalogMatchedTexts(std::string_view span, const CatalogContextTexts& context,
                      std::span<const std::size_t> span_starts);
  // Parts of a sentence read together (ConflictText), found under the sentence's span `span`,
  // the window from the first part to the last, which the candidates name as their matched text.
  CatalogMatchedTexts(std::string_view parts, std::string_view span,
                      const CatalogContextTexts& context, std::vector<DesignatorOn> under);

  const CatalogContextTexts* context;
  ConflictText conflicts;
  ScoringText scoring;
};

// The matched text and the context text of one resolve, prepared together (the context owned).
struct CatalogCallTexts {
  CatalogCallTexts(std::string_view matched_text, std::string_view context_text)
      : context(context_text), matched(matched_text, context) {}
  CatalogCallTexts(const CatalogCallTexts&) = delete;
  CatalogCallTexts& operator=(const CatalogCallTexts&) = delete;

  CatalogContextTexts context;
  CatalogMatchedTexts matched;
};

// The normal forms of one candidate's value and matched alias. The value's is taken from
// `long_value` when given (the field's facts of the candidate's long value, long_values.hpp),
// which must then outlive the texts, and made otherwise.
struct CandidateTexts {
  explicit CandidateTexts(const ResolverCandidate& candidate,
                          std::shared_ptr<const LongValue> long_value = nullptr);
  CandidateTexts(const CandidateTexts&) = delete;
  CandidateTexts& operator=(const CandidateTexts&) = delete;

  std::string_view value;
  std::optional<std::string> alias;
  std::shared_ptr<const LongValue> long_value;

 private:
  std::string own_value_;
};

class FieldCandidateEvaluator {
 public:
  // context and preferences must outlive the evaluator; the entry is read here only.
  FieldCandidateEvaluator(const CatalogContextTexts& context, const FieldIndexEntry& entry,
                          const CatalogPreferences& preferences, JoinPathTexts join_path_texts);

  // The three conflict tests; true drops the candidate. They read no name but the texts'.
  bool conflicts(const CatalogMatchedTexts& texts, const CandidateTexts& candidate_texts,
                 const ResolverCandidate& candidate) const;

  // For a whole text, whose uncovered-word test is decided over the call's candidates
  // (uncovered_drops): the other two tests, and what the candidate covers of the text's words
  // (text_cover); nothing when one of the two drops it.
  std::optional<TextCover> cover(const CatalogMatchedTexts& texts,
                                 const CandidateTexts& candidate_texts,
                                 const ResolverCandidate& candidate) const;

  // Evidence and ranking score of a kept candidate (its raw score as it stands now); the
  // candidate holds its name (take_long_name), which the score reads.
  CandidateEvidence evidence(const CatalogMatchedTexts& texts,
                             const CandidateTexts& candidate_texts,
                             const ResolverCandidate& candidate) const;

  // Both: nothing for a dropped candidate, which keeps its name as it came. A kept candidate
  // that names a long value by long_name alone copies it into its name (take_long_name) before
  // its evidence is read, so a long value the tests drop is never copied. `texts` must be of the
  // evaluator's context.
  std::optional<CandidateEvidence> evaluate(const CatalogMatchedTexts& texts,
                                            ResolverCandidate& candidate) const;

 private:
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
