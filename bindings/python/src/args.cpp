/*
 * Turns the Python arguments of the bindings into C++ values: priors from iterables of tuples or
 * dicts, alias lists from a string or an iterable, numeric weights from text, a PriorContext from
 * years and margins, and a CSV delimiter. Most functions return bool and leave a Python error set
 * when they fail. The parsing functions return a BasicResult holding either the value or a
 * message, and the list helpers return plain vectors. Failed tuple parses clear their error so
 * parse_priors can try the next shape, but a dict that fails raises its own error. parse_priors
 * produces the list that merge_prior_context and parse_resolve_options fold into one PriorContext.
 */
#include "bindings/python/src/args.hpp"

#include <locale.h>  // newlocale, strtod_l

#include <cmath>
#include <cstdlib>
#include <utility>

#include "absl/container/flat_hash_set.h"
#include "bindings/python/src/binder.hpp"
#include "bindings/python/src/errors.hpp"
#include "bindings/python/src/py_ref.hpp"
#include "core/base/utf8.hpp"
#include "core/unicode/unicode.hpp"
#include "db/csv/csv_delimiter.hpp"

namespace vk::py {
namespace {

// ValueError text that parse_priors raises, in place of the iterator error, when the priors
// argument cannot be iterated.
constexpr std::string_view kPriorsNotIterable =
    "priors must be an iterable of dicts or tuples: {'value': str, 'score': float}";
// ValueError text that parse_priors raises for an item that matches neither tuple shape and is not
// a dict.
constexpr std::string_view kPriorShape =
    "each prior must be a dict, (value, score), or (value, score, valid_from_year, "
    "valid_to_year)";

// Covers space and the bytes tab through carriage return (9 to 13); trim_white_space takes this
// path for any byte below 0x80 instead of decoding it.
bool is_ascii_white_space(unsigned char c) {
  return c == ' ' || (c >= '\t' && c <= '\r');
}

// A year inside a prior tuple: None or a 32-bit integer. Failures are silent (the caller tries
// the next shape).
bool tuple_year(PyObject* o, std::optional<std::int32_t>& out) {
  // None leaves `out` as it was, which is an empty optional in a fresh Prior, and counts as a
  // match.
  if (o == Py_None) return true;
  std::int32_t year = 0;
  // value_i32 sets a Python error when it fails; clearing it lets parse_priors go on to the next
  // shape. For a bad 4-tuple, that ends in the kPriorShape error.
  if (!value_i32(o, year)) {
    PyErr_Clear();
    return false;
  }
  out = year;
  return true;
}

// (value, score) or (value, score, valid_from_year, valid_to_year).
bool prior_from_tuple(PyObject* item, Py_ssize_t size, Prior& out) {
  // Checked before anything is read. parse_priors tries size 4 and then size 2, so a tuple of 3 or
  // 5 items matches neither.
  if (!PyTuple_Check(item) || PyTuple_GET_SIZE(item) != size) return false;
  PyRef value = PyRef::borrow(PyTuple_GET_ITEM(item, 0));
  PyRef score = PyRef::borrow(PyTuple_GET_ITEM(item, 1));
  std::string_view text;
  // Requires a str (or subclass) here, whereas extract_value_string would convert any object; a
  // number in the value slot makes this shape fail.
  if (!PyUnicode_Check(value.get()) || !value_str(value.get(), text)) {
    PyErr_Clear();
    return false;
  }
  // Filled in a local and moved into `out` only at the end, so a 4-tuple attempt that fails part
  // way leaves nothing behind for the 2-tuple attempt.
  Prior prior;
  prior.value = std::string(text);
  if (!value_f64(score.get(), prior.score)) {
    PyErr_Clear();
    return false;
  }
  if (size == 4) {
    PyRef from = PyRef::borrow(PyTuple_GET_ITEM(item, 2));
    PyRef to = PyRef::borrow(PyTuple_GET_ITEM(item, 3));
    if (!tuple_year(from.get(), prior.valid_from_year) ||
        !tuple_year(to.get(), prior.valid_to_year)) {
      // No PyErr_Clear here because tuple_year has already cleared its own error.
      return false;
    }
  }
  out = std::move(prior);
  return true;
}

// A key of a prior dict, looked up in the dict's own table (no subclass hooks). Returns a
// strong reference, or nothing when absent (or on a lookup error, with the error set).
PyRef dict_entry(PyObject* dict, const char* key) {
  // A new str key is made for every lookup. If that allocation fails, its error stays set and the
  // empty result reads as "absent with an error".
  PyRef name = PyRef::steal(PyUnicode_FromString(key));
  if (!name) return {};
  // PyDict_GetItemWithError gives null with no error for a missing key and null with an error when
  // the lookup itself raises; callers tell the two apart with PyErr_Occurred.
  return PyRef::borrow(PyDict_GetItemWithError(dict, name.get()));
}

// An absent key or None leaves `out` unset and succeeds. A present value that is not a 32-bit
// integer fails through name_type_error with "priors".
bool dict_year(PyObject* dict, const char* key, std::optional<std::int32_t>& out) {
  PyRef entry = dict_entry(dict, key);
  if (!entry) return !PyErr_Occurred();
  if (entry.get() == Py_None) return true;
  std::int32_t year = 0;
  if (!value_i32(entry.get(), year)) return name_type_error("priors");
  out = year;
  return true;
}

// 'value' is read before 'score'. When a key is missing, it raises ValueError only if the lookup
// did not already set an error, so a lookup failure keeps its own error. Both year keys are
// optional.
bool prior_from_dict(PyObject* dict, Prior& out) {
  PyRef value = dict_entry(dict, "value");
  if (!value) {
    if (!PyErr_Occurred()) raise_value_error("prior dict is missing 'value'");
    return false;
  }
  std::string_view text;
  if (!value_str(value.get(), text)) return name_type_error("priors");
  out.value = std::string(text);
  PyRef score = dict_entry(dict, "score");
  if (!score) {
    if (!PyErr_Occurred()) raise_value_error("prior dict is missing 'score'");
    return false;
  }
  if (!value_f64(score.get(), out.score)) return name_type_error("priors");
  return dict_year(dict, "valid_from_year", out.valid_from_year) &&
         dict_year(dict, "valid_to_year", out.valid_to_year);
}

// Compares with "auto" and folds only ASCII capitals, so "AUTO" and "Auto" match while "auto "
// does not; callers trim first.
bool is_auto(std::string_view text) {
  if (text.size() != 4) return false;
  for (std::size_t i = 0; i < 4; ++i) {
    char c = text[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != "auto"[i]) return false;
  }
  return true;
}

}  // namespace

// NaN and the infinities fail std::isfinite and negatives fail the comparison; -0.0 passes because
// -0.0 >= 0.0.
bool check_non_negative(double value, std::string_view name) {
  if (std::isfinite(value) && value >= 0.0) return true;
  raise_value_error(std::string(name) + " must be a finite non-negative number");
  return false;
}

// Returns a view into `text` without copying, so it is only valid while `text` lives. ASCII bytes
// are tested directly and other bytes are decoded as UTF-8 and checked against the Unicode
// White_Space property.
std::string_view trim_white_space(std::string_view text) {
  // Leading: decode forward while the character is White_Space.
  std::size_t begin = 0;
  while (begin < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[begin]);
    if (c < 0x80) {
      if (!is_ascii_white_space(c)) break;
      ++begin;
      continue;
    }
    std::size_t next = begin;
    // decode_utf8_at moves `next` past the decoded scalar. When that scalar is not white space,
    // `begin` stays on its lead byte.
    if (!unicode::is_white_space(decode_utf8_at(text, next))) break;
    begin = next;
  }
  // Trailing: step back over one scalar value at a time.
  std::size_t end = text.size();
  while (end > begin) {
    unsigned char c = static_cast<unsigned char>(text[end - 1]);
    if (c < 0x80) {
      if (!is_ascii_white_space(c)) break;
      --end;
      continue;
    }
    // Walks back over continuation bytes (10xxxxxx) to the lead byte, never going below `begin`.
    std::size_t start = end - 1;
    while (start > begin && (static_cast<unsigned char>(text[start]) & 0xC0) == 0x80) --start;
    std::size_t probe = start;
    char32_t cp = decode_utf8_at(text, probe);
    // The decode must end exactly at `end`, otherwise the bytes are not one whole scalar and
    // trimming stops. Example: U+3000 at the end is E3 80 80; `start` backs up two bytes to E3,
    // the decode consumes three bytes, probe == end, and `end` moves back by 3.
    if (probe != end || !unicode::is_white_space(cp)) break;
    end = start;
  }
  return text.substr(begin, end - begin);
}

