// bindings/python/src/entity_resolver.cpp
//
// The EntityResolver class: one resolver over one list of canonical values.
#include "bindings/python/src/entry.hpp"

namespace vk::py {
namespace {

// The class docstring: the class name and the constructor's text signature, then the marker
// that ends a text signature; Python shows that signature and an empty docstring.
constexpr const char kEntityResolverDoc[] =
    "EntityResolver(values, aliases=None, *, max_edit_distance=None, "
    "min_trigram_similarity=None, max_candidates=None, min_raw_score=None, "
    "abstention_enabled=True, require_meaningful_token_evidence=True, "
    "reject_numeric_mismatch=True, min_fuzzy_token_similarity=None)\n--\n\n";

struct EntityResolverObject {
  PyObject_HEAD
};

PyType_Slot entity_resolver_slots[] = {
    {Py_tp_doc, const_cast<char*>(kEntityResolverDoc)},
    {0, nullptr},
};

// No Py_TPFLAGS_BASETYPE (not subclassable), no instance dict, no weak references, no GC.
PyType_Spec entity_resolver_spec = {
    "velkorin.EntityResolver",
    static_cast<int>(sizeof(EntityResolverObject)),
    0,
    Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION,
    entity_resolver_slots,
};

}  // namespace

PyObject* entity_resolver_type() {
  FrameState& state = frame_state();
  if (state.entity_resolver_type == nullptr) {
    state.entity_resolver_type = PyType_FromSpec(&entity_resolver_spec);
  }
  return state.entity_resolver_type;
}

}  // namespace vk::py
