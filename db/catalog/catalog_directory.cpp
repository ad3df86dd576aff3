/*
 * Builds the catalog's identifier forms and field-to-resolver links once, at construction, and
 * then answers lookups by scanning the prebuilt vector. The constructor first groups the stored
 * resolvers by their pair of identifier forms in a hash map. It then walks the tables and fields,
 * copying each field's match into its CatalogField. Every CatalogTable and CatalogField points
 * into the caller's vectors, so those vectors must stay in place for the directory's life.
 */
#include "db/catalog/catalog_directory.hpp"

#include "core/base/hash_table.hpp"
#include "core/normalize/identifier.hpp"

namespace vk::db {

namespace {

// The stored resolvers of one pair of identifier forms (table, column): the count of the last,
// the first itself.
struct ResolversOfField {
  // Every resolver of the pair overwrites this, so it ends as the last one's count.
  std::uint64_t count = 0;
  // Only the first resolver of the pair sets it; it points into the caller's resolver vector.
  const MappingPipelineSnapshot* first = nullptr;
};

}  // namespace

CatalogDirectory::CatalogDirectory(const std::vector<TableProfile>& tables,
                                   const std::vector<MappingPipelineSnapshot>& resolvers) {
  HashMap<std::pair<std::string, std::string>, ResolversOfField> by_forms;
  for (const MappingPipelineSnapshot& r : resolvers) {
    // A resolver lacking a table or a column is never keyed, so no field can link to it.
    if (!r.table || !r.column) continue;
    ResolversOfField& entry =
        by_forms[std::pair(normalize_identifier(*r.table), normalize_identifier(*r.column))];
    // Example: resolvers A (count 5) and then B (count 9) on the same forms leave count 9 and
    // first A. A field of those forms gets n = 9, while its listed resolver is A.
    entry.count = r.persisted_value_count;
    if (entry.first == nullptr) entry.first = &r;
  }
  tables_.reserve(tables.size());
  for (const TableProfile& table : tables) {
    CatalogTable& t = tables_.emplace_back();
    t.profile = &table;
    t.name_form = normalize_identifier(table.name);
    t.fields.reserve(table.fields.size());
    for (const FieldProfile& field : table.fields) {
      CatalogField& f = t.fields.emplace_back();
      f.profile = &field;
      f.table_form = normalize_identifier(field.table);
      f.name_form = normalize_identifier(field.name);
      // With no resolver keyed, every field keeps an absent count and a null listed resolver.
      if (by_forms.empty()) continue;
      // The key uses the field's own table member, not the name of the table holding it, just as
      // find_field does.
      auto it = by_forms.find(std::pair(f.table_form, f.name_form));
      if (it == by_forms.end()) continue;
      f.resolver_value_count = it->second.count;
      f.listed_resolver = it->second.first;
    }
  }
}

const CatalogTable* CatalogDirectory::find_table(std::string_view name) const {
  // The name is normalised once per call; each table then costs one string comparison.
  const std::string wanted = normalize_identifier(name);
  for (const CatalogTable& table : tables_) {
    if (table.name_form == wanted) return &table;
  }
  return nullptr;
}

const CatalogField* CatalogDirectory::find_field(std::string_view table,
                                                 std::string_view field) const {
  const std::string wanted_table = normalize_identifier(table);
  const std::string wanted_field = normalize_identifier(field);
  for (const CatalogTable& t : tables_) {
    for (const CatalogField& f : t.fields) {
      if (f.table_form == wanted_table && f.name_form == wanted_field) return &f;
    }
  }
  return nullptr;
}

const CatalogField* CatalogDirectory::FieldNameWalk::next() {
  const std::vector<CatalogTable>& tables = *tables_;
  // table_ and field_ persist between calls, and field_ resets whenever table_ advances, so each
  // call resumes just after the last match. Once table_ reaches the end, every further call
  // returns null at once.
  for (; table_ < tables.size(); ++table_, field_ = 0) {
    const std::vector<CatalogField>& fields = tables[table_].fields;
    while (field_ < fields.size()) {
      // The post-increment leaves the stored position past the match, so no field is returned
      // twice.
      const CatalogField& f = fields[field_++];
      if (f.name_form == name_) return &f;
    }
  }
  return nullptr;
}

}  // namespace vk::db
