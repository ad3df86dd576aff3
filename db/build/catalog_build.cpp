#include "db/build/catalog_build.hpp"

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "db/build/build_source.hpp"
#include "db/build/field_resolvers.hpp"
#include "db/build/table_profile.hpp"

namespace vk::db {
namespace {

// Stage 1 over a plain source, or over the build's own, which profile_table then tells the
// questions it is about to ask.
template <class Source>
Result<CatalogModel> profile_tables(const Source& source, CatalogBuildConfig config,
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

// The schema of one table as the walk reads it: columns, then foreign keys under the name
// `columns` returned.
struct TableSchema {
  Result<SourceTable> table;
  std::optional<Result<std::vector<SourceForeignKey>>> foreign_keys;
};

// Stage 1 over a build source that reads ahead: every table's schema is read first (up to the
// first failure, where the serial walk would stop at the latest), and each table's opening
// questions asked ahead, so that the next tables' scans run beside this one's. The walk then
// takes the schemas, errors included, in the serial order.
Result<CatalogModel> profile_tables_ahead(const BuildSource& source, CatalogBuildConfig config,
                                          BuildTimings* timings) {
  VK_ASSIGN_OR_RETURN(std::vector<std::string> names, source.list_tables());
  std::vector<TableSchema> schemas;
  schemas.reserve(names.size());
  for (const std::string& name : names) {
    TableSchema& schema = schemas.emplace_back(TableSchema{source.columns(name), std::nullopt});
    if (!schema.table) break;
    schema.foreign_keys = source.foreign_keys(schema.table->name);
    if (!*schema.foreign_keys) break;
    ask_table_ahead(source, *schema.table, config);
  }
  std::vector<TableProfile> tables;
  tables.reserve(names.size());
  for (TableSchema& schema : schemas) {
    VK_ASSIGN_OR_RETURN(SourceTable table, std::move(schema.table));
    VK_ASSIGN_OR_RETURN(std::vector<SourceForeignKey> foreign_keys,
                        std::move(*schema.foreign_keys));
    VK_ASSIGN_OR_RETURN(
        TableProfile profile,
        profile_table(source, std::move(table), std::move(foreign_keys), config, timings));
    tables.push_back(std::move(profile));
  }
  return CatalogModel{std::move(tables), std::move(config)};
}

}  // namespace

Result<CatalogModel> build_dataset_catalog(const TableSource& source, CatalogBuildConfig config,
                                           BuildTimings* timings) {
  return profile_tables(source, std::move(config), timings);
}

Result<CatalogState> build_catalog_state(const TableSource& original, CatalogBuildConfig config,
                                         const BuildOptions& options) {
  const BuildSource source(original, options.threads);
  VK_ASSIGN_OR_RETURN(CatalogModel catalog,
                      source.reads_ahead()
                          ? profile_tables_ahead(source, std::move(config), options.timings)
                          : profile_tables(source, std::move(config), options.timings));
  VK_ASSIGN_OR_RETURN(std::vector<MappingPipelineSnapshot> resolvers,
                      build_field_resolvers(catalog, source, options));
  return CatalogState{std::move(catalog), std::move(resolvers), kCatalogSnapshotVersion};
}

}  // namespace vk::db
