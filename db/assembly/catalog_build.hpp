// db/assembly/catalog_build.hpp
//
// build_catalog_state: the one entry point of catalog building, from an open TableSource and a
// CatalogBuildConfig to the CatalogState of a new catalog. Two stages, in this order:
//   1. build_dataset_catalog: list_tables, then per table in the order listed: columns,
//      foreign_keys (under the name `columns` returned) and profile_table
//      (table_profile.hpp); the catalog holds the tables in that order and the config, moved
//      in whole (its caller alias entries included);
//   2. build_field_resolvers (field_resolvers.hpp) over the finished catalog, which gains
//      nothing there but the reason "resolver_sample_error:{error}" of each field whose
//      re-sample failed.
// The state is {catalog, resolvers, version 1}.
//
// The first DbError of any source call or step ends the build and is returned unchanged; the
// tables profiled so far are dropped, so there is never a partial catalog. Which sampling
// failures are errors at all is for `continue_on_sample_error` to say, inside the steps. The
// source is only read, and neither closed nor changed.
//
// The options (build_options.hpp) say how many threads read the source and build field
// resolvers, and where to report timings; the state is the same whatever they are. The build
// walks its tables and fields in the order above on the calling thread, through a BuildSource
// (build_source.hpp): with more than one thread, and a source that may be read side by side,
// every table's schema is read first, and the questions the walk is about to ask (each table's
// column counts and samples, pair samples, resolver re-samples and resolver-time pair samples)
// run ahead on reader threads; the walk takes their answers in its own order, so it meets the
// answers and the first error of a one-thread build. build_dataset_catalog alone reads the
// source on the calling thread, one call after the other.
#pragma once

#include "db/assembly/build_options.hpp"
#include "db/base/db_error.hpp"
#include "db/model/catalog_model.hpp"
#include "db/model/catalog_snapshot.hpp"
#include "db/source/table_source.hpp"

namespace vk::db {

Result<CatalogModel> build_dataset_catalog(const TableSource& source, CatalogBuildConfig config,
                                           BuildTimings* timings = nullptr);

Result<CatalogState> build_catalog_state(const TableSource& source, CatalogBuildConfig config,
                                         const BuildOptions& options = {});

}  // namespace vk::db
