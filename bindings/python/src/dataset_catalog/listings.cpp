// bindings/python/src/dataset_catalog/listings.cpp
//
// The listings (tables, table, fields, table_fields, eligible_fields, field), the value
// listings (field_values, field_values_response), summary and to_dict. Each borrows the
// catalog, converts its arguments in signature order and maps what db/catalog/catalog_listing.hpp
// reports from the catalog's directory (dicts.hpp).
#include <optional>
#include <string>
#include <string_view>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/dataset_catalog/dicts.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "db/catalog/catalog_listing.hpp"

namespace vk::py::catalog {
namespace {

// Slots First to First + 2: resolvable, semantic_type, resolver_backed.
template <std::size_t First, std::size_t N>
bool convert_filter(const Args<N>& a, db::FieldFilterArguments& out) {
  // The && chain stops at the first conversion that fails, leaving later members of out untouched.
  // For example, with First = 2 in py_tables, slots 2, 3 and 4 of Args<5> are read.
  return a.template convert<First>(arg_optional_bool, out.resolvable) &&
         a.template convert<First + 1>(arg_optional_str, out.semantic_type) &&
         a.template convert<First + 2>(arg_optional_bool, out.resolver_backed);
}

// Converts each report with field_to_dict and applies the same include_values to every field.
PyObject* field_list(const std::vector<db::FieldReport>& fields, bool include_values) {
  return list_of(fields,
                 [&](const db::FieldReport& f) { return field_to_dict(f, include_values); });
}

// An error result is raised through raise_error and its return value is passed back, so
// list_fields and list_table_fields can refuse a filter.
PyObject* field_list(ArgumentResult<std::vector<db::FieldReport>> fields, bool include_values) {
  if (!fields.has_value()) return raise_error(fields.error());
  return field_list(*fields, include_values);
}

}  // namespace

PyObject* py_summary(PyObject* self) {
  // A null catalog ends the call with nullptr.
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  return summary_to_dict(db::summarize_catalog(*c));
}

PyObject* py_to_dict(PyObject* self, const Args<1>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_values = false;
  // A failed conversion returns before the catalog report is built.
  if (!a.convert<0>(arg_bool, include_values)) return nullptr;
  // The summary dict becomes the outer dict, and tables is added to it last, so that key follows
  // every summary key.
  const db::CatalogReport report = db::report_catalog(*c);
  PyRef summary = PyRef::steal(summary_to_dict(report.summary));
  if (!summary) return nullptr;
  // Built only after the summary succeeds. If this fails, the summary PyRef drops the partial
  // dict.
  PyRef tables = PyRef::steal(list_of(
      report.tables, [&](const db::TableReport& t) { return table_to_dict(t, include_values); }));
  const DictKeys* keys = dict_keys();
  if (!tables || keys == nullptr ||
      PyDict_SetItem(summary.get(), (*keys)[Key::kTables], tables.get()) != 0) {
    return nullptr;
  }
  return summary.release();
}

// Slot order: include_fields, include_values, then the three filter slots starting at 2.
PyObject* py_tables(PyObject* self, const Args<5>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_fields = false, include_values = false;
  db::FieldFilterArguments filter;
  if (!a.convert<0>(arg_bool, include_fields) || !a.convert<1>(arg_bool, include_values) ||
      !convert_filter<2>(a, filter)) {
    return nullptr;
  }
  // include_fields decides whether the reports carry fields at all, so include_values only matters
  // when it is set.
  ArgumentResult<std::vector<db::TableReport>> tables =
      db::list_tables(c->directory, filter, include_fields);
  if (!tables.has_value()) return raise_error(tables.error());
  return list_of(*tables,
                 [&](const db::TableReport& t) { return table_to_dict(t, include_values); });
}

PyObject* py_table(PyObject* self, const Args<3>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view name;
  bool include_fields = false, include_values = false;
  if (!a.convert<0>(arg_str, name) || !a.convert<1>(arg_bool, include_fields) ||
      !a.convert<2>(arg_bool, include_values)) {
    return nullptr;
  }
  const std::optional<db::TableReport> table =
      db::find_table_report(c->directory, name, include_fields);
  // An unfound table gives None rather than an error.
  if (!table) Py_RETURN_NONE;
  return table_to_dict(*table, include_values);
}

PyObject* py_fields(PyObject* self, const Args<4>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_values = false;
  db::FieldFilterArguments filter;
  // The filter starts at slot 1, right after include_values.
  if (!a.convert<0>(arg_bool, include_values) || !convert_filter<1>(a, filter)) return nullptr;
  return field_list(db::list_fields(c->directory, filter), include_values);
}

PyObject* py_table_fields(PyObject* self, const Args<5>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view name;
  bool include_values = false;
  db::FieldFilterArguments filter;
  if (!a.convert<0>(arg_str, name) || !a.convert<1>(arg_bool, include_values) ||
      !convert_filter<2>(a, filter)) {
    return nullptr;
  }
  // Refusals from list_table_fields are raised by the ArgumentResult overload of field_list.
  return field_list(db::list_table_fields(c->directory, name, filter), include_values);
}

PyObject* py_eligible_fields(PyObject* self, const Args<1>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_values = false;
  if (!a.convert<0>(arg_bool, include_values)) return nullptr;
  // Takes no filter arguments; only include_values is converted.
  return field_list(db::list_eligible_fields(c->directory), include_values);
}

PyObject* py_field(PyObject* self, const Args<3>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view table, field;
  bool include_values = false;
  if (!a.convert<0>(arg_str, table) || !a.convert<1>(arg_str, field) ||
      !a.convert<2>(arg_bool, include_values)) {
    return nullptr;
  }
  const std::optional<db::FieldReport> report = db::find_field_report(c->directory, table, field);
  // An unfound field gives None rather than an error.
  if (!report) Py_RETURN_NONE;
  return field_to_dict(*report, include_values);
}

PyObject* py_field_values(PyObject* self, const Args<4>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view table, field;
  bool include_aliases = false;
  // limit is passed to list_field_values as an optional.
  std::optional<std::uint64_t> limit;
  if (!a.convert<0>(arg_str, table) || !a.convert<1>(arg_str, field) ||
      !a.convert<2>(arg_bool, include_aliases) || !a.convert<3>(arg_optional_u64, limit)) {
    return nullptr;
  }
  const std::optional<std::vector<db::ValueListEntry>> values =
      db::list_field_values(c->directory, table, field, include_aliases, limit);
  // None is returned only when no vector comes back; an empty vector gives an empty list.
  if (!values) Py_RETURN_NONE;
  return value_list(*values);
}

PyObject* py_field_values_response(PyObject* self, const Args<6>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view table, field;
  // Slots 2 to 5 convert straight into the request's members, in signature order.
  db::FieldValuesRequest request;
  if (!a.convert<0>(arg_str, table) || !a.convert<1>(arg_str, field) ||
      !a.convert<2>(arg_bool, request.include_aliases) ||
      !a.convert<3>(arg_optional_u64, request.limit) ||
      !a.convert<4>(arg_bool, request.include_resolver_values) ||
      !a.convert<5>(arg_optional_u64, request.resolver_limit)) {
    return nullptr;
  }
  const std::optional<db::FieldValuesReport> report =
      db::report_field_values(c->directory, table, field, request);
  // An unfound report gives None; otherwise the flat response dict is built.
  if (!report) Py_RETURN_NONE;
  return values_response_dict(*report);
}

}  // namespace vk::py::catalog
