#include "db/assembly/catalog_build.hpp"

#include <optional>
#include <span>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "db/assembly/build_source.hpp"
#include "db/assembly/field_resolvers.hpp"
#include "db/assembly/table_profile.hpp"

namespace vk::db {
namespace {

// The schema of one table as the walk reads it: columns, then foreign keys under the name
// `columns` returned (not asked when `columns` fails).
struct TableSchema {
  Result<SourceTable> table;
  std::optional<Result<std::vector<SourceForeignKey>>> foreign_keys;
};

TableSchema read_schema(const TableSource& source, const std::string& name) {
  TableSchema schema{source.columns(name), std::nullopt};
  if (schema.table) schema.foreign_keys = source.foreign_keys(schema.table->name);
  return schema;
}

// Every table's schema, up to the first failure (where the walk stops at the latest), with
// each table's opening questions asked ahead, so that the next tables' scans run beside this
// one's.
std::vector<TableSchema> read_schemas_ahead(const BuildSource& source,
                                            std::span<const std::string> names,
                                            const CatalogBuildConfig& config) {
  std::vector<TableSchema> schemas;
  schemas.reserve(names.size());
  for (const std::string& name : names) {
    const TableSchema& schema = schemas.emplace_back(read_schema(source, name));
    if (!schema.table || !*schema.foreign_keys) break;
    ask_table_ahead(source, *schema.table, config);
  }
  return schemas;
}

// Stage 1 over a plain source, or over the build's own: with readers, every table's schema is
// read first and the questions of each table asked ahead; the walk takes the schemas, errors
// included, in the serial order.
template <class Source>
Result<CatalogModel> profile_tables(const Source& source, CatalogBuildConfig config,
                                    BuildTimings* timings) {
  VK_ASSIGN_OR_RETURN(std::vector<std::string> names, source.list_tables());
  std::vector<TableSchema> ahead;
  if constexpr (std::is_same_v<Source, BuildSource>) {
    if (source.reads_ahead()) ahead = read_schemas_ahead(source, names, config);
  }
  std::vector<TableProfile> tables;
  tables.reserve(names.size());
  for (std::size_t i = 0; i < names.size(); ++i) {
    TableSchema schema = ahead.empty() ? read_schema(source, names[i]) : std::move(ahead[i]);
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
                      profile_tables(source, std::move(config), options.timings));
  // May add the reasons of failed resolver re-samples to the catalog's fields.
  VK_ASSIGN_OR_RETURN(std::vector<MappingPipelineSnapshot> resolvers,
                      build_field_resolvers(catalog, source, options));
  return CatalogState{std::move(catalog), std::move(resolvers), kCatalogSnapshotVersion};
}

}  // namespace vk::db
