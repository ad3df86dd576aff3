#include "bindings/python/src/frame/dicts.hpp"

#include <string>

#include "bindings/python/src/frame/module_state.hpp"

namespace vk::py {
namespace {

bool intern_all(DictKeys& k) {
  for (std::size_t i = 0; i < kKeyTexts.size(); ++i) {
    if (k.keys[i] == nullptr)
      k.keys[i] = PyUnicode_InternFromString(std::string(kKeyTexts[i]).c_str());
    if (k.keys[i] == nullptr) return false;
  }
  for (std::size_t i = 0; i < kMetricNames.size(); ++i) {
    if (k.metrics[i] == nullptr) {
      k.metrics[i] = PyUnicode_InternFromString(std::string(kMetricNames[i]).c_str());
    }
    if (k.metrics[i] == nullptr) return false;
  }
  return true;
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
