// bindings/python/src/dataset_catalog/construction.cpp
//
// from_sqlite, from_csv and from_records (also the module's index_sqlite, index_csv and
// index_records): the arguments are converted in signature order, then `aliases` is parsed
// before any other check, so its errors come first; the checks, the sources and the build are
// db/catalog/catalog_construction.hpp's.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "db/catalog/catalog_construction.hpp"

namespace vk::py::catalog {
namespace {

// `aliases` parsed, then the build settings checked.
bool build_config(PyObject* aliases, std::uint64_t sample_limit,
                  std::optional<std::uint64_t> resolver_sample_limit, db::CatalogBuildConfig& out) {
  // On failure parse_alias_specs has already set the Python exception, so this returns false
  // without raising anything new.
  std::vector<db::CatalogAliasSpec> entries;
  if (!parse_alias_specs(aliases, entries)) return false;
  // The sample limits are checked here, only after the alias entries parse; an error coming back
  // is raised through raise_error.
  ArgumentResult<db::CatalogBuildConfig> config =
      db::catalog_build_config(sample_limit, resolver_sample_limit, std::move(entries));
  if (!config.has_value()) {
    raise_error(config.error());
    return false;
  }
  out = std::move(config).value();
  return true;
}

}  // namespace

// Slots are path, sample_limit, resolver_sample_limit and aliases; the last is handed raw to
// build_config.
PyObject* py_from_sqlite(PyObject* /*cls*/, const Args<4>& a) {
  std::string path;
  // An argument that was not given leaves its default in place, so sample_limit stays 1000 unless
  // passed.
  std::uint64_t sample_limit = 1000;
  std::optional<std::uint64_t> resolver_sample_limit;
  // The || chain stops at the first failed conversion, so only the earliest bad argument is
  // reported.
  if (!a.convert<0>(arg_path_str, path) || !a.convert<1>(arg_u64, sample_limit) ||
      !a.convert<2>(arg_optional_u64, resolver_sample_limit)) {
    return nullptr;
  }
  db::CatalogBuildConfig config;
  if (!build_config(a.get<3>(), sample_limit, resolver_sample_limit, config)) return nullptr;
  // A failed build result comes back as nullptr with its error raised by the new_dataset_catalog
  // template.
  return new_dataset_catalog(db::catalog_from_sqlite(path, std::move(config)));
}

PyObject* py_from_csv(PyObject* /*cls*/, const Args<10>& a) {
  db::CsvCatalogOptions options;
  std::optional<std::string_view> table_name;
  std::string_view delimiter = ",";
  std::uint64_t sample_limit = 1000;
  std::optional<std::uint64_t> resolver_sample_limit;
  // Slots 0 to 8 are converted in signature order; slot 9 (aliases) is parsed afterwards inside
  // build_config.
  if (!a.convert<0>(arg_path_str, options.path) || !a.convert<1>(arg_optional_str, table_name) ||
      !a.convert<2>(arg_str, delimiter) || !a.convert<3>(arg_bool, options.has_headers) ||
      !a.convert<4>(arg_bool, options.normalize_headers) ||
      !a.convert<5>(arg_bool, options.normalize_table_name) ||
      !a.convert<6>(arg_u64, sample_limit) ||
      !a.convert<7>(arg_optional_u64, resolver_sample_limit) ||
      !a.convert<8>(arg_u64, options.exact_distinct_limit)) {
    return nullptr;
  }
  // A table_name of None or not given leaves options.table_name untouched.
  if (table_name) options.table_name = std::string(*table_name);
  // The delimiter view is copied into an owned string before the options outlive this call.
  options.delimiter = std::string(delimiter);
  db::CatalogBuildConfig config;
  if (!build_config(a.get<9>(), sample_limit, resolver_sample_limit, config)) return nullptr;
  return new_dataset_catalog(db::catalog_from_csv(options, std::move(config)));
}

PyObject* py_from_records(PyObject* /*cls*/, const Args<7>& a) {
  // Records are taken raw and checked only after the other arguments, so with records=None and a
  // bad sample_limit the sample_limit error is raised first.
  PyObject* records = a.get<0>();
  std::string_view table_name = "records";
  bool normalize_names = false;
  std::uint64_t sample_limit = 1000;
  std::optional<std::uint64_t> resolver_sample_limit;
  std::uint64_t exact_distinct_limit = 1'000'000;
  if (!a.convert<1>(arg_str, table_name) || !a.convert<2>(arg_bool, normalize_names) ||
      !a.convert<3>(arg_u64, sample_limit) ||
      !a.convert<4>(arg_optional_u64, resolver_sample_limit) ||
      !a.convert<5>(arg_u64, exact_distinct_limit)) {
    return nullptr;
  }
  // The table name is derived before any records are read; normalize_names applies to it and to
  // the column names alike.
  std::string name = db::records_table_name(table_name, normalize_names);
  db::CatalogBuildConfig config;
  if (!build_config(a.get<6>(), sample_limit, resolver_sample_limit, config)) return nullptr;
  if (records == Py_None) return raise_value_error("records must not be None");
  std::vector<std::string> column_names;
  db::RecordRows rows;
  if (!read_records(records, normalize_names, column_names, rows)) return nullptr;
  // exact_distinct_limit is passed on its own, outside the build config.
  return new_dataset_catalog(db::catalog_from_records(std::move(name), std::move(column_names),
                                                      std::move(rows), exact_distinct_limit,
                                                      std::move(config)));
}

}  // namespace vk::py::catalog
