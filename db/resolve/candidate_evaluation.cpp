/*
 * Evaluates one field's resolver candidates against a matched text in layers. CatalogContextTexts
 * prepares the call's context once. CatalogMatchedTexts points back to that context.
 * FieldCandidateEvaluator computes a field's candidate-independent data once from its index entry
 * and keeps the entry's address for later lookups. evaluate normalises a candidate, drops it if a
 * conflict test fires, copies its long name, then gathers its evidence and ranking score.
 * build_catalog_candidate moves the result into a CatalogCandidate. The context must outlive every
 * matched text and evaluator that points to it.
 */
#include "db/resolve/candidate_evaluation.hpp"

#include <algorithm>

#include "core/normalize/normalize.hpp"
#include "core/scoring/evidence_words.hpp"

namespace vk::db {

// mentions_nonexistent is computed from conflicts.text, so it relies on conflicts being declared,
// and thus initialised, before it. The qualified vk:: call names the free function, not the member
// being initialised.
CatalogContextTexts::CatalogContextTexts(std::string_view context_text, const HeldLetter& held,
                                         const ValueWord& value_word, const HeldLetter& under_word,
                                         const ValueWord& written_word, LettersApart letters)
    : conflicts(context_text, held, value_word, under_word, written_word, letters),
      scoring(context_text),
      mentions_nonexistent(vk::mentions_nonexistent(conflicts.text)) {}

// The context is kept by address, so it must outlive these texts. Each side is built against the
// matching side of the context.
CatalogMatchedTexts::CatalogMatchedTexts(std::string_view matched_text,
                                         const CatalogContextTexts& context)
    : context(&context),
      conflicts(matched_text, context.conflicts),
      scoring(matched_text, context.scoring) {}

// Only the conflict side sees span_starts; scoring reads the span alone.
CatalogMatchedTexts::CatalogMatchedTexts(std::string_view span, const CatalogContextTexts& context,
                                         std::span<const std::size_t> span_starts)
    : context(&context),
      conflicts(span, context.conflicts, span_starts),
      scoring(span, context.scoring) {}

// The conflict side reads the parts with their designators, while scoring reads the whole window,
// the text the candidates name as matched.
CatalogMatchedTexts::CatalogMatchedTexts(std::string_view parts, std::string_view span,
                                         const CatalogContextTexts& context,
                                         std::vector<DesignatorOn> under)
    : context(&context),
      conflicts(parts, context.conflicts, std::move(under)),
      scoring(span, context.scoring) {}

CandidateTexts::CandidateTexts(const ResolverCandidate& candidate,
                               std::shared_ptr<const LongValue> long_value)
    : long_value(std::move(long_value)) {
  // With a long value, value views the field's stored normal form, which the shared pointer keeps
  // alive.
  if (this->long_value != nullptr) {
    value = this->long_value->norm;
  } else {
    // Otherwise the name is normalised into own_value_ and value views that member. A copy's view
    // would point into the source, which is why copying is deleted.
    own_value_ = normalize_text(candidate_name(candidate));
    value = own_value_;
  }
  // The alias stays nullopt when the candidate matched none.
  if (candidate.matched_alias) alias = normalize_text(*candidate.matched_alias);
}

// Everything here depends on the context and the field only, so it is built once and reused by
// every evaluate call on this field.
FieldCandidateEvaluator::FieldCandidateEvaluator(const CatalogContextTexts& context,
                                                 const FieldIndexEntry& entry,
                                                 const CatalogPreferences& preferences,
                                                 JoinPathTexts join_path_texts)
    : entry_(&entry),
      conflict_field_(context.conflicts, entry.semantic_type, entry.field),
      scoring_field_(context.scoring, entry.semantic_type, entry.table, entry.field),
      preference_(preference_boost(preferences, join_path_texts, entry.table, entry.field,
                                   entry.semantic_type)),
      context_values_(preferences.context_values, join_path_texts, entry.table, entry.field,
                      entry.semantic_type),
      query_context_(query_context_boost_normalized(context.conflicts.text, entry.table,
                                                    entry.field, entry.semantic_type)) {}

namespace {

// The view is valid only while candidate_texts lives.
std::optional<std::string_view> alias_of(const CandidateTexts& candidate_texts) {
  return candidate_texts.alias ? std::optional<std::string_view>(*candidate_texts.alias)
                               : std::nullopt;
}

// candidate_conflicts_with_query, then nonexistent_mention_conflict over the normal forms already
// at hand.
bool conflicts_but_cover(const CatalogMatchedTexts& texts, const ConflictField& field,
                         const CandidateTexts& candidate_texts,
                         const ResolverCandidate& candidate) {
  const LongValue* long_value = candidate_texts.long_value.get();
  if (candidate_conflicts_with_query(texts.conflicts, field, candidate_texts.value,
                                     candidate.matched_alias.has_value(), long_value)) {
    return true;
  }
  // When the context mentions something nonexistent, a candidate whose value does not mention it
  // conflicts. A long value reuses its stored flag instead of rescanning its text.
  return texts.context->mentions_nonexistent &&
         !(long_value != nullptr ? long_value->mentions_nonexistent
                                 : mentions_nonexistent(candidate_texts.value));
}

}  // namespace

bool FieldCandidateEvaluator::conflicts(const CatalogMatchedTexts& texts,
                                        const CandidateTexts& candidate_texts,
                                        const ResolverCandidate& candidate) const {
  // The two shared tests run first and short-circuit; the uncovered-token test runs only if both
  // pass.
  if (conflicts_but_cover(texts, conflict_field_, candidate_texts, candidate)) return true;
  return has_uncovered_query_token(texts.conflicts, conflict_field_, candidate_texts.value,
                                   alias_of(candidate_texts), candidate_texts.long_value.get());
}

std::optional<TextCover> FieldCandidateEvaluator::cover(const CatalogMatchedTexts& texts,
                                                        const CandidateTexts& candidate_texts,
                                                        const ResolverCandidate& candidate) const {
  // Same two tests as conflicts, but instead of the uncovered-token test it returns what the
  // candidate covers, so the caller can decide uncovered words across all candidates.
  if (conflicts_but_cover(texts, conflict_field_, candidate_texts, candidate)) return std::nullopt;
  return text_cover(texts.conflicts, conflict_field_, candidate_texts.value,
                    alias_of(candidate_texts), candidate_texts.long_value.get());
}

CandidateEvidence FieldCandidateEvaluator::evidence(const CatalogMatchedTexts& texts,
                                                    const CandidateTexts& candidate_texts,
                                                    const ResolverCandidate& candidate) const {
  CandidateEvidence ev;
  ev.preference = preference_;
  // Of the field-level records, only the context-value evidence depends on the candidate's value.
  ev.context_value_evidence = context_values_.for_value(candidate_texts.value);
  ev.query_context = query_context_;
  // Alias records are looked up only when value and alias are both non-empty, keyed by the (value,
  // alias) pair.
  if (candidate_texts.alias && !candidate_texts.value.empty() && !candidate_texts.alias->empty()) {
    const auto it = entry_->alias_evidence.find(
        AliasEvidenceKeyHash::View(candidate_texts.value, *candidate_texts.alias));
    if (it != entry_->alias_evidence.end()) ev.matched_alias_evidence = it->second;
  }
  // Every record under the key has the key's alias as its normal form, so the records that
  // count are all of them or none.
  const std::string& matched = texts.scoring.matched_norm;
  // The boost applies only when the alias equals the matched text's normal form. It uses the
  // largest record count, so records with counts 3 and 7 give alias_count_boost(7).
  if (!matched.empty() && !ev.matched_alias_evidence.empty() && candidate_texts.alias &&
      *candidate_texts.alias == matched) {
    std::uint64_t count = 0;
    for (const FieldAlias& record : ev.matched_alias_evidence)
      count = std::max(count, record.count);
    ev.alias_evidence_boost = alias_count_boost(count);
  }
  // The four boosts travel together into score_catalog_candidate; a candidate with no alias passes
  // an empty view.
  const RankingBoosts boosts{ev.preference.context_preference_boost,
                             ev.context_value_evidence.context_value_boost,
                             ev.query_context.query_context_boost, ev.alias_evidence_boost};
  ev.ranking_score = score_catalog_candidate(
      texts.scoring, scoring_field_, candidate, candidate_texts.value,
      candidate_texts.alias ? std::string_view(*candidate_texts.alias) : std::string_view(), boosts,
      candidate_texts.long_value.get());
  ev.long_value = candidate_texts.long_value;
  // These three rerank inputs are computed for every kept candidate from the conflict side and the
  // value, reusing a long value's kept facts where there is one.
  ev.letters_read =
      letters_read(texts.conflicts, candidate_texts.value, candidate.matched_alias.has_value(),
                   candidate_texts.long_value.get());
  ev.written_whole =
      writes_whole(texts.conflicts, candidate_texts.value, candidate_texts.long_value.get());
  ev.leaves_a_part =
      leaves_a_part(texts.conflicts, candidate_texts.value, candidate_texts.long_value.get());
  return ev;
}

std::optional<CandidateEvidence> FieldCandidateEvaluator::evaluate(
    const CatalogMatchedTexts& texts, ResolverCandidate& candidate) const {
  // long_value may yield null, in which case CandidateTexts normalises the candidate's own name.
  const CandidateTexts candidate_texts(candidate, long_value(*entry_, candidate));
  if (conflicts(texts, candidate_texts, candidate)) return std::nullopt;
  // Runs only after the tests pass, so a dropped candidate keeps its name as it came. It must
  // precede evidence, because the score reads the name.
  take_long_name(candidate);
  return evidence(texts, candidate_texts, candidate);
}

CatalogCandidate build_catalog_candidate(const FieldIndexEntry& entry,
                                         ResolverCandidate resolver_candidate,
                                         std::string matched_text, CandidateEvidence evidence) {
  CatalogCandidate c;
  // The resolver candidate must be in place before copy_field_facts, which looks up its name in
  // the entry's value counts.
  c.resolver_candidate = std::move(resolver_candidate);
  c.table = entry.table;
  c.field = entry.field;
  c.semantic_type = entry.semantic_type;
  copy_field_facts(entry, c);
  c.matched_text = std::move(matched_text);
  // Evidence fields are moved one by one, so evidence is spent after this.
  c.ranking_score = evidence.ranking_score;
  c.preference = std::move(evidence.preference);
  c.context_value_evidence = std::move(evidence.context_value_evidence);
  c.query_context = std::move(evidence.query_context);
  c.alias_evidence_boost = evidence.alias_evidence_boost;
  c.matched_alias_evidence = std::move(evidence.matched_alias_evidence);
  c.long_value = std::move(evidence.long_value);
  c.letters_read = evidence.letters_read;
  c.written_whole = evidence.written_whole;
  c.leaves_a_part = evidence.leaves_a_part;
  return c;
}

}  // namespace vk::db
