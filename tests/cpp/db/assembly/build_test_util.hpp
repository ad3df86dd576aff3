// Small helpers for the catalog building tests: hand-made field profiles and a compact text
// form of recorded aliases.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "db/model/catalog_model.hpp"

namespace vk::db::testing {

// A resolvable field of table "t" whose sample holds `values`, each with count 1.
inline FieldProfile field_with_values(const std::vector<std::string>& values,
                                      SemanticType type = SemanticType::kEntityName,
                                      std::string name = "name") {
  FieldProfile field;
  field.table = "t";
  field.name = std::move(name);
  field.semantic_type = type;
  field.eligibility.resolvable = true;
  for (const std::string& v : values) field.value_counts.push_back(ValueCount{v, 1});
  field.stats.sampled_distinct_values = values.size();
  field.coverage.sampled_distinct_values = values.size();
  field.coverage.total_distinct_values = values.size();
  return field;
}

// One line per entry: "value: alias|source|count, ...", with "|from-to" after an alias that
// has a year.
inline std::vector<std::string> aliases_of(const FieldProfile& field) {
  std::vector<std::string> lines;
  for (const FieldValueAliases& entry : field.value_aliases) {
    std::string line = entry.value + ":";
    for (std::size_t i = 0; i < entry.aliases.size(); ++i) {
      const FieldAlias& a = entry.aliases[i];
      line +=
          (i == 0 ? " " : ", ") + a.alias + "|" + a.source_field + "|" + std::to_string(a.count);
      if (a.valid_from_year || a.valid_to_year) {
        line += "|" + (a.valid_from_year ? std::to_string(*a.valid_from_year) : "") + "-" +
                (a.valid_to_year ? std::to_string(*a.valid_to_year) : "");
      }
    }
    lines.push_back(line);
  }
  return lines;
}

}  // namespace vk::db::testing
