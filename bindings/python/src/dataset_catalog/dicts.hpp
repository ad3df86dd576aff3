// bindings/python/src/dataset_catalog/dicts.hpp
//
// The catalog's dicts: field, statistics, coverage, value and alias dicts, table dicts, the
// value-listing response and the summary. Each maps a record of db/catalog/catalog_listing.hpp,
// complete as it comes, with keys inserted in their fixed order (callers see it); counts are
// ints, ratios floats, absent optional values None. Each returns a new reference, or nullptr
// with the interpreter's error set.
#pragma once

#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <span>
#include <vector>

#include "db/catalog/catalog_listing.hpp"
#include "db/model/catalog_model.hpp"

namespace vk::py {

PyObject* field_to_dict(const db::FieldReport& report, bool include_values);
PyObject* table_to_dict(const db::TableReport& report, bool include_values);
PyObject* summary_to_dict(const db::CatalogSummary& summary);

// The alias record dicts {alias, source_field, count, valid_from_year, valid_to_year}, in order.
PyObject* alias_records(std::span<const db::FieldAlias> aliases);

// The value dicts of field_values: {value, count}, and `aliases` when the entry has them.
PyObject* value_list(const std::vector<db::ValueListEntry>& values);

// The response dict of field_values_response.
PyObject* values_response_dict(const db::FieldValuesReport& report);

}  // namespace vk::py
