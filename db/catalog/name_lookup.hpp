// db/catalog/name_lookup.hpp
//
// The semantic types callers name: the names and aliases they may give, and how a name is read.
// (Tables and fields are looked up by name through the catalog's directory,
// catalog_directory.hpp.)
#pragma once

#include <array>
#include <string_view>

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

}  // namespace vk::db
