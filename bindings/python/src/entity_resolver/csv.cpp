// bindings/python/src/entity_resolver/csv.cpp
//
// EntityResolver.from_csv: the arguments are converted here; reading the file and building the
// resolver are db::resolver_from_csv's (db/csv/csv_resolver.hpp).
#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "db/csv/csv_resolver.hpp"

namespace vk::py {

PyObject* py_from_csv(PyObject* /*cls*/, const Args<16>& a) {
  db::CsvResolverOptions options;
  ResolverSettings settings;
  if (!a.convert<0>(arg_path_str, options.path) || !a.convert<1>(arg_str, options.value_column) ||
      !a.convert<2>(arg_optional_str, options.aliases_column) ||
      !a.convert<3>(arg_str, options.alias_separator) ||
      !a.convert<4>(arg_str, options.delimiter) ||
      !a.convert<5>(arg_optional_str, options.prior_column) ||
      !a.convert<6>(arg_optional_str, options.frequency_column) ||
      !a.convert<7>(arg_bool, options.has_headers) || !convert_settings<8>(a, settings)) {
    return nullptr;
  }
  return new_entity_resolver(db::resolver_from_csv(options, settings));
}

}  // namespace vk::py
