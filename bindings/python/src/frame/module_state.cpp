/*
 * Holds the single process-wide module state, created on first call.
 */
#include "bindings/python/src/frame/module_state.hpp"

namespace vk::py {

ModuleState& module_state() {
  static ModuleState state;
  return state;
}

}  // namespace vk::py
