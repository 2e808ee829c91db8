#pragma once
// LumoCameraMotionBlur: a camera post effect that accumulates the images in a history texture
// with the shader "LumoShader/LumoCameraMotionBlur" ("_BlurAmount" = 1 − blurAmount) and shows
// the history. The history starts again from the current image whenever the image's size
// changes, and is destroyed when the effect is disabled. Without its material the image passes
// through.
//
// Stored field: `blurAmount` (0.5).

#include "engine/core/Ref.h"
#include "engine/render/ImageEffect.h"
#include "engine/render/Material.h"
#include "engine/render/RenderTexture.h"

namespace LumoFramework {

class LumoCameraMotionBlur : public engine::ImageEffect {
public:
    void OnRenderImage(engine::RenderTexture& source, engine::RenderTexture* destination) override;

    void VisitFields(engine::FieldVisitor& visitor) override;
    void Start() override;
    void OnDisable() override;

    float blurAmount = 0.5f;
    engine::Ref<engine::RenderTexture> historyTexture;
    engine::Ref<engine::Material> material;
};

}  // namespace LumoFramework
