// bindings/python/src/dataset_catalog/resolve.cpp
//
// The resolve family of DatasetCatalog: resolve, resolve_response, resolve_many and
// resolve_many_response answer each whole text; the four resolve_anywhere methods search the
// spans of each text. One parser serves all eight. A call, in order:
//   1. binds its arguments (binder) and borrows the catalog;
//   2. converts them in parameter order (TypeError / OverflowError naming the argument);
//   3. settles them (db/resolve/resolve_arguments.hpp holds the rules and their order), reading
//      the priors and the context entries from their Python objects when asked;
//   4. answers each text (db::resolve_catalog_text; its errors end the call) and maps the
//      response (result_dicts.hpp).
// The many-text methods do steps 1 to 3 once and return nothing when any text fails.
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "bindings/python/src/dataset_catalog/dataset_catalog.hpp"
#include "bindings/python/src/dataset_catalog/result_dicts.hpp"
#include "bindings/python/src/frame/arguments.hpp"
#include "bindings/python/src/frame/dicts.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "db/resolve/catalog_response.hpp"
#include "db/resolve/resolve_arguments.hpp"

namespace vk::py::catalog {
namespace {

using Engine = db::CatalogResolveEngine;

// The plain methods: (text, table, field, top_n, include_explanations, ...).
template <std::size_t N>
bool convert_plain_head(const Args<N>& a, db::CatalogResolveArguments& out) {
  return a.template convert<1>(arg_optional_str, out.table) &&
         a.template convert<2>(arg_optional_str, out.field) &&
         a.template convert<3>(arg_u64, out.top_n) &&
         a.template convert<4>(arg_bool, out.include_explanations);
}

// The resolve_anywhere methods: (text, top_n, table, field, max_span_tokens,
// include_explanations, ...).
template <std::size_t N>
bool convert_span_head(const Args<N>& a, db::CatalogResolveArguments& out) {
  return a.template convert<1>(arg_u64, out.top_n) &&
         a.template convert<2>(arg_optional_str, out.table) &&
         a.template convert<3>(arg_optional_str, out.field) &&
         a.template convert<4>(arg_u64, out.max_span_tokens) &&
         a.template convert<5>(arg_bool, out.include_explanations);
}

// Slots First to N - 1: min_raw_score, the three years, priors, the two margins, the three
// preferences, context_values and semantic_type, the same in every method. priors and
// context_values are any objects, read while settling.
template <std::size_t First, std::size_t N>
bool convert_tail(const Args<N>& a, db::CatalogResolveArguments& out) {
  static_assert(First + 12 == N, "the shared parameters end every resolve signature");
  PriorOptions& prior = out.prior_options;
  return a.template convert<First>(arg_optional_f64, out.min_raw_score) &&
         a.template convert<First + 1>(arg_optional_i32, prior.context_year) &&
         a.template convert<First + 2>(arg_optional_i32, prior.context_start_year) &&
         a.template convert<First + 3>(arg_optional_i32, prior.context_end_year) &&
         a.template convert<First + 5>(arg_f64, prior.raw_score_margin) &&
         a.template convert<First + 6>(arg_f64, prior.max_raw_score_boost) &&
         a.template convert<First + 7>(arg_optional_str, out.preferred_table) &&
         a.template convert<First + 8>(arg_optional_str, out.preferred_field) &&
         a.template convert<First + 9>(arg_optional_str, out.preferred_semantic_type) &&
         a.template convert<First + 11>(arg_optional_str, out.semantic_type);
}

// One slot of a context dict: the first of the slot's keys the dict holds decides; None there
// or a blank text leaves the slot absent. A str() that raises an Exception becomes the slot's
// ValueError.
bool read_dict_slot(PyObject* dict, const db::ContextDictSlot& slot, std::size_t index,
                    db::ContextEntryTexts& out) {
  for (std::string_view name : slot.key_list()) {
    PyRef key = PyRef::steal(
        PyUnicode_FromStringAndSize(name.data(), static_cast<Py_ssize_t>(name.size())));
    if (!key) return false;
    PyObject* found = PyDict_GetItemWithError(dict, key.get());
    if (found == nullptr) {
      if (PyErr_Occurred()) return false;
      continue;
    }
    // A strong reference first: str() may run code that changes the dict.
    PyRef value = PyRef::borrow(found);
    if (value.get() == Py_None) return true;
    std::string text;
    if (!extract_value_string(value.get(), text)) {
      if (!error_is_exception()) return false;
      raise_value_error(db::context_entry_slot_message(index, slot.label, take_error_display()));
      return false;
    }
    out.*slot.slot = db::context_slot_text(text);
    return true;
  }
  return true;
}

// An item of a context tuple: None, or a str taken as it is.
bool tuple_item(PyObject* item, std::optional<std::string>& out) {
  if (item == Py_None) return true;
  std::string_view text;
  if (!value_str(item, text)) return false;
  out.emplace(text);
  return true;
}

// Entry `index` of context_values as texts: a dict's slots, or a tuple's items.
bool read_entry_texts(PyObject* entry, std::size_t index, db::ContextEntryTexts& out) {
  if (PyDict_Check(entry)) {
    for (const db::ContextDictSlot& slot : db::kContextDictSlots) {
      if (slot.wanted(out) && !read_dict_slot(entry, slot, index, out)) return false;
    }
    return true;
  }
  if (PyTuple_Check(entry)) {
    const auto n = static_cast<std::size_t>(PyTuple_GET_SIZE(entry));
    bool shaped = n >= db::kContextTupleMinItems && n <= db::kContextTupleSlots.size();
    for (std::size_t i = 0; shaped && i < n; ++i) {
      PyObject* item = PyTuple_GET_ITEM(entry, static_cast<Py_ssize_t>(i));
      shaped = item == Py_None || PyUnicode_Check(item);
    }
    if (shaped) {
      for (std::size_t i = 0; i < n; ++i) {
        PyObject* item = PyTuple_GET_ITEM(entry, static_cast<Py_ssize_t>(i));
        if (!tuple_item(item, out.*db::kContextTupleSlots[i])) return false;
      }
      return true;
    }
  }
  raise_value_error(db::context_entry_shape_message(index));
  return false;
}

// The call's priors and context_values objects, read when settling asks; refusals are raised as
// ValueError.
class PythonArgumentSource final : public db::ResolveArgumentSource {
 public:
  PythonArgumentSource(PyObject* priors, PyObject* context_values)
      : priors_(priors), context_values_(context_values) {}

