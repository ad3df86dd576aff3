/*
 * Builds the lookup side of a CoreCatalog and answers table and field queries against it.
 * build_schema_index maps each table's normalised name to its position and adds name variants for
 * tables whose last word is a suffix word, but only variants that no other table claims. It also
 * records the position of every value that normalises to something non-empty. find_table and
 * resolve_table_name read that map, while find_schema_field compares raw names.
 */
#include "core/ner/schema/schema_index.hpp"

#include <algorithm>
#include <array>
#include <limits>

#include "core/base/core_error.hpp"
#include "core/normalize/identifier.hpp"
#include "core/normalize/normalize.hpp"
#include "core/unicode/unicode.hpp"

namespace vk {
namespace {

constexpr auto kTableSuffixWords =
    std::to_array<std::string_view>({"detail", "header", "master", "catalog"});
static_assert(kTableSuffixWords.size() == 4);

// Marks a variant that two tables share.
constexpr std::uint64_t kShared = std::numeric_limits<std::uint64_t>::max();

// After normalize_text, "order detail" gives "order" and, because it has two words and a stem not
// ending in "s", also "orders"; "category master" gives "category" and "categories"; "line item
// detail" gives only "line item".
std::vector<std::string> table_name_variant_list(const std::string& normalized_name) {
  std::vector<std::string> variants;
  const std::vector<std::string_view> tokens = unicode::whitespace_tokens(normalized_name);
  const bool has_suffix =
      tokens.size() >= 2 && std::find(kTableSuffixWords.begin(), kTableSuffixWords.end(),
                                      tokens.back()) != kTableSuffixWords.end();
  if (has_suffix) {
    std::string stem;
    for (std::size_t i = 0; i + 1 < tokens.size(); ++i) {
      if (i > 0) stem.push_back(' ');
      stem.append(tokens[i]);
    }
    push_unique_normalized(variants, stem);
    if (tokens.size() == 2 && !stem.ends_with('s')) {
      if (stem.ends_with('y')) {
        stem.pop_back();
        stem.append("ies");
      } else {
        stem.push_back('s');
      }
      push_unique_normalized(variants, stem);
    }
  }
  // A variant equal to the name itself is dropped, so a table never lists its own name as a
  // variant.
  std::erase(variants, normalized_name);
  return variants;
}

}  // namespace

void push_unique_normalized(std::vector<std::string>& list, std::string_view text) {
  std::string normalized = normalize_text(text);
  // Text that normalises to nothing is not added; duplicates are found by a linear scan.
  if (normalized.empty()) return;
  if (std::find(list.begin(), list.end(), normalized) != list.end()) return;
  list.push_back(std::move(normalized));
}

CoreCatalog build_schema_index(std::vector<SchemaTable> tables) {
  CoreCatalog core;
  HashMap<std::string, std::uint64_t> table_name_variants;
  for (std::uint64_t t = 0; t < tables.size(); ++t) {
    const SchemaTable& table = tables[t];
    // Of two tables with the same normalised name, the later one holds the key.
    core.tables_by_name.insert_or_assign(table.normalized_name, t);
    for (std::string& variant : table_name_variant_list(table.normalized_name)) {
      const auto [it, inserted] = table_name_variants.try_emplace(std::move(variant), t);
      // A variant claimed by two different tables is marked shared and given to neither: "order
      // detail" and "order header" both lose "order".
      if (!inserted && it->second != t) it->second = kShared;
    }
    for (std::uint64_t f = 0; f < table.fields.size(); ++f) {
      const std::vector<std::string>& values = table.fields[f].values;
      for (std::uint64_t k = 0; k < values.size(); ++k) {
        // Entries hold (table, field, value) positions, which stay valid because the vector of
        // tables is moved in whole below.
        if (!normalize_text(values[k]).empty()) core.value_entries.push_back({t, f, k});
      }
    }
  }
  // Only keys no table holds as its normalised name; the outcome is the same in any order.
  for (auto& [variant, t] : table_name_variants) {
    // try_emplace keeps any key already held as a normalised name, so a variant never replaces a
    // real name.
    if (t != kShared) core.tables_by_name.try_emplace(variant, t);
  }
  core.schema_tables = std::move(tables);
  return core;
}

std::optional<std::pair<std::size_t, std::size_t>> find_schema_field(const CoreCatalog& core,
                                                                     std::string_view table,
                                                                     std::string_view field) {
  const auto& tables = core.schema_tables;
  // Raw names are compared byte for byte; the first matching table and field are returned.
  const auto t = std::find_if(tables.begin(), tables.end(),
                              [&](const SchemaTable& s) { return s.name == table; });
  if (t == tables.end()) return std::nullopt;
  const auto f = std::find_if(t->fields.begin(), t->fields.end(),
                              [&](const SchemaField& s) { return s.name == field; });
  if (f == t->fields.end()) return std::nullopt;
  return std::pair{static_cast<std::size_t>(t - tables.begin()),
                   static_cast<std::size_t>(f - t->fields.begin())};
}

const SchemaTable* find_table(const CoreCatalog& core, std::string_view key) {
  const auto it = core.tables_by_name.find(absl::string_view(key.data(), key.size()));
  if (it == core.tables_by_name.end()) return nullptr;
  // A position past the end of schema_tables is reported as an internal error rather than read.
  if (it->second >= core.schema_tables.size())
    throw InternalError("table lookup holds a position outside the schema");
  return &core.schema_tables[it->second];
}

std::optional<std::string> resolve_table_name(const CoreCatalog& core, std::string_view name) {
  if (const SchemaTable* table = find_table(core, normalize_identifier(name))) return table->name;
  const auto ascii_fold = [](unsigned char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<unsigned char>(c + 32) : c;
  };
  for (const SchemaTable& table : core.schema_tables) {
    // Fallback: a raw name of equal byte length that matches with ASCII letters folded to lower
    // case, first table in order; other bytes must be equal. "ORDERS" finds "Orders" when the
    // normalised lookup missed.
    if (table.name.size() == name.size() &&
        std::equal(name.begin(), name.end(), table.name.begin(), [&](char a, char b) {
          return ascii_fold(static_cast<unsigned char>(a)) ==
                 ascii_fold(static_cast<unsigned char>(b));
        })) {
      return table.name;
    }
  }
  return std::nullopt;
}

}  // namespace vk
