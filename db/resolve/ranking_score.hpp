// db/resolve/ranking_score.hpp
//
// score_catalog_candidate: the ranking score of one kept resolver candidate of a catalog-wide
// resolve, the first key by which candidates of all fields are ordered. Raw scores of different
// field resolvers are not comparable, so the score starts from the raw score and adds fixed
// terms, in this order:
//
//   match term   without an alias: +0.25 when the value's normal form equals the matched text
//                as given; +1.5 for an EntityName field when the context text and the value both
//                hold a capitalised acronym token whose normal form is the matched text's.
//                With an alias: -0.1, then a kind term k (EntityName and Location: 1.15 for a
//                numeric-like matched text, else 0.7; -1.15 for a lower-case numeric-like text
//                that is the whole context; -0.7 when the context names a code system) and an
//                alias token term w (-14.0 when the text is the run-together initials of a
//                multi-word alias, -0.45 when it covers only part of a longer alias);
//   n            0.03 per whitespace token of the matched text, at most 6;
//   o            value tokens found in the text (0.25 x share) and the first tokens' common
//                prefix (0.12 x share);
//   f            the better fuzzy_token_similarity of the matched or the context text with the
//                value;
//   g            EntityName: 0.18 when the field's name shares a content word with its table's
//                name, else 0.08 for a field named "title", "label" or "name";
//   h            EntityName, Location, Category: -0.55 for an alias field the context does not
//                mention;
//   u            Category: -(8 x (Fc - Ps) / Fc + 8) when a short span of a longer text is
//                resolved against a classifying field the text does not name;
//   boosts       the four evidence boosts.
//
// The result is summed in exactly this association, and callers compare it to the last bit:
//   ((((((((f + ((score + 0.03 x min(n, 6)) + o)) + g) + h) + u) + b1) + b2) + b3) + b4).
//
// Everything except the value, its alias and its raw score is the same for every candidate of a
// field, so ScoringContext holds what depends on the call's context text, ScoringText what
// depends on the matched text as well, and ScoringField what depends on the field under the
// context; score_catalog_candidate over them does the per-candidate rest, whose cost does not
// grow with the length of the context: the one term that reads the whole context, its side of
// the fuzzy term, is measured once per value and call (over the context's distinct words) and
// then looked up. A long value's side is read from what the field keeps of it (LongValue,
// long_values.hpp): its tallied tokens and acronym keys, so that its score costs lookups, not
// passes over it. The form with plain arguments prepares all three;
// tests/cpp/db/resolve compares the two with a plain transcription of the definition on random
// inputs.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/hash_table.hpp"
#include "core/scoring/finish.hpp"
#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_text.hpp"

namespace vk::db {

// What a field keeps of a long value (long_values.hpp).
struct LongValue;

// The four evidence boosts, added last and in this order.
struct RankingBoosts {
  double context_preference_boost = 0.0;
  double context_value_boost = 0.0;
  double query_context_boost = 0.0;
  double alias_evidence_boost = 0.0;
};

// The context text of one call (the whole text the caller passed), prepared once for every
// candidate of every field and, in a span search, of every span.
struct ScoringContext {
  explicit ScoringContext(std::string_view context_text);

  std::string norm;             // norm(c)
  std::size_t token_count = 0;  // Fc: whitespace tokens of norm(c)
  bool code_word = false;       // has_code_word(c)
  // c holds an ASCII lower-case letter and no ASCII capital.
  bool lower_case_only = false;
  // The normal forms of c's acronym tokens (has_acronym_token).
  HashSet<std::string> acronym_keys;
  FuzzyTokens fuzzy;  // split_tokens(norm(c))

  // fuzzy_token_similarity of the context with a value (its normal form and split tokens). A
  // span search scores the same value for many spans of one context, and this side of the
  // fuzzy term depends on the value alone, so each value is measured once per call. The cache
  // makes a ScoringContext unfit for sharing between threads; a call owns its own.
  double context_fuzzy_term(std::string_view value_norm,
                            const std::vector<std::string_view>& value_tokens) const;
  // The same for a long value, measured over its tallied tokens and kept by its address.
  double context_fuzzy_term(const LongValue& value) const;

 private:
  mutable HashMap<std::string, double> context_fuzzy_terms_;
  mutable HashMap<const LongValue*, double> long_fuzzy_terms_;
};

// The matched text of one resolve (the query, or one span of a span search) beside its call's
// context. Owns copies of everything but the context, which must outlive it.
struct ScoringText {
  ScoringText(std::string_view matched_text, const ScoringContext& context);

  const ScoringContext* context;
  std::string matched;                       // as given
  std::string matched_norm;                  // S
  std::size_t matched_token_count = 0;       // n: whitespace tokens of the matched text as given
  std::size_t matched_norm_token_count = 0;  // Ps: whitespace tokens of S
  // Without an alias: the context holds an acronym token for the matched text.
  bool context_acronym = false;
  // With an alias, for EntityName and Location fields: the kind term k.
  double alias_kind_term = 0.0;
  std::vector<std::string> matched_small_tokens;  // tokenize_small(S)
  std::string matched_small_joined;               // their concatenation
  std::vector<std::string> matched_split_tokens;  // split_tokens(S)
  std::u32string matched_first_split_token;       // decoded S[0]
  FuzzyTokens matched_fuzzy;                      // split_tokens(S)
  bool context_fuzzy_is_matched = false;  // the two token lists are equal: the fuzzy term once
};

// The terms of one field under one call's context; the same for every matched text.
struct ScoringField {
  ScoringField(const ScoringContext& context, SemanticType type, std::string_view table_name,
               std::string_view field_name);

  SemanticType type;
  double naming_term = 0.0;       // g
  double alias_field_term = 0.0;  // h
  // u applies to matched texts of 1 to 2 tokens and fewer than the context's: a Category field
  // whose name holds a class word, neither its name nor its table's named by a context of two
  // tokens or more.
  bool category_span_term = false;
};

// value_norm is the normal form of candidate.name; alias_norm that of candidate.matched_alias
// (ignored when the candidate has none). `long_value`, when given, holds the facts of the value
// (its `norm` is value_norm), which the score reads in place of the value.
double score_catalog_candidate(const ScoringText& text, const ScoringField& field,
                               const ResolverCandidate& candidate, std::string_view value_norm,
                               std::string_view alias_norm, const RankingBoosts& boosts,
                               const LongValue* long_value = nullptr);

// The same over plain arguments (texts unnormalised, as the field index entry and the call give
// them).
double score_catalog_candidate(const ResolverCandidate& candidate, SemanticType type,
                               std::string_view table_name, std::string_view field_name,
                               const RankingBoosts& boosts, std::string_view matched_text,
                               std::string_view context_text);

}  // namespace vk::db
