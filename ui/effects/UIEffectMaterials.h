#pragma once
// UIEffectMaterials: the shared, reference-counted cache of UI effect materials, one per effect
// description (UIEffectMaterialKey). Framework-internal; main thread only.
//
// `Get` yields the key's material, making it on first use (none when the effect needs none or the
// shader is missing), and counts one more user; `Free` counts one less and destroys the material
// when no user is left. An entry whose material is gone (its Player ended) is forgotten on the
// next `Get` of its key, so the cache never hands out a material of another Player.

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "ui/effects/UIEffectMaterialKey.h"

namespace LumoFramework {

class MaterialRef {
public:
    explicit MaterialRef(engine::Material* material) : m_material(material) {}

    engine::Material* Material() const { return m_material.Get(); }
    engine::ObjectHandle materialHandle() const { return m_material.handle(); }
    std::int32_t RefCount() const { return m_refcount; }
    void SetRefCount(std::int32_t count) { m_refcount = count; }

private:
    engine::Ref<engine::Material> m_material;
    std::int32_t m_refcount = 1;
};

class UIEffectMaterials {
public:
    UIEffectMaterials() = delete;

    static engine::Material* Get(const UIEffectMaterialKey& key);
    // Unknown materials (none included) are logged and left alone.
    static void Free(engine::Material* material);
    // The entry of a shared material; none for a material the cache does not know.
    static const MaterialRef* Find(const engine::Material* material);
};

}  // namespace LumoFramework
