// db/resolve/catalog_evidence.hpp
//
// Catalog evidence: how well a candidate's field and value fit what the caller said around the
// text. Each measurement is a record stored with the candidate (and shown in its dict) that
// carries one boost for the ranking score:
//
//   PreferenceEvidence     the preferred table (or a join path from it), field and semantic
//                          type: 20 for table and field, 4 for the table alone, 12 for the field
//                          alone, 2.0 / 1.25 / 0.75 for a table 1 / 2 / 3+ joins away, +0.75 for
//                          the type;
//   ContextValueEvidence   the context values naming the field's table (1.25, +0.25 each more,
//                          at most 2.0), a table joined to it (0.65 / 0.4 / 0.25 each, no cap),
//                          its field (0.75, +0.15 each more, at most 1.2), its type (0.25, +0.05
//                          each more, at most 0.4) and the value (0.15 once);
//   QueryContextEvidence   words of the text: the kind of the field (0.5 to 0.8), a role cue
//                          (1.05 to 1.25), a code word (-0.2, or +0.4 for a Code field), the
//                          table's name (0.35) and the field's (1.0);
//   alias evidence         the recorded alias records of the matched alias; the largest count x
//                          of those whose alias is the matched text gives min(0.12 ln x, 0.65)
//                          for x >= 2.
//
// Names are compared in identifier form (normalize_identifier) and texts in normal form
// (normalize_text, all four steps), byte for byte. The preferences hold names and values in
// those forms already (catalog_preferences.hpp).
//
// Join paths come from the catalog's schema (first_join_path: the first shortest foreign-key
// path between two tables). The evidence asks for them through a JoinPathTexts function, which
// join_path_text gives for a CoreCatalog and JoinPathCache remembers for one call; preference and
// context-value evidence call it once per preferred table or context table that is not the
// field's own. Nothing here fails; an unknown table simply has no path.
//
// Only the context-value record's value match and the alias evidence depend on the candidate;
// FieldContextValues holds the rest for one field so a resolve computes it once per field.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "absl/functional/function_ref.h"
#include "core/base/hash_table.hpp"
#include "core/ner/schema/schema_index.hpp"
#include "db/catalog/field_index_entry.hpp"
#include "db/model/catalog_model.hpp"
#include "db/resolve/catalog_preferences.hpp"

namespace vk::db {

// The edges of the first join path from one table to another, each written
// "{table}.{column} -> {referenced table}.{referenced column}"; empty when there is none.
// `from` and `to` are table names as callers wrote them (the schema's table lookup resolves
// them).
using JoinPathTexts =
    absl::FunctionRef<std::vector<std::string>(std::string_view from, std::string_view to)>;

// One edge as join path texts show it.
std::string join_edge_text(std::string_view table, std::string_view column,
                           std::string_view referenced_table, std::string_view referenced_column);

// The texts of first_join_path(core, from, to): the JoinPathTexts of a catalog.
std::vector<std::string> join_path_text(const CoreCatalog& core, std::string_view from,
                                        std::string_view to);

// join_path_text of one catalog, remembered for the length of one resolve call: the fields of
// one table, and context values repeating a table, ask the schema once. Pass it where a
// JoinPathTexts is taken; one cache serves one call on one thread.
class JoinPathCache {
 public:
  explicit JoinPathCache(const CoreCatalog& core) : core_(&core) {}

  std::vector<std::string> operator()(std::string_view from, std::string_view to) const;

 private:
  const CoreCatalog* core_;
  mutable HashMap<std::pair<std::string, std::string>, std::vector<std::string>> paths_;
};

struct PreferenceEvidence {
  bool preferred_table_match = false;
  bool preferred_table_join_match = false;
  std::optional<std::uint64_t> preferred_table_join_hops;  // only with a join match
  std::vector<std::string> preferred_table_join_path;
  bool preferred_field_match = false;  // recorded even when it earns nothing
  bool preferred_semantic_type_match = false;
  double context_preference_boost = 0.0;

