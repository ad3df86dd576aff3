// core/ner/schema/schema_index.hpp
//
// The schema index of a catalog: the CoreCatalog, rebuilt after every catalog build and load
// and never stored. It holds the schema records of the catalog's tables (names, the value texts
// of resolvable fields, foreign-key references), a table lookup by key, and one value entry per
// sampled value whose normal form is not empty.
//
// Table keys (tables_by_name):
//   - every table's normalised name (normalize_identifier), even an empty one; of two tables
//     with the same normalised name the later one wins;
//   - name variants: when the normalised name has two or more tokens and its last is a suffix
//     word ("detail", "header", "master", "catalog"), the stem (the other tokens); when the stem
//     is one token not ending in "s", also its plural ("{}ies" for a stem ending in "y", the
//     "y" dropped, else "{}s"). Variants pass through normalize_text, and one equal to the
//     table's own normalised name is dropped. A variant names its table only when no table has
//     it as its normalised name and no other table has it as a variant ('order header' and
//     'order detail' both give 'order', so neither gets it). 'cust_mstr' is 'customer master'
//     and gets 'customer' and 'customers'.
// Value entries: tables in order, fields in order, values in order; value_position counts every
// value of the field, also those whose normal form (normalize_text) is empty and get no entry.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/base/hash_table.hpp"

namespace vk {

// Where a foreign key points, names as the source declared them.
struct SchemaForeignKey {
  std::string referenced_table;
  std::string referenced_column;

  friend bool operator==(const SchemaForeignKey&, const SchemaForeignKey&) = default;
};

struct SchemaField {
  std::string name;
  std::vector<std::string> values;  // sampled values of a resolvable field; else empty
  std::optional<SchemaForeignKey> foreign_key_ref;

  friend bool operator==(const SchemaField&, const SchemaField&) = default;
};

struct SchemaTable {
  std::string name;             // as the source gave it
  std::string normalized_name;  // normalize_identifier(name)
  std::vector<SchemaField> fields;

  friend bool operator==(const SchemaTable&, const SchemaTable&) = default;
};

// One indexed value: positions in schema_tables, the table's fields and the field's values.
struct ValueEntry {
  std::uint64_t table_index = 0;
  std::uint64_t field_index = 0;
  std::uint64_t value_position = 0;

  friend bool operator==(const ValueEntry&, const ValueEntry&) = default;
};

struct CoreCatalog {
  std::vector<SchemaTable> schema_tables;
  std::vector<ValueEntry> value_entries;
  // Table key to a position in schema_tables. Seeded per process; nothing depends on its order.
  HashMap<std::string, std::uint64_t> tables_by_name;

  std::uint64_t indexed_value_count() const noexcept { return value_entries.size(); }
};

// Builds the index over `tables`, which it takes over unchanged. Never fails.
CoreCatalog build_schema_index(std::vector<SchemaTable> tables);

// Appends normalize_text(text) to `list` unless it is empty or already there.
void push_unique_normalized(std::vector<std::string>& list, std::string_view text);

// The (table index, field index) of a field: the first table whose name equals `table` byte for
// byte, and in it the first field named `field`. Later tables of the same name are not searched.
std::optional<std::pair<std::size_t, std::size_t>> find_schema_field(const CoreCatalog& core,
                                                                     std::string_view table,
                                                                     std::string_view field);

// The table a key (already normalised) names, or null.
const SchemaTable* find_table(const CoreCatalog& core, std::string_view key);

// The name, as schema_tables holds it, of the table a caller's name denotes: by its
// normalize_identifier form through find_table, else the first table whose name equals it with
// ASCII letters compared without case (equal byte lengths, other bytes exact).
std::optional<std::string> resolve_table_name(const CoreCatalog& core, std::string_view name);

}  // namespace vk