// None is refused with ValueError and a str is used as it is. Any other object goes through str(),
// so 42 becomes "42".
bool extract_value_string(PyObject* o, std::string& out) {
  if (o == Py_None) {
    raise_value_error("value must not be None");
    return false;
  }
  PyRef text = PyUnicode_Check(o) ? PyRef::borrow(o) : PyRef::steal(PyObject_Str(o));
  std::string_view view;
  // When PyObject_Str or value_str fails, its Python error is left set for the caller.
  if (!text || !value_str(text.get(), view)) return false;
  out.assign(view);
  return true;
}

// With no separator, or an empty one, the whole trimmed text is one alias. Otherwise the text
// splits at every occurrence of the separator, which may be several bytes, and each piece is
// trimmed; empty pieces are dropped. Example: " a ;; b " with ";" gives "a", then an empty piece
// that is skipped, then "b". Duplicates are kept.
std::vector<std::string> split_aliases(std::string_view text,
                                       std::optional<std::string_view> separator) {
  std::vector<std::string> out;
  if (!separator || separator->empty()) {
    std::string_view alias = trim_white_space(text);
    if (!alias.empty()) out.emplace_back(alias);
    return out;
  }
  std::size_t start = 0;
  while (true) {
    std::size_t at = text.find(*separator, start);
    std::string_view piece = trim_white_space(
        text.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (!piece.empty()) out.emplace_back(piece);
    if (at == std::string_view::npos) break;
    start = at + separator->size();
  }
  return out;
}

// Trims each alias and drops empty ones and repeats, keeping the first occurrence and its order.
// The comparison is byte for byte after trimming, so "A" and "a" both stay.
std::vector<std::string> clean_alias_list(std::vector<std::string> aliases) {
  std::vector<std::string> out;
  // Reserved up front so that `out` never reallocates and the views in `seen` stay valid.
  out.reserve(aliases.size());
  absl::flat_hash_set<std::string_view> seen;
  for (std::string& alias : aliases) {
    std::string_view trimmed = trim_white_space(alias);
    if (trimmed.empty() || seen.contains(trimmed)) continue;
    out.emplace_back(trimmed);
    seen.insert(out.back());
  }
  return out;
}

// `out` is cleared first, so it is empty after any failure. `failure`, when given, tells why:
// kItem when a str cannot be read or an item cannot be converted, kShape when the argument is not
// iterable, and kIterator when iteration raised. None gives an empty list.
bool parse_aliases_arg(PyObject* aliases, std::optional<std::string_view> separator,
                       std::vector<std::string>& out, AliasFailure* failure) {
  AliasFailure local = AliasFailure::kNone;
  AliasFailure& why = failure != nullptr ? *failure : local;
  why = AliasFailure::kNone;
  out.clear();
  if (aliases == Py_None) return true;
  // A str is handled before iteration because a str is itself iterable and would otherwise give
  // one alias per character. Only a str is split with `separator`; items of an iterable are
  // converted but neither split nor trimmed here.
  if (PyUnicode_Check(aliases)) {
    std::string_view text;
    if (!value_str(aliases, text)) {
      why = AliasFailure::kItem;
      return false;
    }
    out = split_aliases(text, separator);
    return true;
  }
  PyRef iterator = PyRef::steal(PyObject_GetIter(aliases));
  if (!iterator) {
    PyErr_Clear();
    raise_value_error("aliases must be a string, sequence of strings, or None");
    why = AliasFailure::kShape;
    return false;
  }
  std::vector<std::string> items;
  // PyIter_Next returns null both at the end and on an error; the PyErr_Occurred check after the
  // loop tells the two apart.
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    std::string text;
    if (!extract_value_string(item.get(), text)) {
      why = AliasFailure::kItem;
      return false;
    }
    items.push_back(std::move(text));
  }
  if (PyErr_Occurred()) {
    why = AliasFailure::kIterator;
    return false;
  }
  out = std::move(items);
  return true;
}

