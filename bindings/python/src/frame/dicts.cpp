/*
 * Turns core and catalog values into Python objects for result dicts. dict_keys interns every key
 * string once into a function-local static table and records it in the module state, and
 * DictBuilder, metrics_to_dict and semantic_type_name all read their keys from that table. Each
 * value helper returns a new reference, or nullptr with the Python error set. DictBuilder steals
 * each value it is given and skips the remaining inserts after the first failure, so release then
 * returns nullptr with the first error still set.
 */
#include "bindings/python/src/frame/dicts.hpp"

#include <string>

#include "bindings/python/src/frame/module_state.hpp"

namespace vk::py {
namespace {

// Interns `texts[i]` into each empty `cells[i]`; false when one cannot be made.
template <class Cells, class Text>
bool intern_each(Cells& cells, Text text) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    // A cell left filled by an earlier, partly failed pass is kept, so a retry interns only the
    // cells still empty. The std::string copy supplies the NUL-terminated text that
    // PyUnicode_InternFromString needs, because a string_view need not end in one.
    if (cells[i] == nullptr) cells[i] = PyUnicode_InternFromString(std::string(text(i)).c_str());
    if (cells[i] == nullptr) return false;
  }
  return true;
}

bool intern_all(DictKeys& k) {
  return intern_each(k.keys, [](std::size_t i) { return kKeyTexts[i]; }) &&
         intern_each(k.metrics, [](std::size_t i) { return kMetricNames[i]; }) &&
         intern_each(k.stats, [](std::size_t i) { return db::kFieldStatMembers[i].name; }) &&
         intern_each(k.field_stats,
                     [](std::size_t i) {
                       // A new std::string is built for each index, so a statistic named n gets
                       // the key "field_n" in field_stats[i], next to "n" in stats[i].
                       return std::string("field_").append(db::kFieldStatMembers[i].name);
                     }) &&
         intern_each(k.semantic_types,
                     [](std::size_t i) { return db::kSemanticTypeNames[i].shown; });
}

}  // namespace

const DictKeys* dict_keys() {
  ModuleState& state = module_state();
  if (state.keys != nullptr) return state.keys;
  static DictKeys storage;  // filled step by step; published only once complete
  // On failure the interning error stays set and state.keys stays null, so the next call resumes
  // from the cells that are still empty.
  if (!intern_all(storage)) return nullptr;
  state.keys = &storage;
  return state.keys;
}

PyObject* text(std::string_view s) {
  return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
}

PyObject* count_object(std::uint64_t n) {
  return PyLong_FromUnsignedLongLong(n);
}
PyObject* optional_count(std::optional<std::uint64_t> n) {
  return n ? count_object(*n) : Py_NewRef(Py_None);
}
PyObject* optional_real(std::optional<double> x) {
  return x ? PyFloat_FromDouble(*x) : Py_NewRef(Py_None);
}
PyObject* optional_year(std::optional<std::int32_t> y) {
  return y ? PyLong_FromLong(*y) : Py_NewRef(Py_None);
}
PyObject* optional_text(std::optional<std::string_view> s) {
  return s ? text(*s) : Py_NewRef(Py_None);
}
PyObject* bool_object(bool b) {
  return PyBool_FromLong(b ? 1 : 0);
}

PyObject* stat_value(const db::FieldStats& stats, const db::StatMember& m) {
  switch (m.kind) {
    case db::StatKind::kCount:
      return count_object(stats.*m.count);
    case db::StatKind::kOptionalCount:
      return optional_count(stats.*m.optional_count);
    case db::StatKind::kReal:
      return PyFloat_FromDouble(stats.*m.real);
    case db::StatKind::kOptionalReal:
      return optional_real(stats.*m.optional_real);
    case db::StatKind::kFlag:
      return bool_object(stats.*m.flag);
  }
  // Reached only when m.kind holds none of the five enumerators handled above.
  return nullptr;
}

PyObject* semantic_type_name(db::SemanticType type) {
  const DictKeys* keys = dict_keys();
  if (keys == nullptr) return nullptr;
  // The enumerator's value is the index, so SemanticType's order must match kSemanticTypeNames.
  // Py_NewRef is needed because the table keeps its own reference to each name.
  return Py_NewRef(keys->semantic_types[static_cast<std::size_t>(type)]);
}

PyObject* metrics_to_dict(const MetricVector& m) {
  const DictKeys* k = dict_keys();
  if (k == nullptr) return nullptr;
  const auto values = m.values();
  DictBuilder d;
  // Pairs by position: values[i] goes under the i-th interned metric name, so values() must follow
  // kMetricNames order.
  for (std::size_t i = 0; i < values.size(); ++i)
    d.put(k->metrics[i], PyFloat_FromDouble(values[i]));
  return d.release();
}

PyObject* explanation_to_dict(const ScoreExplanation& e) {
  PyObject* rows = list_of(e.metrics, [](const ExplanationRow& row) {
    return DictBuilder()
        .put_text(Key::kMetric, row.metric)
        .put_float(Key::kValue, row.value)
        .put_float(Key::kWeight, row.weight)
        .put_float(Key::kContribution, row.contribution)
        .release();
  });
  // A failed row, or a failed list allocation, ends the call here with that error set, before the
  // outer dict is built.
  if (rows == nullptr) return nullptr;
  return DictBuilder()
      .put(Key::kMetrics, rows)
      .put_float(Key::kMultiBonus, e.multi_bonus)
      .put_float(Key::kRawScore, e.raw_score)
      .put_float(Key::kFinalScore, e.final_score)
      .release();
}

// If interning fails, keys_ is null and no dict is made, so every later put only frees its value
// and release returns nullptr with the interning error set.
DictBuilder::DictBuilder() : keys_(dict_keys()) {
  if (keys_ != nullptr) dict_ = PyRef::steal(PyDict_New());
}

DictBuilder& DictBuilder::put(PyObject* key, PyObject* value) {
  // The value is wrapped before any check, so the stolen reference is released on every path,
  // including when the builder has already failed.
  PyRef owned = PyRef::steal(value);
  if (!dict_) return *this;
  if (!owned || key == nullptr || PyDict_SetItem(dict_.get(), key, owned.get()) != 0) {
    // Dropping the dict marks the builder as failed. A null value or key means the conversion or
    // the key lookup already set an error, and a failed PyDict_SetItem sets its own.
    dict_ = PyRef();
  }
  return *this;
}

DictBuilder& DictBuilder::put(Key key, PyObject* value) {
  // A null keys_ gives a null key, but in that case dict_ is also null, so put only frees the
  // value.
  return put(keys_ == nullptr ? nullptr : (*keys_)[key], value);
}

}  // namespace vk::py
