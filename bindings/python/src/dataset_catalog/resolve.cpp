// bindings/python/src/dataset_catalog/resolve.cpp
//
// The resolve family of DatasetCatalog: resolve, resolve_response, resolve_many and
// resolve_many_response send each text through every eligible field's whole resolve cascade
// (db::resolve_catalog, reranking on); the four resolve_anywhere methods search the spans of
// each text (db::resolve_catalog_spans). One parser serves all eight. A call, in order:
//   1. binds its arguments (binder) and borrows the catalog;
//   2. converts them in parameter order (TypeError / OverflowError naming the argument);
//      the resolve_anywhere methods then refuse a top_n or a max_span_tokens of 0;
//   3. checks min_raw_score, parses priors, checks the target table and field, parses the
//      semantic type, the preferences and context_values (ValueError with the rules' messages,
//      db/resolve/resolve_arguments.hpp);
//   4. runs the engine once per text (its errors, such as "top_n must be greater than 0" for the
//      plain methods, end the call) and converts each ranked list (result_dicts.hpp).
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
#include "core/pipeline/prior_context.hpp"
#include "db/catalog/name_lookup.hpp"
#include "db/resolve/catalog_resolve.hpp"
#include "db/resolve/resolve_arguments.hpp"
#include "db/resolve/span_search.hpp"

