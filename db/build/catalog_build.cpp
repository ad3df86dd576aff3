#include "db/build/catalog_build.hpp"

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "db/build/field_resolvers.hpp"
#include "db/build/table_profile.hpp"

namespace vk::db {
namespace {

// The source as a build reads it. A source does not change while a build reads it, so a
// column's distinct count is asked of it once: profiling asks for it when a sample is cut, and
// the resolver stage asks again for the same column when it samples further. The second answer
// (a value or an error) is the first one recalled; on a large table each such count is a full
// scan of the column.
class BuildSource final : public TableSource {
 public:
  explicit BuildSource(const TableSource& source) : source_(source) {}

  Result<std::vector<std::string>> list_tables() const override { return source_.list_tables(); }
  Result<SourceTable> columns(std::string_view table) const override {
    return source_.columns(table);
  }
  Result<bool> has_column(std::string_view table, std::string_view column) const override {
    return source_.has_column(table, column);
  }
  Result<std::vector<std::string>> primary_key_columns(std::string_view table) const override {
    return source_.primary_key_columns(table);
  }
  Result<std::vector<SourceForeignKey>> foreign_keys(std::string_view table) const override {
    return source_.foreign_keys(table);
  }
  Result<std::vector<std::string>> sample_values(std::string_view table, std::string_view column,
                                                 std::uint64_t limit) const override {
    return source_.sample_values(table, column, limit);
  }
  Result<std::vector<ValueCount>> top_values(std::string_view table, std::string_view column,
                                             std::uint64_t limit) const override {
    return source_.top_values(table, column, limit);
  }
  Result<std::optional<std::uint64_t>> distinct_count(std::string_view table,
                                                      std::string_view column) const override {
    auto key = std::make_pair(std::string(table), std::string(column));
    auto found = distinct_counts_.find(key);
    if (found == distinct_counts_.end()) {
      found = distinct_counts_.emplace(std::move(key), source_.distinct_count(table, column)).first;
    }
    return found->second;
  }
  Result<std::optional<FieldCounts>> field_counts(std::string_view table,
                                                  std::string_view column) const override {
    return source_.field_counts(table, column);
  }
  Result<std::vector<ValueAliasCount>> value_alias_pairs(std::string_view table,
                                                         std::string_view value_column,
                                                         std::string_view alias_column,
                                                         std::uint64_t limit) const override {
    return source_.value_alias_pairs(table, value_column, alias_column, limit);
  }

 private:
  const TableSource& source_;
  mutable std::map<std::pair<std::string, std::string>, Result<std::optional<std::uint64_t>>>
      distinct_counts_;
};

}  // namespace

Result<CatalogModel> build_dataset_catalog(const TableSource& source, CatalogBuildConfig config,
                                           BuildTimings* timings) {
  VK_ASSIGN_OR_RETURN(std::vector<std::string> names, source.list_tables());
  std::vector<TableProfile> tables;
  tables.reserve(names.size());
  for (const std::string& name : names) {
    VK_ASSIGN_OR_RETURN(SourceTable table, source.columns(name));
    VK_ASSIGN_OR_RETURN(std::vector<SourceForeignKey> foreign_keys,
                        source.foreign_keys(table.name));
    VK_ASSIGN_OR_RETURN(
        TableProfile profile,
        profile_table(source, std::move(table), std::move(foreign_keys), config, timings));
    tables.push_back(std::move(profile));
  }
  return CatalogModel{std::move(tables), std::move(config)};
}

Result<CatalogState> build_catalog_state(const TableSource& original, CatalogBuildConfig config,
                                         const BuildOptions& options) {
  const BuildSource source(original);
  VK_ASSIGN_OR_RETURN(CatalogModel catalog,
                      build_dataset_catalog(source, std::move(config), options.timings));
  VK_ASSIGN_OR_RETURN(std::vector<MappingPipelineSnapshot> resolvers,
                      build_field_resolvers(catalog, source, options));
  return CatalogState{std::move(catalog), std::move(resolvers), kCatalogSnapshotVersion};
}

}  // namespace vk::db
