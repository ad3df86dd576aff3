// db/catalog/name_lookup.hpp
//
// Looking tables, fields and semantic types up by the names callers give. There is no name
// index: every lookup walks the tables in catalog order and their fields in column order and
// compares identifier forms (normalize_identifier of both sides) byte for byte; the first match
// wins.
#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/base/argument_error.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::db {

struct SemanticTypeAlias {
  std::string_view name;
  SemanticType type;
};

// The names callers may give a semantic type, matched after normalize_identifier with spaces
// written as "_".
inline constexpr auto kSemanticTypeAliases = std::to_array<SemanticTypeAlias>({
    {"entity_name", SemanticType::kEntityName}, {"entity", SemanticType::kEntityName},
    {"name", SemanticType::kEntityName},        {"location", SemanticType::kLocation},
    {"loc", SemanticType::kLocation},           {"geo", SemanticType::kLocation},
    {"place", SemanticType::kLocation},         {"geography", SemanticType::kLocation},
    {"category", SemanticType::kCategory},      {"code", SemanticType::kCode},
    {"identifier", SemanticType::kIdentifier},  {"id", SemanticType::kIdentifier},
    {"numeric", SemanticType::kNumeric},        {"number", SemanticType::kNumeric},
    {"temporal", SemanticType::kTemporal},      {"date", SemanticType::kTemporal},
    {"time", SemanticType::kTemporal},          {"boolean", SemanticType::kBoolean},
    {"bool", SemanticType::kBoolean},           {"long_text", SemanticType::kLongText},
    {"text", SemanticType::kLongText},          {"unknown", SemanticType::kUnknown},
});
static_assert(kSemanticTypeAliases.size() == 22);

// The semantic type a caller's name denotes ("Entity-Name", "cat", "dt" ...). An unknown name
// gives "unknown {argument_name} '{text}'" with the text as passed.
ArgumentResult<SemanticType> parse_semantic_type(std::string_view text,
                                                 std::string_view argument_name);

// The first table whose name has the identifier form of `name`; null when none has.
const TableProfile* find_table_profile(const std::vector<TableProfile>& tables,
                                       std::string_view name);

// The first field, over all tables, whose own `table` member and `name` have the identifier
// forms of `table` and `field` (the field's own table name is compared, not the name of the
// table profile holding it); null when none has.
const FieldProfile* find_field_profile(const std::vector<TableProfile>& tables,
                                       std::string_view table, std::string_view field);

// The fields of all tables whose names have a given identifier form, one at a time, in catalog
// order. The tables must outlive the walk.
class FieldNameWalk {
 public:
  FieldNameWalk(const std::vector<TableProfile>& tables, std::string_view identifier_form)
      : tables_(&tables), name_(identifier_form) {}

  // The next such field, or null when there is none left.
  const FieldProfile* next();

 private:
  const std::vector<TableProfile>* tables_;
  std::string name_;
  std::size_t table_ = 0;
  std::size_t field_ = 0;
};

}  // namespace vk::db