// Blank text gives an empty optional, and text that is not a plain decimal gives the parse
// message. Any parsed number then goes through numeric_weight. Examples: " 0.5 " gives 0.5, ".5"
// and "5." are accepted, "1e" and "0x10" are refused, "-0" gives -0.0 and passes, and "-inf" or
// "nan" parse but are refused as not finite.
BasicResult<std::optional<double>, std::string> parse_numeric_weight(std::string_view text) {
  std::string_view trimmed = trim_white_space(text);
  if (trimmed.empty()) return std::optional<double>();
  // Decimal form only: sign, digits with an optional point, an optional exponent; or the words
  // inf, infinity, nan. strtod alone would also take hex floats and stop early.
  std::size_t i = 0;
  if (trimmed[i] == '+' || trimmed[i] == '-') ++i;
  std::string_view body = trimmed.substr(i);
  auto lower_equals = [](std::string_view a, std::string_view word) {
    if (a.size() != word.size()) return false;
    for (std::size_t k = 0; k < a.size(); ++k) {
      char c = a[k];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != word[k]) return false;
    }
    return true;
  };
  bool word =
      lower_equals(body, "inf") || lower_equals(body, "infinity") || lower_equals(body, "nan");
  if (!word) {
    std::size_t digits = 0;
    std::size_t k = 0;
    while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++digits;
    if (k < body.size() && body[k] == '.') {
      ++k;
      while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++digits;
    }
    bool ok = digits > 0;
    if (ok && k < body.size() && (body[k] == 'e' || body[k] == 'E')) {
      ++k;
      if (k < body.size() && (body[k] == '+' || body[k] == '-')) ++k;
      std::size_t exp_digits = 0;
      while (k < body.size() && body[k] >= '0' && body[k] <= '9') ++k, ++exp_digits;
      ok = exp_digits > 0;
    }
    if (!ok || k != body.size()) {
      return std::string("numeric prior/frequency value must parse as a number");
    }
  }
  // strtod_l needs a NUL-terminated string, and `trimmed` is a view into the caller's text.
  std::string copy(trimmed);
  double value = 0.0;
  if (word) {
    bool negative = trimmed[0] == '-';
    // The words give infinity or NaN without calling strtod. numeric_weight refuses both, so these
    // words get the finite non-negative message instead of the parse message.
    value = body[0] == 'n' || body[0] == 'N' ? std::nan("") : HUGE_VAL;
    if (negative) value = -value;
  } else {
    // The C locale, whatever locale the caller's process set: "0.5" always has a point.
    static const locale_t c_locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    value = strtod_l(copy.c_str(), nullptr, c_locale);  // overflow gives +-HUGE_VAL, refused below
  }
  return numeric_weight(value);
}

