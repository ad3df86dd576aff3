// db/resolve/catalog_preferences.hpp
//
// The preferences a caller hands to one catalog resolve: a preferred table, field and semantic
// type, and context values naming tables, fields, values or kinds the text belongs with. The
// resolve arguments (resolve_arguments.hpp) build them; the catalog evidence reads them. Names
// are held in identifier form (normalize_identifier) and values in normal form (normalize_text,
// all four steps), so the evidence compares bytes.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "db/model/catalog_model.hpp"

namespace vk::db {

// One accepted context entry. At least one of table, field and semantic_type is present; an
// empty identifier or normal form is never held (it counts as absent).
struct ContextValue {
  std::optional<std::string> table;  // identifier form
  std::optional<std::string> field;  // identifier form
  std::optional<std::string> value;  // normal form
  // As the caller gave it, or inferred from the field the entry names.
  std::optional<SemanticType> semantic_type;

  friend bool operator==(const ContextValue&, const ContextValue&) = default;
};

struct CatalogPreferences {
  std::vector<ContextValue> context_values;    // in input order
  std::optional<std::string> preferred_table;  // identifier form, kept even when empty
  std::optional<std::string> preferred_field;  // identifier form, kept even when empty
  std::optional<SemanticType> preferred_semantic_type;

  friend bool operator==(const CatalogPreferences&, const CatalogPreferences&) = default;
};

}  // namespace vk::db
