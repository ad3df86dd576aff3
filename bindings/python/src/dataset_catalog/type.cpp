// bindings/python/src/dataset_catalog/type.cpp
//
// The DatasetCatalog class: its text signatures (each also the method's docstring), its method
// table, the read-only property database_path, the six counters and its type object, and the
// rows of the module functions index_sqlite, index_csv and index_records, which run the bodies of
// the static constructors of the same suffix. Instances come only from those constructors and
// the loaders; calling the class itself is refused. Every method only reads the payload.
#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/frame/entry.hpp"
#include "bindings/python/src/frame/heap_type.hpp"
#include "bindings/python/src/frame/module_state.hpp"
#include "db/catalog/catalog_listing.hpp"
#include "db/model/catalog_runtime.hpp"

namespace vk::py {
namespace {

// The constructors' parameters, shared by each static method and its module function.
#define VK_FROM_SQLITE_PARAMS \
  "(path, *, sample_limit=1000, resolver_sample_limit=None, aliases=None)"
// The delimiter default is written with escaped quotes, so the shown signature has "," as a Python
// string literal. Every parameter after the "*" is keyword-only.
#define VK_FROM_CSV_PARAMS                                                                  \
  "(path, *, table_name=None, delimiter=\",\", has_headers=True, normalize_headers=False, " \
  "normalize_table_name=False, sample_limit=1000, resolver_sample_limit=None, "             \
  "exact_distinct_limit=1000000, aliases=None)"
// The records constructors default table_name to the string "records", not None, and take
// normalize_names in place of the CSV header and table-name flags.
#define VK_FROM_RECORDS_PARAMS                                                      \
  "(records, *, table_name=\"records\", normalize_names=False, sample_limit=1000, " \
  "resolver_sample_limit=None, exact_distinct_limit=1000000, aliases=None)"
// CPython takes a docstring that starts with name(...) and ends with this "\n--\n\n" marker as
// __text_signature__. What follows the marker, which is nothing here, becomes the visible
// docstring.
#define VK_SIG_END "\n--\n\n"

// Adjacent string literals join at compile time, giving "from_sqlite(path, *, ...)\n--\n\n". The
// index_* signatures below reuse the same parameter macro, so a static constructor and its module
// function always show the same parameters.
constexpr char kFromSqliteSig[] = "from_sqlite" VK_FROM_SQLITE_PARAMS VK_SIG_END;
constexpr char kFromCsvSig[] = "from_csv" VK_FROM_CSV_PARAMS VK_SIG_END;
constexpr char kFromRecordsSig[] = "from_records" VK_FROM_RECORDS_PARAMS VK_SIG_END;
constexpr char kIndexSqliteSig[] = "index_sqlite" VK_FROM_SQLITE_PARAMS VK_SIG_END;
constexpr char kIndexCsvSig[] = "index_csv" VK_FROM_CSV_PARAMS VK_SIG_END;
constexpr char kIndexRecordsSig[] = "index_records" VK_FROM_RECORDS_PARAMS VK_SIG_END;
// The loaders and from_bytes are static methods, so their signatures have no $self.
constexpr char kFromBytesSig[] = "from_bytes(data)" VK_SIG_END;
constexpr char kLoadSig[] = "load(path)" VK_SIG_END;
constexpr char kFromFileSig[] = "from_file(path)" VK_SIG_END;
// $self marks the bound instance, which CPython leaves out of the signature it shows for a method
// call.
constexpr char kTableCountSig[] = "table_count($self)" VK_SIG_END;
constexpr char kFieldCountSig[] = "field_count($self)" VK_SIG_END;
constexpr char kResolverFieldCountSig[] = "resolver_field_count($self)" VK_SIG_END;
constexpr char kIndexedValueCountSig[] = "indexed_value_count($self)" VK_SIG_END;
constexpr char kPersistedValueCountSig[] = "persisted_value_count($self)" VK_SIG_END;
constexpr char kEstimatedMemoryBytesSig[] = "estimated_memory_bytes($self)" VK_SIG_END;
constexpr char kSummarySig[] = "summary($self)" VK_SIG_END;
constexpr char kToBytesSig[] = "to_bytes($self)" VK_SIG_END;
constexpr char kSaveSig[] = "save($self, path)" VK_SIG_END;
constexpr char kToFileSig[] = "to_file($self, path)" VK_SIG_END;
// resolvable, semantic_type and resolver_backed default to None, which in Python means that filter
// is not given.
constexpr char kTablesSig[] =
    "tables($self, include_fields=False, include_values=False, resolvable=None, "
    "semantic_type=None, resolver_backed=None)" VK_SIG_END;
constexpr char kTableSig[] =
    "table($self, table, include_fields=False, include_values=False)" VK_SIG_END;
constexpr char kFieldsSig[] =
    "fields($self, include_values=False, resolvable=None, semantic_type=None, "
    "resolver_backed=None)" VK_SIG_END;
constexpr char kTableFieldsSig[] =
    "table_fields($self, table, include_values=False, resolvable=None, semantic_type=None, "
    "resolver_backed=None)" VK_SIG_END;
constexpr char kEligibleFieldsSig[] = "eligible_fields($self, include_values=False)" VK_SIG_END;
constexpr char kFieldSig[] = "field($self, table, field, include_values=False)" VK_SIG_END;
constexpr char kFieldValuesSig[] =
    "field_values($self, table, field, include_aliases=False, limit=None)" VK_SIG_END;
// These are the field_values parameters plus two resolver-side options, in the same leading order.
constexpr char kFieldValuesResponseSig[] =
    "field_values_response($self, table, field, include_aliases=False, limit=None, "
    "include_resolver_values=False, resolver_limit=None)" VK_SIG_END;
constexpr char kToDictSig[] = "to_dict($self, include_values=False)" VK_SIG_END;

// The resolve family's parameters after the text (or texts).
#define VK_RESOLVE_SHARED_PARAMS                                                        \
  "include_explanations=False, min_raw_score=None, context_year=None, "                 \
  "context_start_year=None, context_end_year=None, priors=None, raw_score_margin=0.5, " \
  "max_raw_score_boost=0.75, preferred_table=None, preferred_field=None, "              \
  "preferred_semantic_type=None, context_values=None, semantic_type=None)"
// The shared macro supplies the closing parenthesis, so each resolve signature opens with
// "resolve...($self, text, " and then one of these. Plain resolve defaults top_n to 5.
#define VK_RESOLVE_PARAMS "table=None, field=None, top_n=5, " VK_RESOLVE_SHARED_PARAMS
// The anywhere variants put top_n first, default it to 10, and add max_span_tokens=6 before the
// shared parameters.
#define VK_RESOLVE_ANYWHERE_PARAMS \
  "top_n=10, table=None, field=None, max_span_tokens=6, " VK_RESOLVE_SHARED_PARAMS

constexpr char kResolveSig[] = "resolve($self, text, " VK_RESOLVE_PARAMS VK_SIG_END;
constexpr char kResolveResponseSig[] =
    "resolve_response($self, text, " VK_RESOLVE_PARAMS VK_SIG_END;
constexpr char kResolveManySig[] = "resolve_many($self, texts, " VK_RESOLVE_PARAMS VK_SIG_END;
constexpr char kResolveManyResponseSig[] =
    "resolve_many_response($self, texts, " VK_RESOLVE_PARAMS VK_SIG_END;
constexpr char kResolveAnywhereSig[] =
    "resolve_anywhere($self, text, " VK_RESOLVE_ANYWHERE_PARAMS VK_SIG_END;
constexpr char kResolveAnywhereResponseSig[] =
    "resolve_anywhere_response($self, text, " VK_RESOLVE_ANYWHERE_PARAMS VK_SIG_END;
constexpr char kResolveAnywhereManySig[] =
    "resolve_anywhere_many($self, texts, " VK_RESOLVE_ANYWHERE_PARAMS VK_SIG_END;
constexpr char kResolveAnywhereManyResponseSig[] =
    "resolve_anywhere_many_response($self, texts, " VK_RESOLVE_ANYWHERE_PARAMS VK_SIG_END;

#undef VK_FROM_SQLITE_PARAMS
#undef VK_FROM_CSV_PARAMS
#undef VK_FROM_RECORDS_PARAMS
#undef VK_RESOLVE_SHARED_PARAMS
#undef VK_RESOLVE_PARAMS
#undef VK_RESOLVE_ANYWHERE_PARAMS
#undef VK_SIG_END

// The class name is kept as a namespace-scope array so it can serve as the MethodRows template
// argument. borrow_catalog also uses it.
constexpr char kDatasetCatalogName[] = "DatasetCatalog";
using Rows = MethodRows<kDatasetCatalogName>;
using ModuleRows = MethodRows<kModuleFunctions>;

// from_file and to_file are second rows for the bodies of load and save. Counters take no
// arguments, and every method that takes arguments uses the fast calling form. The all-null row at
// the end is the sentinel CPython scans for.
PyMethodDef dataset_catalog_methods[] = {
    Rows::static_method<kFromSqliteSig, catalog::py_from_sqlite>("from_sqlite"),
    Rows::static_method<kFromCsvSig, catalog::py_from_csv>("from_csv"),
    Rows::static_method<kFromRecordsSig, catalog::py_from_records>("from_records"),
    Rows::static_method<kFromBytesSig, catalog::py_from_bytes>("from_bytes"),
    Rows::static_method<kLoadSig, catalog::py_load>("load"),
    Rows::static_method<kFromFileSig, catalog::py_load>("from_file"),
    Rows::noargs_method<kTableCountSig, catalog::py_table_count>("table_count"),
    Rows::noargs_method<kFieldCountSig, catalog::py_field_count>("field_count"),
    Rows::noargs_method<kResolverFieldCountSig, catalog::py_resolver_field_count>(
        "resolver_field_count"),
    Rows::noargs_method<kIndexedValueCountSig, catalog::py_indexed_value_count>(
        "indexed_value_count"),
    Rows::noargs_method<kPersistedValueCountSig, catalog::py_persisted_value_count>(
        "persisted_value_count"),
    Rows::noargs_method<kEstimatedMemoryBytesSig, catalog::py_estimated_memory_bytes>(
        "estimated_memory_bytes"),
    Rows::noargs_method<kSummarySig, catalog::py_summary>("summary"),
    Rows::noargs_method<kToBytesSig, catalog::py_to_bytes>("to_bytes"),
    Rows::fast_method<kSaveSig, catalog::py_save>("save"),
    Rows::fast_method<kToFileSig, catalog::py_save>("to_file"),
    Rows::fast_method<kTablesSig, catalog::py_tables>("tables"),
    Rows::fast_method<kTableSig, catalog::py_table>("table"),
    Rows::fast_method<kFieldsSig, catalog::py_fields>("fields"),
    Rows::fast_method<kTableFieldsSig, catalog::py_table_fields>("table_fields"),
    Rows::fast_method<kEligibleFieldsSig, catalog::py_eligible_fields>("eligible_fields"),
    Rows::fast_method<kFieldSig, catalog::py_field>("field"),
    Rows::fast_method<kFieldValuesSig, catalog::py_field_values>("field_values"),
    Rows::fast_method<kFieldValuesResponseSig, catalog::py_field_values_response>(
        "field_values_response"),
    Rows::fast_method<kToDictSig, catalog::py_to_dict>("to_dict"),
    Rows::fast_method<kResolveSig, catalog::py_resolve>("resolve"),
    Rows::fast_method<kResolveResponseSig, catalog::py_resolve_response>("resolve_response"),
    Rows::fast_method<kResolveManySig, catalog::py_resolve_many>("resolve_many"),
    Rows::fast_method<kResolveManyResponseSig, catalog::py_resolve_many_response>(
        "resolve_many_response"),
    Rows::fast_method<kResolveAnywhereSig, catalog::py_resolve_anywhere>("resolve_anywhere"),
    Rows::fast_method<kResolveAnywhereResponseSig, catalog::py_resolve_anywhere_response>(
        "resolve_anywhere_response"),
    Rows::fast_method<kResolveAnywhereManySig, catalog::py_resolve_anywhere_many>(
        "resolve_anywhere_many"),
    Rows::fast_method<kResolveAnywhereManyResponseSig, catalog::py_resolve_anywhere_many_response>(
        "resolve_anywhere_many_response"),
    {nullptr, nullptr, 0, nullptr},
};

// The getter for database_path.
PyObject* get_database_path(PyObject* self, void* /*closure*/) noexcept {
  return guard_entry([self]() -> PyObject* {
    const db::WrappedCatalog* c = borrow_catalog(self);
    if (c == nullptr) return nullptr;
    // A catalog rebuilt from bytes or a file is wrapped with no database path, so the property
    // gives None for it.
    if (!c->database_path) Py_RETURN_NONE;
    // Decoding with "replace" turns bytes that are not valid UTF-8 into U+FFFD instead of raising.
    return PyUnicode_DecodeUTF8(c->database_path->data(),
                                static_cast<Py_ssize_t>(c->database_path->size()), "replace");
  });
}

// No setter: assigning is Python's AttributeError.
PyGetSetDef dataset_catalog_getset[] = {
    {"database_path", &get_database_path, nullptr, nullptr, nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr},
};

// A heap type without tp_new would inherit object.__new__ and hand out instances with no
// catalog inside, so the class has a constructor slot that refuses every call.
PyObject* dataset_catalog_new(PyTypeObject* /*type*/, PyObject* /*args*/,
                              PyObject* /*kwargs*/) noexcept {
  // Every direct call to DatasetCatalog(...) raises TypeError, so instances only come from
  // new_dataset_catalog.
  return guard_entry([] { return raise_type_error("No constructor defined for DatasetCatalog"); });
}

// The dealloc slot frees the WrappedCatalog payload. The zero row ends the slot list.
PyType_Slot dataset_catalog_slots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&dataset_catalog_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&payload_dealloc<db::WrappedCatalog>)},
    {Py_tp_methods, dataset_catalog_methods},
    {Py_tp_getset, dataset_catalog_getset},
    {0, nullptr},
};

