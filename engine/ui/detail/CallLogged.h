#pragma once
// Internal: runs a component's code for the engine, logging what it throws.

#include <exception>
#include <string_view>

#include "engine/core/Component.h"
#include "engine/core/detail/LifeCycle.h"

namespace engine::detail {

// Runs `call` on behalf of `component`, logging what it throws as the component's exception in
// `where` (the component may be gone by then).
template <class F>
void CallLogged(Component& component, std::string_view where, F&& call) {
    const ObjectHandle handle = component.handle();
    const TypeInfo* type = component.GetType();
    try {
        call();
    } catch (const std::exception& e) {
        LogComponentException(handle, type, where, e.what());
    } catch (...) {
        LogComponentException(handle, type, where, "unknown exception");
    }
}

}  // namespace engine::detail
