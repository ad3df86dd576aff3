// bindings/python/src/entity_resolver/construction.cpp
//
// EntityResolver(values, aliases=None, *, settings...): the values and the alias dict are
// converted here; checks and the build are Resolver::build's (core/pipeline/resolver.hpp).
#include <string>
#include <utility>
#include <vector>

#include "bindings/python/src/entity_resolver/entity_resolver.hpp"
#include "bindings/python/src/frame/dict_walk.hpp"
#include "bindings/python/src/frame/errors.hpp"
#include "bindings/python/src/frame/py_ref.hpp"
#include "core/base/hash_table.hpp"

namespace vk::py {
namespace {

// The alias dict, walked in its own storage order (dict_walk.hpp: a change of its size or keys
// by caller code run during the walk is a panic).
bool parse_alias_dict(PyObject* aliases, HashMap<std::string, std::vector<std::string>>& out) {
  if (!PyDict_Check(aliases)) {
    raise_argument_error("aliases", "expected dict, got " + type_name(aliases));
    return false;
  }
  out.reserve(static_cast<std::size_t>(PyDict_GET_SIZE(aliases)));
  std::size_t i = 0;
  return walk_dict(aliases, [&](PyObject* key, PyObject* value) {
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
    out.insert_or_assign(std::string(key_text), std::move(list));
    ++i;
    return true;
  });
}

}  // namespace

PyObject* construct_from_values(const Args<10>& a) {
  std::vector<std::string> values;
  if (!a.convert<0>(arg_str_sequence, values)) return nullptr;
  HashMap<std::string, std::vector<std::string>> alias_map;
  PyObject* aliases = a.get<1>();
  if (aliases != nullptr && aliases != Py_None && !parse_alias_dict(aliases, alias_map)) {
    return nullptr;
  }
  ResolverSettings settings;
  if (!convert_settings<2>(a, settings)) return nullptr;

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
  return new_entity_resolver(Resolver::build(entries, {}, settings));
}

}  // namespace vk::py
