// bindings/python/src/entity_resolver.cpp
//
// The EntityResolver type: its method table, construction from values, snapshots, files, the
// configuration report and the counters (the other constructors and the resolve family live in
// resolver_*.cpp). Every method only reads the payload; the one later change inside a resolver
// is the pipeline's lookup tables, built once by the first query that needs them.
#include "bindings/python/src/entity_resolver.hpp"

#include <memory>
#include <string>
#include <utility>

#include "absl/container/flat_hash_map.h"
#include "bindings/python/src/args.hpp"
#include "bindings/python/src/entry.hpp"
#include "bindings/python/src/py_ref.hpp"
#include "bindings/python/src/snapshot_file.hpp"
#include "core/base/core_error.hpp"
#include "core/pipeline/memory.hpp"
#include "core/pipeline/snapshot.hpp"

namespace vk::py {
namespace {

struct EntityResolverObject {
  PyObject_HEAD ResolverPayload* payload;
};

// The class docstring: the class name and the constructor's text signature, then the marker
// that ends a text signature; Python shows that signature and an empty docstring.
constexpr const char kEntityResolverDoc[] =
    "EntityResolver(values, aliases=None, *, max_edit_distance=None, "
    "min_trigram_similarity=None, max_candidates=None, min_raw_score=None, "
    "abstention_enabled=True, require_meaningful_token_evidence=True, "
    "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)\n--\n\n";

// ---- construction from values --------------------------------------------------------------

// The alias dict, walked in its own storage order over a snapshot of its items (strong
// references), so caller code run by a conversion cannot free what is being read. A change of
// the dict's size or keys during the walk is a broken contract with the caller: a panic.
bool parse_alias_dict(PyObject* aliases,
                      absl::flat_hash_map<std::string, std::vector<std::string>>& out) {
  if (!PyDict_Check(aliases)) {
    raise_argument_error("aliases", "expected dict, got " + type_name(aliases));
    return false;
  }
  const Py_ssize_t size = PyDict_Size(aliases);
  PyRef items = PyRef::steal(PyDict_Items(aliases));
  if (!items) return false;
  out.reserve(static_cast<std::size_t>(size));
  for (Py_ssize_t i = 0; i < PyList_GET_SIZE(items.get()); ++i) {
    PyObject* pair = PyList_GET_ITEM(items.get(), i);
    PyObject* key = PyTuple_GET_ITEM(pair, 0);
    PyObject* value = PyTuple_GET_ITEM(pair, 1);
    std::string_view key_text;
    if (!PyUnicode_Check(key)) {
      raise_argument_error("aliases",
                           "key " + std::to_string(i) + " is " + type_name(key) + ", not str");
      return false;
    }
    if (!value_str(key, key_text)) return false;
    std::vector<std::string> list;
    if (!value_str_sequence(value, list)) {
      if (!PyErr_ExceptionMatches(PyExc_TypeError)) return false;
      std::string detail = take_error_message();
      raise_argument_error("aliases", "value of '" + std::string(key_text) + "': " + detail);
      return false;
    }
    if (PyDict_Size(aliases) != size)
      throw InternalError("dictionary changed size during iteration");
    PyObject* still = PyDict_GetItemWithError(aliases, key);
    if (still == nullptr) {
      if (PyErr_Occurred()) return false;
      throw InternalError("dictionary keys changed during iteration");
    }
    out.insert_or_assign(std::string(key_text), std::move(list));
  }
  return true;
}

PyObject* construct_from_values(PyObject* args, PyObject* kwargs) {
  static const Signature sig(kEntityResolverDoc);
  PyObject* a[10];
  if (!sig.bind(args, kwargs, a)) return nullptr;
  std::vector<std::string> values;
  if (!arg_str_sequence(a[0], sig.name(0), values)) return nullptr;
  absl::flat_hash_map<std::string, std::vector<std::string>> alias_map;
  if (a[1] != nullptr && a[1] != Py_None && !parse_alias_dict(a[1], alias_map)) return nullptr;
  ResolverSettings settings;
  if (!convert_settings(sig, a, 2, settings)) return nullptr;

  std::vector<PipelineEntry> entries;
  entries.reserve(values.size());
  for (std::string& value : values) {
    PipelineEntry entry;
    if (!alias_map.empty()) {
      auto it = alias_map.find(value);
      if (it != alias_map.end()) {
        entry.aliases = std::move(it->second);
        alias_map.erase(it);
      }
    }
    entry.value = std::move(value);
    entries.push_back(std::move(entry));
  }
  alias_map.clear();
  return new_entity_resolver(build_entity_resolver(std::move(entries), std::nullopt, settings));
}

PyObject* entity_resolver_new(PyTypeObject* /*type*/, PyObject* args, PyObject* kwargs) noexcept {
  return guard_entry([&] { return construct_from_values(args, kwargs); });
}

void entity_resolver_dealloc(PyObject* self) noexcept {
  PyTypeObject* type = Py_TYPE(self);
  try {
    delete reinterpret_cast<EntityResolverObject*>(self)->payload;
  } catch (...) {
    Py_FatalError("uncaught panic at ffi boundary");
  }
  type->tp_free(self);
  Py_DECREF(type);
}

// ---- snapshots and files ---------------------------------------------------------------------

constexpr const char kFromBytesDoc[] = "from_bytes(data)\n--\n\n";
constexpr const char kLoadDoc[] = "load(path)\n--\n\n";
constexpr const char kFromFileDoc[] = "from_file(path)\n--\n\n";
constexpr const char kToBytesDoc[] = "to_bytes($self)\n--\n\n";
constexpr const char kSaveDoc[] = "save($self, path)\n--\n\n";
constexpr const char kToFileDoc[] = "to_file($self, path)\n--\n\n";
constexpr const char kEstimatedMemoryBytesDoc[] = "estimated_memory_bytes($self)\n--\n\n";

// Without stored priors the bare pipeline form; with them a version-2 snapshot holding the
// value count, the stored priors and no alias evidence.
//
// The snapshot record owns its pipeline. Rather than copy ours into it (about 15 ms for 25,000
// values), the pipeline is lent to the record for the write and taken back afterwards, whatever
// happens; moving keeps its hash tables as they are, so the same resolver always writes the
// same bytes. Nothing else can see the resolver meanwhile: the interpreter lock is held.
std::string entity_resolver_to_bytes(const ResolverPayload& r) {
  if (!r.stored_priors) return resolver_to_bytes(r.pipeline);
  MappingPipeline& lent = const_cast<ResolverPayload&>(r).pipeline;
  MappingPipelineSnapshot snapshot;
  snapshot.version = 2;
  snapshot.persisted_value_count = lent.value_count();
  snapshot.pipeline = std::move(lent);
  struct GiveBack {
    MappingPipeline& owner;
    MappingPipeline& borrowed;
    ~GiveBack() { owner = std::move(borrowed); }
  } give_back{lent, snapshot.pipeline};
  snapshot.priors = r.stored_priors->priors;
  return MappingPipelineSnapshot::to_bytes(snapshot);
}

// A snapshot (versions 1 and 2) first; failing that, the bare form. Only the bare decoder's
// error is reported: any bytes that are not a snapshot may still be a bare pipeline.
std::unique_ptr<ResolverPayload> entity_resolver_from_bytes(std::string_view bytes) {
  auto payload = std::make_unique<ResolverPayload>();
  core::Result<MappingPipelineSnapshot> snapshot = MappingPipelineSnapshot::from_bytes(bytes);
  if (snapshot.has_value()) {
    payload->pipeline = std::move(snapshot.value().pipeline);
    payload->stored_priors = default_prior_context(std::move(snapshot.value().priors));
    return payload;
  }
  core::Result<MappingPipeline> bare = decode_pipeline_core(bytes);
  if (!bare.has_value()) {
    const CoreError& e = bare.error();
    core_error_to_pyerr(
        e.kind() == CoreErrorKind::kSerialization ? e : CoreError::serialization(e.detail()));
    return nullptr;
  }
  payload->pipeline = std::move(bare.value());
  return payload;
}

PyObject* py_from_bytes(PyObject* /*cls*/, PyObject* const* args, Py_ssize_t nargs,
                        PyObject* kwnames) {
  static const Signature sig(kFromBytesDoc);
  PyObject* a[1];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  std::string_view data;
  if (!arg_bytes(a[0], sig.name(0), data)) return nullptr;
  return new_entity_resolver(entity_resolver_from_bytes(data));
}

PyObject* load_from(const Signature& sig, PyObject* const* args, Py_ssize_t nargs,
                    PyObject* kwnames) {
  PyObject* a[1];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  std::string path;
  if (!arg_path(a[0], sig.name(0), /*allow_bytes=*/true, path)) return nullptr;
  BasicResult<std::string, std::string> contents = read_whole_file(path);
  if (!contents.has_value()) return snapshot_io_error("read", path, contents.error());
  return new_entity_resolver(entity_resolver_from_bytes(contents.value()));
}

PyObject* py_load(PyObject* /*cls*/, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(kLoadDoc);
  return load_from(sig, args, nargs, kwnames);
}

PyObject* py_from_file(PyObject* /*cls*/, PyObject* const* args, Py_ssize_t nargs,
                       PyObject* kwnames) {
  static const Signature sig(kFromFileDoc);
  return load_from(sig, args, nargs, kwnames);
}

PyObject* py_to_bytes(PyObject* self) {
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string bytes = entity_resolver_to_bytes(*r);
  return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

// The bytes are made first, so a failure there never touches the file; the file is then
// replaced as a whole (snapshot_file.hpp), never left half written.
PyObject* save_to(const Signature& sig, PyObject* self, PyObject* const* args, Py_ssize_t nargs,
                  PyObject* kwnames) {
  PyObject* a[1];
  if (!sig.bind(args, nargs, kwnames, a)) return nullptr;
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  std::string path;
  if (!arg_path(a[0], sig.name(0), /*allow_bytes=*/true, path)) return nullptr;
  std::string bytes = entity_resolver_to_bytes(*r);
  BasicResult<void, std::string> written = write_file_replacing(path, bytes);
  if (!written.has_value()) return snapshot_io_error("write", path, written.error());
  Py_RETURN_NONE;
}

PyObject* py_save(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(kSaveDoc);
  return save_to(sig, self, args, nargs, kwnames);
}

PyObject* py_to_file(PyObject* self, PyObject* const* args, Py_ssize_t nargs, PyObject* kwnames) {
  static const Signature sig(kToFileDoc);
  return save_to(sig, self, args, nargs, kwnames);
}

PyObject* py_estimated_memory_bytes(PyObject* self) {
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  return PyLong_FromUnsignedLongLong(estimate_resolver_memory(r->pipeline));
}

// ---- counters and configuration -------------------------------------------------------------

constexpr const char kLenDoc[] = "len($self)\n--\n\n";
constexpr const char kIsEmptyDoc[] = "is_empty($self)\n--\n\n";
constexpr const char kConfigDoc[] = "config($self)\n--\n\n";

PyObject* py_len(PyObject* self) {
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  return PyLong_FromUnsignedLongLong(r->pipeline.value_count());
}

PyObject* py_is_empty(PyObject* self) {
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  return PyBool_FromLong(r->pipeline.value_count() == 0 ? 1 : 0);
}

bool set_item(PyObject* dict, const char* key, PyObject* value) {
  PyRef owned = PyRef::steal(value);
  return owned && PyDict_SetItemString(dict, key, owned.get()) == 0;
}

PyObject* py_config(PyObject* self) {
  const ResolverPayload* r = borrow_entity_resolver(self);
  if (r == nullptr) return nullptr;
  const ResolverConfig& c = r->pipeline.config;
  PyRef query = PyRef::steal(PyDict_New());
  if (!query ||
      !set_item(query.get(), "max_edit_distance",
                PyLong_FromUnsignedLong(c.query.max_edit_distance)) ||
      !set_item(query.get(), "min_trigram_similarity",
                PyFloat_FromDouble(c.query.min_trigram_similarity)) ||
      !set_item(query.get(), "max_candidates",
                PyLong_FromUnsignedLongLong(c.query.max_candidates))) {
    return nullptr;
  }
  PyRef abstention = PyRef::steal(PyDict_New());
  if (!abstention ||
      !set_item(abstention.get(), "enabled", PyBool_FromLong(c.abstention.enabled)) ||
      !set_item(abstention.get(), "require_meaningful_token_evidence",
                PyBool_FromLong(c.abstention.require_meaningful_token_evidence)) ||
      !set_item(abstention.get(), "reject_numeric_mismatch",
                PyBool_FromLong(c.abstention.reject_numeric_mismatch)) ||
      !set_item(abstention.get(), "min_fuzzy_token_similarity",
                PyFloat_FromDouble(c.abstention.min_fuzzy_token_similarity))) {
    return nullptr;
  }
  PyRef d = PyRef::steal(PyDict_New());
  if (!d || !set_item(d.get(), "query", query.release()) ||
      !set_item(d.get(), "min_raw_score",
                c.min_raw_score ? PyFloat_FromDouble(*c.min_raw_score) : Py_NewRef(Py_None)) ||
      !set_item(d.get(), "abstention", abstention.release())) {
    return nullptr;
  }
  return d.release();
}

// ---- the type -------------------------------------------------------------------------------

PyMethodDef entity_resolver_methods[] = {
    static_method<py_from_records>("from_records", kFromRecordsDoc),
    static_method<py_from_csv>("from_csv", kFromCsvDoc),
    static_method<py_from_bytes>("from_bytes", kFromBytesDoc),
    static_method<py_load>("load", kLoadDoc),
    static_method<py_from_file>("from_file", kFromFileDoc),
    noargs_method<py_to_bytes>("to_bytes", kToBytesDoc),
    fast_method<py_save>("save", kSaveDoc),
    fast_method<py_to_file>("to_file", kToFileDoc),
    noargs_method<py_len>("len", kLenDoc),
    noargs_method<py_is_empty>("is_empty", kIsEmptyDoc),
    noargs_method<py_estimated_memory_bytes>("estimated_memory_bytes", kEstimatedMemoryBytesDoc),
    noargs_method<py_config>("config", kConfigDoc),
    fast_method<py_resolve>("resolve", kResolveDoc),
    fast_method<py_resolve_many>("resolve_many", kResolveManyDoc),
    fast_method<py_resolve_response>("resolve_response", kResolveResponseDoc),
    fast_method<py_resolve_many_response>("resolve_many_response", kResolveManyResponseDoc),
    fast_method<py_resolve_with_priors>("resolve_with_priors", kResolveWithPriorsDoc),
    fast_method<py_resolve_anchor_token>("resolve_anchor_token", kResolveAnchorTokenDoc),
    fast_method<py_resolve_anchor_token_response>("resolve_anchor_token_response",
                                                  kResolveAnchorTokenResponseDoc),
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot entity_resolver_slots[] = {
    {Py_tp_doc, const_cast<char*>(kEntityResolverDoc)},
    {Py_tp_new, reinterpret_cast<void*>(&entity_resolver_new)},
    {Py_tp_dealloc, reinterpret_cast<void*>(&entity_resolver_dealloc)},
    {Py_tp_methods, entity_resolver_methods},
    {0, nullptr},
};

// No Py_TPFLAGS_BASETYPE (not subclassable), no instance dict, no weak references, no GC.
PyType_Spec entity_resolver_spec = {
    "velkorin.EntityResolver",
    static_cast<int>(sizeof(EntityResolverObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE,
    entity_resolver_slots,
};

}  // namespace

// Self borrow: the payload of `self`, which method descriptors guarantee is an EntityResolver;
// the check guards a body handed some other object directly.
const ResolverPayload* borrow_entity_resolver(PyObject* self) {
  PyObject* type = entity_resolver_type();
  if (type == nullptr) Py_FatalError("failed to create type object for EntityResolver");
  if (!PyObject_TypeCheck(self, reinterpret_cast<PyTypeObject*>(type))) {
    std::string message = "'";
    message.append(type_name(self)).append("' object cannot be converted to 'EntityResolver'");
    raise_type_error(message);
    return nullptr;
  }
  const ResolverPayload* payload = reinterpret_cast<EntityResolverObject*>(self)->payload;
  if (payload == nullptr) throw InternalError("EntityResolver without a resolver");
  return payload;
}

PyObject* entity_resolver_type() {
  FrameState& state = frame_state();
  if (state.entity_resolver_type == nullptr) {
    state.entity_resolver_type = PyType_FromSpec(&entity_resolver_spec);
  }
  return state.entity_resolver_type;
}

PyObject* new_entity_resolver(std::unique_ptr<ResolverPayload> payload) {
  if (!payload) return nullptr;
  PyObject* type = entity_resolver_type();
  if (type == nullptr) return nullptr;
  PyTypeObject* t = reinterpret_cast<PyTypeObject*>(type);
  PyObject* self = t->tp_alloc(t, 0);
  if (self == nullptr) return nullptr;
  reinterpret_cast<EntityResolverObject*>(self)->payload = payload.release();
  return self;
}

}  // namespace vk::py
