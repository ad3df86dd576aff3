#include "bindings/python/src/frame/dicts.hpp"

#include <string>

#include "bindings/python/src/frame/module_state.hpp"

namespace vk::py {
namespace {

// Interns `texts[i]` into each empty `cells[i]`; false when one cannot be made.
template <class Cells, class Text>
bool intern_each(Cells& cells, Text text) {
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (cells[i] == nullptr) cells[i] = PyUnicode_InternFromString(std::string(text(i)).c_str());
    if (cells[i] == nullptr) return false;
  }
  return true;
}

bool intern_all(DictKeys& k) {
  return intern_each(k.keys, [](std::size_t i) { return kKeyTexts[i]; }) &&
         intern_each(k.metrics, [](std::size_t i) { return kMetricNames[i]; }) &&
         intern_each(k.stats, [](std::size_t i) { return db::kFieldStatMembers[i].name; }) &&
         intern_each(k.semantic_types,
                     [](std::size_t i) { return db::kSemanticTypeNames[i].shown; });
}

}  // namespace

const DictKeys* dict_keys() {
  ModuleState& state = module_state();
  if (state.keys != nullptr) return state.keys;
  static DictKeys storage;  // filled step by step; published only once complete
  if (!intern_all(storage)) return nullptr;
  state.keys = &storage;
  return state.keys;
}

PyObject* text(std::string_view s) {
  return PyUnicode_DecodeUTF8(s.data(), static_cast<Py_ssize_t>(s.size()), "replace");
}

DictBuilder::DictBuilder() : keys_(dict_keys()) {
  if (keys_ != nullptr) dict_ = PyRef::steal(PyDict_New());
}

DictBuilder& DictBuilder::put(PyObject* key, PyObject* value) {
  PyRef owned = PyRef::steal(value);
  if (!dict_) return *this;
  if (!owned || key == nullptr || PyDict_SetItem(dict_.get(), key, owned.get()) != 0) {
    dict_ = PyRef();
  }
  return *this;
}

DictBuilder& DictBuilder::put(Key key, PyObject* value) {
  return put(keys_ == nullptr ? nullptr : (*keys_)[key], value);
}

}  // namespace vk::py
