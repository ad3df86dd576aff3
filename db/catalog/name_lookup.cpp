#include "db/catalog/name_lookup.hpp"

#include "core/normalize/identifier.hpp"

namespace vk::db {

ArgumentResult<SemanticType> parse_semantic_type(std::string_view text,
                                                 std::string_view argument_name) {
  const std::string key = snake_case_name(text);
  for (const SemanticTypeAlias& alias : kSemanticTypeAliases) {
    if (alias.name == key) return alias.type;
  }
  std::string message = "unknown ";
  message.append(argument_name).append(" '").append(text).append("'");
  return ArgumentError{std::move(message)};
}

const TableProfile* find_table_profile(const std::vector<TableProfile>& tables,
                                       std::string_view name) {
  const std::string wanted = normalize_identifier(name);
  for (const TableProfile& table : tables) {
    if (normalize_identifier(table.name) == wanted) return &table;
  }
  return nullptr;
}

const FieldProfile* find_field_profile(const std::vector<TableProfile>& tables,
                                       std::string_view table, std::string_view field) {
  const std::string wanted_table = normalize_identifier(table);
  const std::string wanted_field = normalize_identifier(field);
  for (const TableProfile& t : tables) {
    for (const FieldProfile& f : t.fields) {
      if (normalize_identifier(f.table) == wanted_table &&
          normalize_identifier(f.name) == wanted_field) {
        return &f;
      }
    }
  }
  return nullptr;
}

const FieldProfile* FieldNameWalk::next() {
  const std::vector<TableProfile>& tables = *tables_;
  for (; table_ < tables.size(); ++table_, field_ = 0) {
    const std::vector<FieldProfile>& fields = tables[table_].fields;
    while (field_ < fields.size()) {
      const FieldProfile& f = fields[field_++];
      if (normalize_identifier(f.name) == name_) return &f;
    }
  }
  return nullptr;
}

}  // namespace vk::db
