/*
 * Makes materials through the engine's render state and offers their destruction to it first.
 */
#include "engine/render/Material.h"

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Shader.h"
#include "engine/render/detail/RenderState.h"

namespace engine {

void MaterialValues::DisableKeyword(std::string_view keyword) {
    // Found first because std::set::erase takes a string_view key only from C++23; a keyword not
    // enabled is ignored.
    const auto found = m_keywords.find(keyword);
    if (found != m_keywords.end()) m_keywords.erase(found);
}

Material::Material(Shader& shader) : Object(shader.name()), m_shader(&shader) {}

Material* Material::Create(Shader* shader) {
    if (shader == nullptr) {
        Log::Error("Material.Create: no shader");
        return nullptr;
    }
    return detail::RenderState::Create<Material>("Material.Create", *shader);
}

int Material::passCount() const {
    const Shader* s = shader();
    // With 0 passes, Graphics::Blit refuses any pass but -1.
    return s != nullptr ? s->passCount() : 0;
}

void Material::RequestDestroy(bool immediate) {
    detail::RenderState* state = detail::RenderState::Current();
    // The base class takes over when there is no state or its Destroy returns false.
    if (state == nullptr || !state->Destroy(*this, immediate)) Object::RequestDestroy(immediate);
}

STG_REGISTER_TYPE(engine::Material, engine::Object, "engine.Material");

}  // namespace engine
