// bindings/python/src/entity_resolver/records.cpp
//
// EntityResolver.from_records: an iterable whose items are canonical value strings or dict-like
// records (anything that supports lookup by a string key) holding a value, optional aliases and
// an optional prior score or frequency. Records are counted from 0 in iteration order, strings
// included; messages name a record by that position. Where a failed lookup or conversion becomes
// a record's ValueError, only an Exception does: KeyboardInterrupt and every other
// BaseException raised by the caller's code passes unchanged (docs/design.md, item 14).
#include <string>
#include <utility>

#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "bindings/python/src/frame/arguments.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "core/normalize/trim.hpp"
#include "core/pipeline/resolver_input.hpp"

namespace vk::py {

namespace {

// Positions count from 0 in iteration order and include plain string items, so the third item
// yielded is always "record 2" whatever its type.
std::string record_prefix(std::size_t position) {
  return "record " + std::to_string(position);
}

// record[key]: the value, or nothing when the lookup raised KeyError (cleared); other
// exceptions stay set and `failed` is true.
PyRef lookup(PyObject* record, PyObject* key, bool& failed) {
  // Reset first, so a null result with `failed` false means the key is simply absent. Callers
  // treat that as "no aliases" or "no weight".
  failed = false;
  PyRef value = PyRef::steal(PyObject_GetItem(record, key));
  if (!value) {
    if (PyErr_ExceptionMatches(PyExc_KeyError)) {
      // Only KeyError is cleared. Any other error from the caller's `__getitem__` stays raised for
      // the caller to return.
      PyErr_Clear();
    } else {
      failed = true;
    }
  }
  return value;
}

// The prior or frequency under `key`: absent, a number, or ValueError
// "record {} key '{}' is invalid: {}".
bool parse_numeric_prior_frequency(PyObject* record, PyObject* key, const std::string& key_text,
                                   std::size_t position, std::optional<double>& out) {
  // Cleared up front, so a missing key or None leaves the caller's optional empty.
  out.reset();
  bool failed = false;
  PyRef value = lookup(record, key, failed);
  if (failed) return false;
  // An explicit None counts the same as a missing key.
  if (!value || value.get() == Py_None) return true;
  // Starts as a success holding no number; each branch below replaces it.
  ArgumentResult<std::optional<double>> parsed = std::optional<double>();
  // Strings go through parse_numeric_weight. Every other object goes through PyFloat_AsDouble, and
  // numeric_weight then checks the number.
  if (PyUnicode_Check(value.get())) {
    std::string_view text;
    if (!value_str(value.get(), text)) return false;
    parsed = parse_numeric_weight(text);
  } else {
    double number = PyFloat_AsDouble(value.get());
    // -1.0 is a valid result, so only PyErr_Occurred marks a failure. When clear_if_exception
    // returns false, the original error stays raised and is not turned into a ValueError.
    if (number == -1.0 && PyErr_Occurred()) {
      if (!clear_if_exception()) return false;
      parsed = ArgumentError{"numeric prior/frequency value must be a number or string"};
    } else {
      parsed = numeric_weight(number);
    }
  }
  // The error message names the record and key, e.g. "record 4 key 'freq' is invalid: ...".
  if (parsed.has_value()) {
    out = parsed.value();
    return true;
  }
  raise_value_error(record_prefix(position) + " key '" + key_text +
                    "' is invalid: " + parsed.error().message);
  return false;
}

}  // namespace

PyObject* py_from_records(PyObject* /*cls*/, const Args<14>& a) {
  PyObject* records = a.get<0>();
  std::string_view value_key_arg = "value";
  std::optional<std::string_view> aliases_key_arg = "aliases";
  std::optional<std::string_view> separator, prior_key_arg, frequency_key_arg;
  // Passing None for aliases_key turns alias lookup off. Omitting it (nullptr) keeps the default
  // key "aliases".
  if (a.get<2>() == Py_None) aliases_key_arg.reset();
  ResolverSettings settings;
  if (!a.convert<1>(arg_str, value_key_arg) ||
      (a.get<2>() != nullptr && !a.convert<2>(arg_optional_str, aliases_key_arg)) ||
      !a.convert<3>(arg_optional_str, separator) ||
      !a.convert<4>(arg_optional_str, prior_key_arg) ||
      !a.convert<5>(arg_optional_str, frequency_key_arg) || !convert_settings<6>(a, settings)) {
    return nullptr;
  }

  // The key is trimmed before use, so a value_key of only spaces is rejected as empty.
  std::string value_key(trim_white_space(value_key_arg));
  if (value_key.empty()) return raise_value_error("value_key must not be empty");
  std::optional<std::string> prior_key = trimmed_name(prior_key_arg);
  std::optional<std::string> frequency_key = trimmed_name(frequency_key_arg);
  // Naming both a prior key and a frequency key fails here, before any record is read.
  if (auto one = check_one_weight_source(prior_key, frequency_key); !one.has_value()) {
    return raise_error(one.error());
  }
  std::optional<std::string> aliases_key = trimmed_name(aliases_key_arg);

  // Each key becomes a Python str once and is reused for every record's lookup. An absent key
  // yields an empty PyRef.
  auto key_object = [](const std::optional<std::string>& key) {
    return key ? PyRef::steal(
                     PyUnicode_FromStringAndSize(key->data(), static_cast<Py_ssize_t>(key->size())))
               : PyRef();
  };
  PyRef value_key_obj = key_object(value_key);
  PyRef aliases_key_obj = key_object(aliases_key);
  PyRef prior_key_obj = key_object(prior_key);
  PyRef frequency_key_obj = key_object(frequency_key);
  // A failed str creation leaves its own exception set.
  if (!value_key_obj || (aliases_key && !aliases_key_obj) || (prior_key && !prior_key_obj) ||
      (frequency_key && !frequency_key_obj)) {
    return nullptr;
  }

  PyRef iterator = PyRef::steal(PyObject_GetIter(records));
  if (!iterator) {
    // A non-iterable records argument becomes this ValueError, but only when the raised error is
    // an Exception.
    if (!clear_if_exception()) return nullptr;
    return raise_value_error(
        "records must be an iterable of dict-like objects or canonical value strings");
  }
  CollectedEntries collected;
  std::size_t position = 0;
  // `continue` still runs `++position`, so string items use up positions. The loop stops when
  // PyIter_Next returns null.
  for (PyRef item; (item = PyRef::steal(PyIter_Next(iterator.get()))); ++position) {
    PipelineEntry entry;
    // A plain string becomes an entry with no aliases and no weights, and skips clean_alias_list.
    if (PyUnicode_Check(item.get())) {
      std::string_view text;
      if (!value_str(item.get(), text)) return nullptr;
      entry.value = std::string(text);
      collected.entries.push_back(std::move(entry));
      continue;
    }
    PyRef value = PyRef::steal(PyObject_GetItem(item.get(), value_key_obj.get()));
    if (!value) {
      // KeyError means a dict-like record lacks the value key. Any other Exception, such as a
      // TypeError from subscripting an int, reports the item as not dict-like.
      bool missing = PyErr_ExceptionMatches(PyExc_KeyError);
      if (!clear_if_exception()) return nullptr;
      return raise_value_error(
          missing ? record_prefix(position) + " is missing value_key '" + value_key + "'"
                  : record_prefix(position) + " must be dict-like or a canonical value string");
    }
    if (!extract_value_string(value.get(), entry.value)) {
      if (!error_is_exception()) return nullptr;
      std::string why = take_error_message();
      return raise_value_error(record_prefix(position) + " value_key '" + value_key +
                               "' could not be converted to string: " + why);
    }
    std::vector<std::string> aliases;
    if (aliases_key) {
      bool failed = false;
      PyRef found = lookup(item.get(), aliases_key_obj.get(), failed);
      if (failed) return nullptr;
      // kIterator failures pass unchanged rather than being wrapped in a record ValueError.
      AliasFailure why = AliasFailure::kNone;
      if (found && !parse_aliases_arg(found.get(), separator, aliases, &why)) {
        if (why == AliasFailure::kIterator || !error_is_exception()) return nullptr;
        std::string message = take_error_message();
        return raise_value_error(record_prefix(position) + " aliases_key '" + *aliases_key +
                                 "' is invalid: " + message);
      }
    }
    // A score is filed under the record's value. add_score_prior rejects scores outside 0.0 to 1.0
    // with its own error.
    if (prior_key) {
      std::optional<double> score;
      if (!parse_numeric_prior_frequency(item.get(), prior_key_obj.get(), *prior_key, position,
                                         score)) {
        return nullptr;
      }
      if (score) {
        if (auto added = collected.add_score_prior(entry.value, *score); !added.has_value()) {
          return raise_error(added.error());
        }
      }
    }
    if (frequency_key) {
      std::optional<double> frequency;
      if (!parse_numeric_prior_frequency(item.get(), frequency_key_obj.get(), *frequency_key,
                                         position, frequency)) {
        return nullptr;
      }
      // Frequencies are only collected here as (value, frequency) pairs, in record order.
      if (frequency) collected.frequencies.emplace_back(entry.value, *frequency);
    }
    // Aliases are cleaned only after both weight checks have passed.
    entry.aliases = clean_alias_list(std::move(aliases));
    collected.entries.push_back(std::move(entry));
  }
  // A null from PyIter_Next with an exception set means the iteration failed rather than ended.
  if (PyErr_Occurred()) return nullptr;

  // The priors gathered from the records go to Resolver::build together with every entry.
  std::vector<Prior> priors = collected.take_stored_priors();
  return new_entity_resolver(Resolver::build(collected.entries, std::move(priors), settings));
}

}  // namespace vk::py