  bool read_priors(std::optional<std::vector<Prior>>& out) override {
    if (priors_ == nullptr || priors_ == Py_None) return true;
    std::vector<Prior> priors;
    if (!parse_priors(priors_, priors)) return false;
    out = std::move(priors);
    return true;
  }

  bool read_context_entry(std::size_t index, std::optional<db::ContextEntryTexts>& out) override {
    if (context_values_ == nullptr || context_values_ == Py_None) return true;
    if (index == 0) {
      iterator_ = PyRef::steal(PyObject_GetIter(context_values_));
      if (!iterator_) {
        if (!error_is_exception()) return false;
        PyErr_Clear();
        raise_value_error(db::kContextValuesNotIterable);
        return false;
      }
    }
    PyRef entry = PyRef::steal(PyIter_Next(iterator_.get()));
    if (!entry) return !PyErr_Occurred();
    db::ContextEntryTexts texts;
    if (!read_entry_texts(entry.get(), index, texts)) return false;
    out = std::move(texts);
    return true;
  }

  void refuse(ArgumentError error) override { raise_error(error); }

 private:
  PyObject* priors_;          // any object; null or None: none
  PyObject* context_values_;  // any object; null or None: none
  PyRef iterator_;
};

enum class Shape : bool { kList, kResponse };

// One text through the engine and into its Python form.
PyObject* resolve_one(const db::WrappedCatalog& catalog, std::string_view text,
                      const db::CatalogResolveOptions& options, Engine engine, Shape shape) {
  ArgumentResult<db::CatalogResponse> response =
      db::resolve_catalog_text(catalog, text, options, engine);
  if (!response.has_value()) return raise_error(response.error());
  if (shape == Shape::kResponse)
    return catalog_response_to_dict(*response, options.include_explanations);
  return catalog_candidates_to_list(*response, options.include_explanations);
}

// Steps 2 and 3: the settled options, or none with the error raised.
template <Engine E, std::size_t N>
std::optional<db::CatalogResolveOptions> settle(const db::WrappedCatalog& catalog,
                                                const Args<N>& a) {
  constexpr std::size_t kTail = E == Engine::kSpans ? 6 : 5;
  db::CatalogResolveArguments args(E);
  const bool head = E == Engine::kSpans ? convert_span_head(a, args) : convert_plain_head(a, args);
  if (!head || !convert_tail<kTail>(a, args)) return std::nullopt;
  PythonArgumentSource source(a.template get<kTail + 4>(), a.template get<kTail + 10>());
  return db::settle_resolve_arguments(catalog.directory, args, source);
}

template <Engine E, std::size_t N>
PyObject* resolve_text(PyObject* self, const Args<N>& a, Shape shape) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view text;
  if (!a.template convert<0>(arg_str, text)) return nullptr;
  const std::optional<db::CatalogResolveOptions> options = settle<E>(*c, a);
  if (!options) return nullptr;
  return resolve_one(*c, text, *options, E, shape);
}

template <Engine E, std::size_t N>
PyObject* resolve_texts(PyObject* self, const Args<N>& a, Shape shape) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::vector<std::string> texts;
  if (!a.template convert<0>(arg_str_sequence, texts)) return nullptr;
  const std::optional<db::CatalogResolveOptions> options = settle<E>(*c, a);
  if (!options) return nullptr;
  return list_of(
      texts, [&](const std::string& text) { return resolve_one(*c, text, *options, E, shape); });
}

}  // namespace

PyObject* py_resolve(PyObject* self, const Args<17>& a) {
  return resolve_text<Engine::kWholeText>(self, a, Shape::kList);
}
PyObject* py_resolve_response(PyObject* self, const Args<17>& a) {
  return resolve_text<Engine::kWholeText>(self, a, Shape::kResponse);
}
PyObject* py_resolve_many(PyObject* self, const Args<17>& a) {
  return resolve_texts<Engine::kWholeText>(self, a, Shape::kList);
}
PyObject* py_resolve_many_response(PyObject* self, const Args<17>& a) {
  return resolve_texts<Engine::kWholeText>(self, a, Shape::kResponse);
}
PyObject* py_resolve_anywhere(PyObject* self, const Args<18>& a) {
  return resolve_text<Engine::kSpans>(self, a, Shape::kList);
}
PyObject* py_resolve_anywhere_response(PyObject* self, const Args<18>& a) {
  return resolve_text<Engine::kSpans>(self, a, Shape::kResponse);
}
PyObject* py_resolve_anywhere_many(PyObject* self, const Args<18>& a) {
  return resolve_texts<Engine::kSpans>(self, a, Shape::kList);
}
PyObject* py_resolve_anywhere_many_response(PyObject* self, const Args<18>& a) {
  return resolve_texts<Engine::kSpans>(self, a, Shape::kResponse);
}

}  // namespace vk::py::catalog