// The text before the last dot becomes the type's __module__, so the class reports itself as
// velkorin.DatasetCatalog.
PyType_Spec dataset_catalog_spec =
    payload_type_spec<db::WrappedCatalog>("velkorin.DatasetCatalog", dataset_catalog_slots);

// unsigned long long is at least 64 bits, so every std::uint64_t count converts without overflow.
// On allocation failure the result is nullptr with the error set.
PyObject* count(std::uint64_t n) {
  return PyLong_FromUnsignedLongLong(n);
}

}  // namespace

// Passes the module state's dataset_catalog_type slot together with the spec to heap_type. Every
// function below gets the type object through this call.
PyObject* dataset_catalog_type() {
  return heap_type(module_state().dataset_catalog_type, dataset_catalog_spec);
}

// Each counter below returns nullptr at once when this yields nullptr, passing the raised error on
// to Python unchanged.
const db::WrappedCatalog* borrow_catalog(PyObject* self) {
  return borrow_payload<db::WrappedCatalog>(self, dataset_catalog_type(), kDatasetCatalogName);
}

// The catalog is moved into a heap-allocated payload, and the resulting unique_ptr is handed to
// new_payload_object.
PyObject* new_dataset_catalog(db::WrappedCatalog wrapped) {
  return new_payload_object(dataset_catalog_type(),
                            std::make_unique<db::WrappedCatalog>(std::move(wrapped)));
}