// The check refuses NaN, both infinities and negatives, and lets -0.0 and 0.0 through. On success
// the value is wrapped in a filled optional.
BasicResult<std::optional<double>, std::string> numeric_weight(double value) {
  if (!std::isfinite(value) || !(value >= 0.0)) {
    return std::string("numeric prior/frequency value must be a finite non-negative number");
  }
  return std::optional<double>(value);
}

// Each item is tried as a 4-tuple, then as a 2-tuple, then as a dict, and anything else raises
// kPriorShape. Results are collected in `parsed` and moved to `out` only when every item succeeds,
// so `out` is unchanged after any failure.
bool parse_priors(PyObject* priors, std::vector<Prior>& out) {
  PyRef iterator = PyRef::steal(PyObject_GetIter(priors));
  if (!iterator) {
    PyErr_Clear();
    raise_value_error(kPriorsNotIterable);
    return false;
  }
  std::vector<Prior> parsed;
  while (PyRef item = PyRef::steal(PyIter_Next(iterator.get()))) {
    Prior prior;
    if (prior_from_tuple(item.get(), 4, prior) || prior_from_tuple(item.get(), 2, prior)) {
      parsed.push_back(std::move(prior));
      continue;
    }
    if (PyDict_Check(item.get())) {
      if (!prior_from_dict(item.get(), prior)) return false;
      parsed.push_back(std::move(prior));
      continue;
    }
    raise_value_error(kPriorShape);
    return false;
  }
  // A null from PyIter_Next with an error set means the iterator raised, and that error is passed
  // on as it is.
  if (PyErr_Occurred()) return false;
  out = std::move(parsed);
  return true;
}