namespace vk::py::catalog {
namespace {

// The arguments as converted, before the rules of step 3. Views point into the call's argument
// objects, which outlive the call.
struct Converted {
  std::optional<std::string_view> table;
  std::optional<std::string_view> field;
  std::uint64_t top_n = 5;
  std::uint64_t max_span_tokens = 6;
  bool include_explanations = false;
  std::optional<double> min_raw_score;
  std::optional<std::int32_t> context_year;
  std::optional<std::int32_t> context_start_year;
  std::optional<std::int32_t> context_end_year;
  PyObject* priors = nullptr;  // any object; None or absent: none
  double raw_score_margin = 0.5;
  double max_raw_score_boost = 0.75;
  std::optional<std::string_view> preferred_table;
  std::optional<std::string_view> preferred_field;
  std::optional<std::string_view> preferred_semantic_type;
  PyObject* context_values = nullptr;  // any object; None or absent: none
  std::optional<std::string_view> semantic_type;
};

// The plain methods: (text, table, field, top_n, include_explanations, ...).
template <std::size_t N>
bool convert_plain_head(const Args<N>& a, Converted& out) {
  return a.template convert<1>(arg_optional_str, out.table) &&
         a.template convert<2>(arg_optional_str, out.field) &&
         a.template convert<3>(arg_u64, out.top_n) &&
         a.template convert<4>(arg_bool, out.include_explanations);
}

// The resolve_anywhere methods: (text, top_n, table, field, max_span_tokens,
// include_explanations, ...).
template <std::size_t N>
bool convert_span_head(const Args<N>& a, Converted& out) {
  out.top_n = 10;
  return a.template convert<1>(arg_u64, out.top_n) &&
         a.template convert<2>(arg_optional_str, out.table) &&
         a.template convert<3>(arg_optional_str, out.field) &&
         a.template convert<4>(arg_u64, out.max_span_tokens) &&
         a.template convert<5>(arg_bool, out.include_explanations);
}

// Slots First to N - 1: min_raw_score, the three years, priors, the two margins, the three
// preferences, context_values and semantic_type, the same in every method.
template <std::size_t First, std::size_t N>
bool convert_tail(const Args<N>& a, Converted& out) {
  static_assert(First + 12 == N, "the shared parameters end every resolve signature");
  if (!a.template convert<First>(arg_optional_f64, out.min_raw_score) ||
      !a.template convert<First + 1>(arg_optional_i32, out.context_year) ||
      !a.template convert<First + 2>(arg_optional_i32, out.context_start_year) ||
      !a.template convert<First + 3>(arg_optional_i32, out.context_end_year)) {
    return false;
  }
  out.priors = a.template get<First + 4>();
  if (!a.template convert<First + 5>(arg_f64, out.raw_score_margin) ||
      !a.template convert<First + 6>(arg_f64, out.max_raw_score_boost) ||
      !a.template convert<First + 7>(arg_optional_str, out.preferred_table) ||
      !a.template convert<First + 8>(arg_optional_str, out.preferred_field) ||
      !a.template convert<First + 9>(arg_optional_str, out.preferred_semantic_type)) {
    return false;
  }
  out.context_values = a.template get<First + 10>();
  return a.template convert<First + 11>(arg_optional_str, out.semantic_type);
}

template <class T>
bool take(ArgumentResult<T> result, T& out) {
  if (!result.has_value()) {
    raise_error(result.error());
    return false;
  }
  out = std::move(result).value();
  return true;
}

bool check(ArgumentResult<void> result) {
  if (result.has_value()) return true;
  raise_error(result.error());
  return false;
}

// One slot of a context dict: the first of `keys` the dict holds decides; None there or a
// blank text leaves the slot absent. A str() that raises an Exception becomes the slot's
// ValueError.
bool dict_get_first(PyObject* dict, std::initializer_list<const char*> keys, std::size_t index,
                    std::string_view label, std::optional<std::string>& out) {
  for (const char* name : keys) {
    PyRef key = PyRef::steal(PyUnicode_InternFromString(name));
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
      raise_value_error(db::context_entry_slot_message(index, label, take_error_display()));
      return false;
    }
    out = db::context_slot_text(text);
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
bool read_context_entry(PyObject* entry, std::size_t index, db::ContextEntryTexts& out) {
  if (PyDict_Check(entry)) {
    if (!dict_get_first(entry, {"table", "table_name"}, index, "table", out.table) ||
        !dict_get_first(entry, {"field", "column", "column_name"}, index, "field", out.field)) {
      return false;
    }
    if ((!out.table || !out.field) && !dict_get_first(entry, {"path"}, index, "path", out.path)) {
      return false;
    }
    return dict_get_first(entry, {"value", "name"}, index, "value", out.value) &&
           dict_get_first(entry, {"semantic_type"}, index, "semantic_type", out.semantic_type);
  }
  if (PyTuple_Check(entry)) {
    const Py_ssize_t n = PyTuple_GET_SIZE(entry);
    bool shaped = n == 3 || n == 4;
    for (Py_ssize_t i = 0; shaped && i < n; ++i) {
      PyObject* item = PyTuple_GET_ITEM(entry, i);
      shaped = item == Py_None || PyUnicode_Check(item);
    }
    if (shaped) {
      return tuple_item(PyTuple_GET_ITEM(entry, 0), out.table) &&
             tuple_item(PyTuple_GET_ITEM(entry, 1), out.field) &&
             tuple_item(PyTuple_GET_ITEM(entry, 2), out.value) &&
             (n == 3 || tuple_item(PyTuple_GET_ITEM(entry, 3), out.semantic_type));
    }
  }
  raise_value_error(db::context_entry_shape_message(index));
  return false;
}

bool parse_context_values(PyObject* values, const std::vector<db::TableProfile>& tables,
                          std::vector<db::ContextValue>& out) {
  if (values == nullptr || values == Py_None) return true;
  PyRef iterator = PyRef::steal(PyObject_GetIter(values));
  if (!iterator) {
    if (!error_is_exception()) return false;
    PyErr_Clear();
    raise_value_error(db::kContextValuesNotIterable);
    return false;
  }
  for (std::size_t index = 0;; ++index) {
    PyRef entry = PyRef::steal(PyIter_Next(iterator.get()));
    if (!entry) return !PyErr_Occurred();
    db::ContextEntryTexts texts;
    if (!read_context_entry(entry.get(), index, texts)) return false;
    db::ContextValue value;
    if (!take(db::parse_context_entry(tables, index, texts), value)) return false;
    out.push_back(std::move(value));
  }
}

// Step 3: the rules over the converted arguments, into the engine's options.
bool settle(const db::WrappedCatalog& catalog, const Converted& in,
            db::CatalogResolveOptions& out) {
  const std::vector<db::TableProfile>& tables = catalog.state->catalog.tables;
  if (in.min_raw_score && !check(check_non_negative(*in.min_raw_score, "min_raw_score"))) {
    return false;
  }
  if (in.priors != nullptr && in.priors != Py_None) {
    std::vector<Prior> priors;
    if (!parse_priors(in.priors, priors)) return false;
    out.priors = std::move(priors);
  }
  if (!check(db::select_resolve_target(tables, in.table, in.field))) return false;
  if (in.semantic_type) {
    db::SemanticType type{};
    if (!take(db::parse_semantic_type(*in.semantic_type, "semantic_type"), type)) return false;
    out.semantic_type = type;
  }
  if (!take(db::parse_preferences(tables, in.preferred_table, in.preferred_field,
                                  in.preferred_semantic_type),
            out.preferences) ||
      !parse_context_values(in.context_values, tables, out.preferences.context_values)) {
    return false;
  }
  if (in.table) out.table = std::string(*in.table);
  if (in.field) out.field = std::string(*in.field);
  out.top_n = in.top_n;
  out.include_explanations = in.include_explanations;
  out.min_raw_score = in.min_raw_score;
  out.context_year = in.context_year;
  out.context_start_year = in.context_start_year;
  out.context_end_year = in.context_end_year;
  out.raw_score_margin = in.raw_score_margin;
  out.max_raw_score_boost = in.max_raw_score_boost;
  out.max_span_tokens = in.max_span_tokens;
  return true;
}

// The resolve_anywhere methods refuse zero counts right after conversion.
bool check_span_counts(const Converted& in) {
  if (in.top_n == 0) {
    raise_value_error("top_n must be greater than 0");
    return false;
  }
  if (in.max_span_tokens == 0) {
    raise_value_error("max_span_tokens must be greater than 0");
    return false;
  }
  return true;
}

enum class Engine : bool { kWholeText, kSpans };
enum class Shape : bool { kList, kResponse };

// One text through the engine and into its Python form.
PyObject* resolve_one(const db::WrappedCatalog& catalog, std::string_view text,
                      const db::CatalogResolveOptions& options, Engine engine, Shape shape) {
  ArgumentResult<std::vector<db::CatalogCandidate>> ranked =
      engine == Engine::kSpans ? db::resolve_catalog_spans(catalog, text, options)
                               : db::resolve_catalog(catalog, text, text, text, options,
                                                     db::CatalogResolveMode::kFullCascade, true);
  if (!ranked.has_value()) return raise_error(ranked.error());
  if (shape == Shape::kResponse) {
    return ambiguity_response(text, std::move(ranked).value(), options.include_explanations);
  }
  return catalog_candidates_to_list(std::move(ranked).value(), options.include_explanations);
}

template <Engine E, std::size_t N>
bool convert_arguments(const Args<N>& a, Converted& in) {
  if constexpr (E == Engine::kSpans) {
    return convert_span_head(a, in) && convert_tail<6>(a, in) && check_span_counts(in);
  } else {
    return convert_plain_head(a, in) && convert_tail<5>(a, in);
  }
}

template <Engine E, std::size_t N>
PyObject* resolve_text(PyObject* self, const Args<N>& a, Shape shape) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::string_view text;
  Converted in;
  db::CatalogResolveOptions options;
  if (!a.template convert<0>(arg_str, text) || !convert_arguments<E>(a, in) ||
      !settle(*c, in, options)) {
    return nullptr;
  }
  return resolve_one(*c, text, options, E, shape);
}

template <Engine E, std::size_t N>
PyObject* resolve_texts(PyObject* self, const Args<N>& a, Shape shape) {
  const db::WrappedCatalog* c = borrow_catalog(self);
  if (c == nullptr) return nullptr;
  std::vector<std::string> texts;
  Converted in;
  db::CatalogResolveOptions options;
  if (!a.template convert<0>(arg_str_sequence, texts) || !convert_arguments<E>(a, in) ||
      !settle(*c, in, options)) {
    return nullptr;
  }
  return list_of(texts,
                 [&](const std::string& text) { return resolve_one(*c, text, options, E, shape); });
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