// Runs the same body as the from_sqlite static method with the same parameter text. It is built
// with ModuleRows, so it becomes a plain module function rather than a static method.
PyMethodDef index_sqlite_function() {
  return ModuleRows::fast_method<kIndexSqliteSig, catalog::py_from_sqlite>("index_sqlite");
}
PyMethodDef index_csv_function() {
  return ModuleRows::fast_method<kIndexCsvSig, catalog::py_from_csv>("index_csv");
}
PyMethodDef index_records_function() {
  return ModuleRows::fast_method<kIndexRecordsSig, catalog::py_from_records>("index_records");
}

namespace catalog {

// The number of tables in the catalog state.
PyObject* py_table_count(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  return c == nullptr ? nullptr : count(c->state->catalog.tables.size());
}

// The field total comes from db::field_count over the whole catalog, not from the resolver
// entries.
PyObject* py_field_count(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  return c == nullptr ? nullptr : count(db::field_count(c->state->catalog));
}

// Counts the wrapper's resolver entries, so it can differ from field_count when some fields have
// no resolver entry.
PyObject* py_resolver_field_count(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  return c == nullptr ? nullptr : count(c->entries.size());
}

// Read from the runtime index, whereas persisted_value_count below is computed from the stored
// state.
PyObject* py_indexed_value_count(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  return c == nullptr ? nullptr : count(c->runtime.indexed_value_count());
}

PyObject* py_persisted_value_count(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  return c == nullptr ? nullptr : count(db::persisted_value_count(*c->state));
}

// The estimate comes from db::estimate_catalog_memory over the catalog state.
PyObject* py_estimated_memory_bytes(PyObject* self) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  return c == nullptr ? nullptr : count(db::estimate_catalog_memory(*c->state));
}

}  // namespace catalog
}  // namespace vk::py
