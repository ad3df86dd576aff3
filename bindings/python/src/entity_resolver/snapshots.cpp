// bindings/python/src/entity_resolver/snapshots.cpp
//
// EntityResolver snapshots and files (the bytes are Resolver's, core/pipeline/resolver.hpp; the
// files frame/snapshot_files.hpp's), the memory estimate, the counters and the configuration
// report.
#include <string>

#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/snapshot_files.hpp"
#include "core/pipeline/memory.hpp"

namespace vk::py {
namespace {

// Shared by from_bytes and load: bytes that Resolver cannot decode become a raised error and
// nullptr, while a decoded resolver is moved into a new EntityResolver object.
PyObject* from_bytes(std::string_view bytes) {
  core::Result<Resolver> resolver = Resolver::from_bytes(bytes);
  if (!resolver.has_value()) return raise_error(resolver.error());
  return new_entity_resolver(std::move(resolver).value());
}

}  // namespace

PyObject* py_from_bytes(PyObject* /*cls*/, const Args<1>& a) {
  std::string_view data;
  if (!a.convert<0>(arg_bytes, data)) return nullptr;
  return from_bytes(data);
}

PyObject* py_load(PyObject* /*cls*/, const Args<1>& a) {
  std::string path, contents;
  // A failed read returns nullptr without setting anything here, so read_snapshot_file must have
  // set the exception; the file's contents then take the same decoding path as from_bytes.
  if (!a.convert<0>(arg_path, path) || !read_snapshot_file(path, contents)) return nullptr;
  return from_bytes(contents);
}

PyObject* py_to_bytes(PyObject* self) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string bytes = r->to_bytes();
  return PyBytes_FromStringAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
}

// The bytes are made first, so a failure there never touches the file; the file is then
// written as file_io.hpp describes, never left half written.
PyObject* py_save(PyObject* self, const Args<1>& a) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  std::string path;
  if (!a.convert<0>(arg_path, path)) return nullptr;
  return write_snapshot_file(path, r->to_bytes());
}

PyObject* py_estimated_memory_bytes(PyObject* self) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  return PyLong_FromUnsignedLongLong(estimate_resolver_memory(r->pipeline()));
}

PyObject* py_len(PyObject* self) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  // The count is the pipeline's value_count, the same number is_empty below compares with zero.
  return PyLong_FromUnsignedLongLong(r->pipeline().value_count());
}

PyObject* py_is_empty(PyObject* self) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  return PyBool_FromLong(r->pipeline().value_count() == 0 ? 1 : 0);
}

PyObject* py_config(PyObject* self) {
  const Resolver* r = borrow_resolver(self);
  if (r == nullptr) return nullptr;
  const ResolverConfig& c = r->pipeline().config;
  // The report is three dicts: the query and abstention sub-dicts are built first, then handed to
  // the outer dict, which owns them from that point on.
  PyObject* query =
      DictBuilder()
          .put(Key::kMaxEditDistance, PyLong_FromUnsignedLong(c.query.max_edit_distance))
          .put_float(Key::kMinTrigramSimilarity, c.query.min_trigram_similarity)
          .put(Key::kMaxCandidates, PyLong_FromUnsignedLongLong(c.query.max_candidates))
          .release();
  if (query == nullptr) return nullptr;
  PyObject* abstention =
      DictBuilder()
          .put_bool(Key::kEnabled, c.abstention.enabled)
          .put_bool(Key::kRequireMeaningfulTokenEvidence,
                    c.abstention.require_meaningful_token_evidence)
          .put_bool(Key::kRejectNumericMismatch, c.abstention.reject_numeric_mismatch)
          .put_float(Key::kMinFuzzyTokenSimilarity, c.abstention.min_fuzzy_token_similarity)
          .release();
  // The query dict has not been passed to any builder yet, so it must be released here or it would
  // leak when the abstention dict fails.
  if (abstention == nullptr) {
    Py_DECREF(query);
    return nullptr;
  }
  // Keys come out in the order query, min_raw_score, abstention; an unset min_raw_score is
  // reported as None.
  return DictBuilder()
      .put(Key::kQuery, query)
      .put(Key::kMinRawScore,
           c.min_raw_score ? PyFloat_FromDouble(*c.min_raw_score) : Py_NewRef(Py_None))
      .put(Key::kAbstention, abstention)
      .release();
}

}  // namespace vk::py
