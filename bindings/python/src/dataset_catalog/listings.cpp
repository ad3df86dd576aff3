// bindings/python/src/dataset_catalog/listings.cpp
//
// The listings (tables, table, fields, table_fields, eligible_fields, field), the value
// listings (field_values, field_values_response), summary and to_dict. Each borrows the
// catalog, converts its arguments in signature order and reads the stored state only; names
// are looked up by their identifier forms (db/catalog/name_lookup.hpp), and the resolver count
// map is built afresh by every call (db/catalog/catalog_listing.hpp).
#include <optional>
#include <string>
#include <string_view>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/dataset_catalog/dicts.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "db/catalog/catalog_listing.hpp"
#include "db/catalog/name_lookup.hpp"
#include "db/model/catalog_runtime.hpp"

namespace vk::py::catalog {
namespace {

const std::vector<db::TableProfile>& tables_of(const db::WrappedCatalog& c) {
  return c.state->catalog.tables;
}

// The three filter arguments, converted; the semantic type name is read later (filter_of),
// after table_fields has looked its table up.
struct FilterArgs {
  std::optional<bool> resolvable;
  std::optional<std::string_view> semantic_type;
  std::optional<bool> resolver_backed;
};

// Slots First to First + 2: resolvable, semantic_type, resolver_backed.
template <std::size_t First, std::size_t N>
bool convert_filter_args(const Args<N>& a, FilterArgs& out) {
  return a.template convert<First>(arg_optional_bool, out.resolvable) &&
         a.template convert<First + 1>(arg_optional_str, out.semantic_type) &&
         a.template convert<First + 2>(arg_optional_bool, out.resolver_backed);
}

bool filter_of(const FilterArgs& args, db::FieldFilter& out) {
  out.resolvable = args.resolvable;
  out.resolver_backed = args.resolver_backed;
  if (args.semantic_type) {
    ArgumentResult<db::SemanticType> type =
        db::parse_semantic_type(*args.semantic_type, "semantic_type");
    if (!type.has_value()) {
      raise_error(type.error());
      return false;
    }
    out.semantic_type = type.value();
  }
  return true;
}

// The field dicts of `fields` that pass `filter`, in order.
template <class Fields>
PyObject* filtered_fields(const Fields& fields, const db::FieldFilter& filter, bool include_values,
                          const db::ResolverCountMap& map) {
  PyRef list = PyRef::steal(PyList_New(0));
  if (!list) return nullptr;
  for (const db::FieldProfile& field : fields) {
    if (!filter.passes(field, map)) continue;
    PyRef dict = PyRef::steal(field_to_dict(field, include_values, map));
    if (!dict || PyList_Append(list.get(), dict.get()) != 0) return nullptr;
  }
  return list.release();
}

}  // namespace

PyObject* py_summary(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  return summary_to_dict(*c);
}

PyObject* py_to_dict(PyObject* self, const Args<1>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_values = false;
  if (!a.convert<0>(arg_bool, include_values)) return nullptr;
  PyRef summary = PyRef::steal(summary_to_dict(*c));
  if (!summary) return nullptr;
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  PyRef tables = PyRef::steal(list_of(tables_of(*c), [&](const db::TableProfile& t) {
    return table_to_dict(t, /*include_fields=*/true, include_values, map);
  }));
  const DictKeys* keys = dict_keys();
  if (!tables || keys == nullptr ||
      PyDict_SetItem(summary.get(), (*keys)[Key::kTables], tables.get()) != 0) {
    return nullptr;
  }
  return summary.release();
}

PyObject* py_tables(PyObject* self, const Args<5>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_fields = false, include_values = false;
  FilterArgs filter_args;
  db::FieldFilter filter;
  if (!a.convert<0>(arg_bool, include_fields) || !a.convert<1>(arg_bool, include_values) ||
      !convert_filter_args<2>(a, filter_args) || !filter_of(filter_args, filter)) {
    return nullptr;
  }
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  PyRef list = PyRef::steal(PyList_New(0));
  if (!list) return nullptr;
  for (const db::TableProfile& table : tables_of(*c)) {
    if (!db::table_passes(table, filter, map)) continue;
    PyRef dict = PyRef::steal(table_to_dict(table, include_fields, include_values, map));
    if (!dict || PyList_Append(list.get(), dict.get()) != 0) return nullptr;
  }
  return list.release();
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
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  const db::TableProfile* table = db::find_table_profile(tables_of(*c), name);
  if (table == nullptr) Py_RETURN_NONE;
  return table_to_dict(*table, include_fields, include_values, map);
}

PyObject* py_fields(PyObject* self, const Args<4>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_values = false;
  FilterArgs filter_args;
  db::FieldFilter filter;
  if (!a.convert<0>(arg_bool, include_values) || !convert_filter_args<1>(a, filter_args) ||
      !filter_of(filter_args, filter)) {
    return nullptr;
  }
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  PyRef list = PyRef::steal(PyList_New(0));
  if (!list) return nullptr;
  for (const db::TableProfile& table : tables_of(*c)) {
    PyRef part = PyRef::steal(filtered_fields(table.fields, filter, include_values, map));
    if (!part || PyList_SetSlice(list.get(), PY_SSIZE_T_MAX, PY_SSIZE_T_MAX, part.get()) != 0)
      return nullptr;
  }
  return list.release();
}

PyObject* py_table_fields(PyObject* self, const Args<5>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view name;
  bool include_values = false;
  FilterArgs filter_args;
  if (!a.convert<0>(arg_str, name) || !a.convert<1>(arg_bool, include_values) ||
      !convert_filter_args<2>(a, filter_args)) {
    return nullptr;
  }
  // The table is looked up before the semantic type is read, so an unknown table is reported
  // first.
  const db::TableProfile* table = db::find_table_profile(tables_of(*c), name);
  if (table == nullptr)
    return raise_value_error("table '" + std::string(name) + "' is not present in the catalog");
  db::FieldFilter filter;
  if (!filter_of(filter_args, filter)) return nullptr;
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  return filtered_fields(table->fields, filter, include_values, map);
}

PyObject* py_eligible_fields(PyObject* self, const Args<1>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  bool include_values = false;
  if (!a.convert<0>(arg_bool, include_values)) return nullptr;
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  return list_of(db::resolvable_fields(c->state->catalog),
                 [&](const db::FieldProfile* f) { return field_to_dict(*f, include_values, map); });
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
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  const db::FieldProfile* profile = db::find_field_profile(tables_of(*c), table, field);
  if (profile == nullptr) Py_RETURN_NONE;
  return field_to_dict(*profile, include_values, map);
}

PyObject* py_field_values(PyObject* self, const Args<4>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view table, field;
  bool include_aliases = false;
  std::optional<std::uint64_t> limit;
  if (!a.convert<0>(arg_str, table) || !a.convert<1>(arg_str, field) ||
      !a.convert<2>(arg_bool, include_aliases) || !a.convert<3>(arg_optional_u64, limit)) {
    return nullptr;
  }
  const db::FieldProfile* profile = db::find_field_profile(tables_of(*c), table, field);
  if (profile == nullptr) Py_RETURN_NONE;
  return value_list(*profile, include_aliases, limit);
}

PyObject* py_field_values_response(PyObject* self, const Args<6>& a) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view table, field;
  bool include_aliases = false, include_resolver_values = false;
  std::optional<std::uint64_t> limit, resolver_limit;
  if (!a.convert<0>(arg_str, table) || !a.convert<1>(arg_str, field) ||
      !a.convert<2>(arg_bool, include_aliases) || !a.convert<3>(arg_optional_u64, limit) ||
      !a.convert<4>(arg_bool, include_resolver_values) ||
      !a.convert<5>(arg_optional_u64, resolver_limit)) {
    return nullptr;
  }
  const db::ResolverCountMap map = db::resolver_map_by_field(c->state->resolvers);
  const db::FieldProfile* profile = db::find_field_profile(tables_of(*c), table, field);
  if (profile == nullptr) Py_RETURN_NONE;
  ValuesResponse response;
  const MappingPipelineSnapshot* resolver = db::find_field_resolver(*c->state, *profile);
  response.resolver_value_count = resolver != nullptr
                                      ? resolver->persisted_value_count
                                      : db::resolver_value_count_or_zero(*profile, map);
  if (include_resolver_values && resolver != nullptr)
    response.resolver_values = db::truncate_values(resolver_limit, limit, *resolver);
  return values_response_dict(*profile, value_list(*profile, include_aliases, limit), response);
}

}  // namespace vk::py::catalog
