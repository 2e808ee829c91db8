#pragma once
// UIEffectMaterialKey: the description of a UI effect, and the key under which UI graphics share
// one material of the shader "Lumo/UIEffect" (UIEffectMaterials.h).
//
// Equality: `BlurDistance` and `OverlaySpeed` exactly, the overlay texture by identity, the
// integers, the bool and `GrayScale` exactly, the two colours and `HighlightOffset` by the
// engine's approximate vector equality (squared difference below 9.9999994e-11).
//
// The hash leaves out the three approximately compared fields: hashing their raw bits would give
// keys that compare equal different hashes, and a cache would then make a second material for an
// effect it already has. The other fields hash as the effect materials always have:
// h = hash(BlurDistance); with an overlay texture h = h × 397 ^ hash(texture); then for each of
// OverlayColorMode, OverlaySpeed, EnableInnerBevel, HighlightColorMode, ShadowColorMode and
// GrayScale, h = h × 397 ^ hash(field).

#include <cstddef>
#include <cstdint>

#include "engine/core/Math.h"
#include "engine/core/Ref.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"

namespace engine {
class FieldVisitor;
}

namespace LumoFramework {

struct UIEffectMaterialKey {
    float BlurDistance = 0.0f;
    engine::Ref<engine::Texture2D> OverlayTexture;
    std::int32_t OverlayColorMode = 0;
    float OverlaySpeed = 0.0f;
    bool EnableInnerBevel = false;
    engine::Color HighlightColor;
    std::int32_t HighlightColorMode = 0;
    engine::Color ShadowColor;
    std::int32_t ShadowColorMode = 0;
    engine::Vector2 HighlightOffset;
    std::uint8_t GrayScale = 0;

    // A new material of "Lumo/UIEffect" set up for this effect (the engine holds it; the caller
    // destroys it); none when the effect needs no material, or when the shader is missing (an
    // error is logged).
    engine::Material* CreateMaterial() const;

    bool Equals(const UIEffectMaterialKey& other) const;
    std::int32_t GetHashCode() const;
    friend bool operator==(const UIEffectMaterialKey& a, const UIEffectMaterialKey& b) {
        return a.Equals(b);
    }

    // Stored with the component that carries it, field by field.
    void VisitFields(engine::FieldVisitor& visitor);
};

// Forwards to the key's own equality and hash; also the hash and equality of the caches' maps.
struct MaterialKeyComparer {
    bool Equals(const UIEffectMaterialKey& a, const UIEffectMaterialKey& b) const {
        return a.Equals(b);
    }
    std::int32_t GetHashCode(const UIEffectMaterialKey& key) const { return key.GetHashCode(); }

    bool operator()(const UIEffectMaterialKey& a, const UIEffectMaterialKey& b) const {
        return a.Equals(b);
    }
    std::size_t operator()(const UIEffectMaterialKey& key) const {
        return static_cast<std::uint32_t>(key.GetHashCode());
    }
};

}  // namespace LumoFramework