// Both margins are checked before anything is stored, so `out` is untouched on failure. A year
// range is used only when both ends are given, and a single context_year only when the range is
// incomplete.
bool parse_resolve_options(std::vector<Prior> priors, std::optional<std::int32_t> context_year,
                           std::optional<std::int32_t> context_start_year,
                           std::optional<std::int32_t> context_end_year, double raw_score_margin,
                           double max_raw_score_boost, PriorContext& out) {
  if (!check_non_negative(raw_score_margin, "raw_score_margin") ||
      !check_non_negative(max_raw_score_boost, "max_raw_score_boost")) {
    return false;
  }
  PriorContext context;
  context.priors = std::move(priors);
  if (context_start_year && context_end_year) {
    // Reversed ends are swapped: start 2020 with end 2010 gives the range 2010 to 2020. A
    // context_year given next to a complete range is dropped.
    context.context_start_year = std::min(*context_start_year, *context_end_year);
    context.context_end_year = std::max(*context_start_year, *context_end_year);
  } else if (context_year) {
    context.context_year = context_year;
  }
  context.raw_score_margin = raw_score_margin;
  context.max_raw_score_boost = max_raw_score_boost;
  out = std::move(context);
  return true;
}

// From the stored context only its priors are kept, and the call's priors are appended after them
// in order. Years and margins come from this call's arguments. When the combined list is empty,
// `out` stays empty and the call succeeds without checking the margins.
bool merge_prior_context(const std::optional<PriorContext>& stored,
                         std::optional<std::vector<Prior>> call_priors,
                         std::optional<std::int32_t> context_year,
                         std::optional<std::int32_t> context_start_year,
                         std::optional<std::int32_t> context_end_year, double raw_score_margin,
                         double max_raw_score_boost, std::optional<PriorContext>& out) {
  std::vector<Prior> priors;
  if (stored) priors = stored->priors;
  if (call_priors) {
    priors.insert(priors.end(), std::make_move_iterator(call_priors->begin()),
                  std::make_move_iterator(call_priors->end()));
  }
  out.reset();
  if (priors.empty()) return true;
  PriorContext context;
  if (!parse_resolve_options(std::move(priors), context_year, context_start_year, context_end_year,
                             raw_score_margin, max_raw_score_boost, context)) {
    return false;
  }
  out = std::move(context);
  return true;
}

// Sets only the priors and leaves every other PriorContext field at its default. An empty list
// gives no context, as merge_prior_context does.
std::optional<PriorContext> default_prior_context(std::vector<Prior> priors) {
  if (priors.empty()) return std::nullopt;
  PriorContext context;
  context.priors = std::move(priors);
  return context;
}

// "auto", trimmed and in any ASCII case, reads up to kSniffWindowBytes from the start of the file
// and sniffs the delimiter; a read error becomes a ValueError with its message. Any other value is
// used untrimmed.
bool resolve_csv_delimiter(const std::string& path, std::string_view delimiter, char& out) {
  if (is_auto(trim_white_space(delimiter))) {
    db::Result<std::string> head = db::read_file_head(path, db::kSniffWindowBytes);
    if (!head.has_value()) {
      raise_value_error(head.error().message());
      return false;
    }
    out = db::sniff_csv_delimiter(head.value());
    return true;
  }
  // Exactly one byte is required, so " ," or a two-byte UTF-8 character such as "§" is refused.
  if (delimiter.size() != 1) {
    raise_value_error("delimiter must be exactly one UTF-8 byte");
    return false;
  }
  out = delimiter[0];
  return true;
}

}  // namespace vk::py
