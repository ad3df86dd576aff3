// db/catalog/catalog_directory.hpp
//
// CatalogDirectory: the tables and fields of a catalog with what the listings, the reports and
// the resolve arguments look up, worked out once when the catalog is wrapped instead of at every
// call:
//   - the identifier form (normalize_identifier) of every table's name and of every field's own
//     `table` and `name` members;
//   - each field's resolver value count n. The resolver count map keys every stored resolver
//     that names both a table and a column by (identifier form of the table, identifier form of
//     the column), a later resolver replacing an earlier one's count; a field's n is the map's
//     count under the forms of its own `table` and `name`, absent when the map has none. The
//     field is resolver-backed exactly when n is present and not 0; wherever a count is shown for
//     a field without one, it is 0;
//   - each field's listed resolver: the first stored resolver, in stored order, naming a table
//     and a column whose identifier forms equal those of the field (its values are what a value
//     listing shows as resolver values).
//
// Lookups by name put the caller's names in identifier form once and compare bytes, walking the
// tables in catalog order and their fields in column order; the first match wins. A directory
// refers to the tables and stored resolvers it was made from, which must outlive it unchanged.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"

namespace vk::db {

struct CatalogField {
  const FieldProfile* profile = nullptr;
  std::string table_form;                             // identifier form of profile->table
  std::string name_form;                              // identifier form of profile->name
  std::optional<std::uint64_t> resolver_value_count;  // n
  const MappingPipelineSnapshot* listed_resolver = nullptr;

  // n, or 0 when the field has none.
  std::uint64_t resolver_count_or_zero() const noexcept { return resolver_value_count.value_or(0); }
  bool resolver_backed() const noexcept { return resolver_count_or_zero() != 0; }
};

struct CatalogTable {
  const TableProfile* profile = nullptr;
  std::string name_form;             // identifier form of profile->name
  std::vector<CatalogField> fields;  // one per field of the table, in column order
};

class CatalogDirectory {
 public:
  CatalogDirectory() = default;
  CatalogDirectory(const std::vector<TableProfile>& tables,
                   const std::vector<MappingPipelineSnapshot>& resolvers);

  // One entry per table, in catalog order.
  const std::vector<CatalogTable>& tables() const noexcept { return tables_; }

  // The first table whose name has the identifier form of `name`; null when none has.
  const CatalogTable* find_table(std::string_view name) const;

  // The first field, over all tables, whose own `table` member and `name` have the identifier
  // forms of `table` and `field` (the field's own table name is compared, not the name of the
  // table holding it); null when none has.
  const CatalogField* find_field(std::string_view table, std::string_view field) const;

  // The fields of all tables whose name has a given identifier form, one at a time, in catalog
  // order. The directory must outlive the walk.
  class FieldNameWalk {
   public:
    FieldNameWalk(const CatalogDirectory& directory, std::string_view identifier_form)
        : tables_(&directory.tables_), name_(identifier_form) {}

    // The next such field, or null when there is none left.
    const CatalogField* next();

   private:
    const std::vector<CatalogTable>* tables_;
    std::string name_;
    std::size_t table_ = 0;
    std::size_t field_ = 0;
  };

 private:
  std::vector<CatalogTable> tables_;
};

}  // namespace vk::db