  friend bool operator==(const PreferenceEvidence&, const PreferenceEvidence&) = default;
};

struct ContextValueEvidence {
  std::uint64_t context_value_count = 0;
  std::uint64_t context_value_table_matches = 0;
  std::uint64_t context_value_table_join_matches = 0;
  std::vector<std::string> context_value_table_join_paths;  // distinct, first seen first
  std::uint64_t context_value_field_matches = 0;
  std::uint64_t context_value_semantic_type_matches = 0;
  std::uint64_t context_value_exact_value_matches = 0;
  double context_value_boost = 0.0;

  friend bool operator==(const ContextValueEvidence&, const ContextValueEvidence&) = default;
};

// Cue words of QueryContextEvidence, in the order they are listed.
inline constexpr std::string_view kTableNameCue = "table_name";
inline constexpr std::string_view kFieldNameCue = "field_name";
inline constexpr std::string_view kFieldRoleCue = "field_role";
inline constexpr std::string_view kSemanticTypeCue = "semantic_type";
inline constexpr std::string_view kCodeContextCue = "code_context";
inline constexpr std::string_view kCodeContextMismatchCue = "code_context_mismatch";

struct QueryContextEvidence {
  bool query_context_table_match = false;
  bool query_context_field_match = false;
  bool query_context_role_match = false;
  bool query_context_semantic_type_match = false;
  double query_context_boost = 0.0;
  std::vector<std::string> query_context_cues;

  friend bool operator==(const QueryContextEvidence&, const QueryContextEvidence&) = default;
};

// A word of the list, or the word is a list word plus "s", or a list word is the word plus "s".
bool plural_insensitive_eq(std::string_view word, std::span<const std::string_view> words);

// Some whitespace token of a, or else of b, is plural_insensitive_eq to the list.
bool any_token_in(std::string_view a, std::string_view b, std::span<const std::string_view> words);

// table_name and field_name are the field's, as its index entry keeps them.
PreferenceEvidence preference_boost(const CatalogPreferences& preferences,
                                    JoinPathTexts join_path_texts, std::string_view table_name,
                                    std::string_view field_name, SemanticType type);

ContextValueEvidence context_value_boost(const std::vector<ContextValue>& context_values,
                                         JoinPathTexts join_path_texts, std::string_view table_name,
                                         std::string_view field_name, SemanticType type,
                                         std::string_view value);

// The same over a catalog's schema.
PreferenceEvidence preference_boost(const CatalogPreferences& preferences, const CoreCatalog& core,
                                    std::string_view table_name, std::string_view field_name,
                                    SemanticType type);
ContextValueEvidence context_value_boost(const std::vector<ContextValue>& context_values,
                                         const CoreCatalog& core, std::string_view table_name,
                                         std::string_view field_name, SemanticType type,
                                         std::string_view value);

// context_text as the caller passed it.
QueryContextEvidence query_context_boost(std::string_view context_text, std::string_view table_name,
                                         std::string_view field_name, SemanticType type);
// The same from the normal form of the context text.
QueryContextEvidence query_context_boost_normalized(std::string_view context_norm,
                                                    std::string_view table_name,
                                                    std::string_view field_name, SemanticType type);

// The entry's records under (norm(value), norm(matched_alias)), copied in stored order; empty
// without a matched alias, when either normal form is empty, or when the pair is absent.
std::vector<FieldAlias> lookup_matched_alias_evidence(
    const FieldIndexEntry& entry, std::string_view value,
    std::optional<std::string_view> matched_alias);

// The largest count x of the records whose alias has the matched text's normal form (0 when
// that form is empty or no record has it); 0 for x < 2, else min(0.12 ln x, 0.65).
double alias_evidence_boost(const std::vector<FieldAlias>& records, std::string_view matched_text);

// The boost for a count x as above.
double alias_count_boost(std::uint64_t count);

// context_value_boost of one field, computed once: everything but the value match.
class FieldContextValues {
 public:
  FieldContextValues(const std::vector<ContextValue>& context_values, JoinPathTexts join_path_texts,
                     std::string_view table_name, std::string_view field_name, SemanticType type);

  // The full record for a candidate value given in normal form.
  ContextValueEvidence for_value(std::string_view value_norm) const;

 private:
  const std::vector<ContextValue>* context_values_;
  ContextValueEvidence field_part_;  // no value matches; the boost without the value term
};

}  // namespace vk::db
