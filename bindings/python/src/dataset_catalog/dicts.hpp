// bindings/python/src/dataset_catalog/dicts.hpp
//
// The catalog's dicts: field, statistics, coverage, value and alias dicts, table dicts, the
// value-listing response and the summary. Keys are inserted in their fixed order (callers see
// it); counts are ints, ratios floats, absent optional values None. What the numbers are is
// db/catalog/catalog_listing.hpp's; these only convert. Each returns a new reference, or nullptr
// with the interpreter's error set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "db/catalog/catalog_listing.hpp"
#include "db/catalog/wrapped_catalog.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::py {

PyObject* field_to_dict(const db::FieldProfile& field, bool include_values,
                        const db::ResolverCountMap& map);
PyObject* table_to_dict(const db::TableProfile& table, bool include_fields, bool include_values,
                        const db::ResolverCountMap& map);
PyObject* summary_to_dict(const db::WrappedCatalog& catalog);

// The alias record dicts {alias, source_field, count, valid_from_year, valid_to_year}, in order.
PyObject* alias_records(const std::vector<db::FieldAlias>& aliases);

// The value dicts of field_values: {value, count} for the first `limit` value counts (all
// without a limit), each with its `aliases` list when `include_aliases`.
PyObject* value_list(const db::FieldProfile& field, bool include_aliases,
                     std::optional<std::uint64_t> limit);

struct ValuesResponse {
  std::uint64_t resolver_value_count = 0;  // n
  std::vector<std::string> resolver_values;
};

// The response dict of field_values_response around `values` (stolen).
PyObject* values_response_dict(const db::FieldProfile& field, PyObject* values,
                               const ValuesResponse& response);

}  // namespace vk::py
