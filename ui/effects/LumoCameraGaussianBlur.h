#pragma once
// LumoCameraGaussianBlur: a camera post effect that blurs the image with the two passes of the
// shader "LumoShader/LumoCameraGaussianBlur" on a down-sampled copy, `iterations` times.
//
// Each iteration i draws with "_BlurSize" = blurSpread × i + 1, pass 0 then pass 1, each into a
// new temporary texture, releasing the one it read; the result is copied to the destination and
// its temporary released, so the effect keeps none. Without its material (no shader) the image
// passes through. A `downSample` below 1 counts as 1: a copy cannot be divided by 0.
//
// Stored fields: `iterations` (3), `blurSpread` (0.6), `downSample` (2).

#include <cstdint>

#include "engine/core/Ref.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"

namespace LumoFramework {

class LumoCameraGaussianBlur : public engine::ImageEffect {
public:
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Start() override;

    std::int32_t iterations = 3;
    float blurSpread = 0.6f;
    std::int32_t downSample = 2;
    engine::Ref<engine::Material> material;
};

}  // namespace LumoFramework
