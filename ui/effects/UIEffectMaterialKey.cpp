/*
 * Turns a set of UI effect settings into a material, and lets the same settings be compared and
 * hashed as a key. CreateMaterial enables one shader keyword for each active effect and sets only
 * the properties that effect uses. Equals and GetHashCode have to stay in step: a field may be
 * hashed only if it is also compared. A new setting therefore needs a place in CreateMaterial,
 * Equals and VisitFields, and may be added to the hash.
 */
#include "ui/effects/UIEffectMaterialKey.h"

#include "engine/core/Log.h"
#include "engine/render/Shader.h"
#include "engine/templates/FieldVisitor.h"

namespace LumoFramework {

namespace {

constexpr const char* kShaderName = "Lumo/UIEffect";

// The engine's float hash, unsigned for the wrapping mix.
std::uint32_t FloatHash(float f) {
    return static_cast<std::uint32_t>(engine::FloatHash(f));
}

// h × 397 ^ next, wrapping as 32-bit integers do.
std::uint32_t Mix(std::uint32_t h, std::uint32_t next) {
    // The product is taken before the exclusive or: h = 2 and next = 1 give 794 ^ 1 = 795.
    // Unsigned arithmetic makes the overflow well defined.
    return h * 397u ^ next;
}

}  // namespace

engine::Material* UIEffectMaterialKey::CreateMaterial() const {
    engine::Texture2D* overlay = OverlayTexture.Get();
    // Settings that ask for no effect give no material and no error, so a null result does not by
    // itself mean a failure.
    if (BlurDistance == 0.0f && overlay == nullptr && !EnableInnerBevel && GrayScale == 0) {
        return nullptr;
    }
    engine::Shader* shader = engine::Shader::Find(kShaderName);
    if (shader == nullptr) {
        engine::Log::Error("Can not found shader: 'Lumo/UIEffect'");
        return nullptr;
    }
    engine::Material* material = engine::Material::Create(shader);
    if (material == nullptr) return nullptr;
    if (BlurDistance > 0.0f) {
        material->EnableKeyword("UIEFFECT_BLUR");
        material->SetFloat("_BlurDistance", BlurDistance);
    }
    if (overlay != nullptr) {
        // Exactly one of the two overlay keywords is enabled. A speed of 0 or less selects the
        // still overlay and leaves the speed property unset.
        if (OverlaySpeed > 0.0f) {
            material->EnableKeyword("UIEFFECT_OVERLAY_ANIMATION");
            material->SetFloat("_OverlaySpeed", OverlaySpeed);
        } else {
            material->EnableKeyword("UIEFFECT_OVERLAY");
        }
        material->SetTexture("_OverlayTex", overlay);
        material->SetInt("_OverlayColorMode", OverlayColorMode);
    }
    if (EnableInnerBevel) {
        material->EnableKeyword("UIEFFECT_INNER_BEVEL");
        material->SetColor("_HighlightColor", HighlightColor);
        material->SetInt("_HighlightColorMode", HighlightColorMode);
        material->SetColor("_ShadowColor", ShadowColor);
        material->SetInt("_ShadowColorMode", ShadowColorMode);
        // The shader property is a four-part vector, so the two-part offset is padded with zeros.
        material->SetVector("_HighlightOffset", {HighlightOffset.x, HighlightOffset.y, 0.0f, 0.0f});
    }
    // Full grey has its own keyword and needs no blend factor. Values between use the factor,
    // which falls as the grey rises: 51 gives 1 − 0.2 = 0.8.
    if (GrayScale == 255) {
        material->EnableKeyword("UIEFFECT_GRAYSCALE");
    } else if (GrayScale > 0) {
        material->EnableKeyword("UIEFFECT_GRAYSCALE_LERP");
        material->SetFloat("_GrayLerp", 1.0f - static_cast<float>(GrayScale) / 255.0f);
    }
    return material;
}

bool UIEffectMaterialKey::Equals(const UIEffectMaterialKey& other) const {
    // Every field counts, including those of an effect that is switched off, so two keys can
    // differ and still describe the same look. Floats are compared exactly, without a tolerance.
    return BlurDistance == other.BlurDistance && OverlayTexture == other.OverlayTexture &&
           OverlayColorMode == other.OverlayColorMode && OverlaySpeed == other.OverlaySpeed &&
           EnableInnerBevel == other.EnableInnerBevel && HighlightColor == other.HighlightColor &&
           HighlightColorMode == other.HighlightColorMode && ShadowColor == other.ShadowColor &&
           ShadowColorMode == other.ShadowColorMode && HighlightOffset == other.HighlightOffset &&
           GrayScale == other.GrayScale;
}

std::int32_t UIEffectMaterialKey::GetHashCode() const {
    std::uint32_t h = FloatHash(BlurDistance);
    // An index of 0 skips the mixing step altogether instead of mixing in a zero.
    if (const std::uint32_t texture = OverlayTexture.handle().index; texture != 0) {
        h = Mix(h, texture);
    }
    h = Mix(h, static_cast<std::uint32_t>(OverlayColorMode));
    h = Mix(h, FloatHash(OverlaySpeed));
    h = Mix(h, EnableInnerBevel ? 1u : 0u);
    // The two colours and the highlight offset are compared by Equals but not mixed in. Keys that
    // differ only there share a hash and are told apart by Equals, while equal keys still hash
    // alike.
    h = Mix(h, static_cast<std::uint32_t>(HighlightColorMode));
    h = Mix(h, static_cast<std::uint32_t>(ShadowColorMode));
    h = Mix(h, GrayScale);
    return static_cast<std::int32_t>(h);
}

void UIEffectMaterialKey::VisitFields(engine::FieldVisitor& visitor) {
    // Visits the same eleven fields that Equals compares, so a key restored through them equals
    // the one it came from.
    visitor.Field("BlurDistance", BlurDistance);
    visitor.Field("OverlayTexture", OverlayTexture);
    visitor.Field("OverlayColorMode", OverlayColorMode);
    visitor.Field("OverlaySpeed", OverlaySpeed);
    visitor.Field("EnableInnerBevel", EnableInnerBevel);
    visitor.Field("HighlightColor", HighlightColor);
    visitor.Field("HighlightColorMode", HighlightColorMode);
    visitor.Field("ShadowColor", ShadowColor);
    visitor.Field("ShadowColorMode", ShadowColorMode);
    visitor.Field("HighlightOffset", HighlightOffset);
    visitor.Field("GrayScale", GrayScale);
}

}  // namespace LumoFramework
