/*
 * Routes shader lookup and registration to the current Player's render state, which owns the
 * shaders. A lookup without a Player quietly finds none, while adding one logs an error.
 */
#include "engine/render/Shader.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/detail/RenderState.h"

namespace engine {

// The constructor is private and left to RenderState, a friend.
Shader::Shader(std::string name, int passCount)
    : Object(std::move(name)), m_passCount(std::max(passCount, 1)) {}

Shader* Shader::Find(std::string_view name) {
    const detail::RenderState* state = detail::RenderState::Current();
    return state != nullptr ? state->FindShader(name) : nullptr;
}

Shader* Shader::Add(std::string name, int passCount) {
    detail::RenderState* state = detail::RenderState::Current();
    if (state == nullptr) {
        detail::ReportNoPlayer("Shader.Add");
        return nullptr;
    }
    return state->AddShader(std::move(name), passCount);
}

STG_REGISTER_TYPE(engine::Shader, engine::Object, "engine.Shader");

}  // namespace engine
