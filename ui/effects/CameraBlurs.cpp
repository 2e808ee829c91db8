/*
 * Two camera post effects that rewrite the camera's image as it passes from source to destination.
 * Start finds each effect's shader and builds a material, and OnRenderImage uses that material for
 * every image, copying the source straight through when there is none. The Gaussian blur works in
 * temporary textures and carries nothing over to the next image. The motion blur keeps one texture
 * between images, which OnDisable has to destroy.
 */
#include <algorithm>
#include <string>
#include <string_view>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/Graphics.h"
#include "engine/render/Shader.h"
#include "engine/templates/FieldVisitor.h"
#include "ui/effects/LumoCameraGaussianBlur.h"
#include "ui/effects/LumoCameraMotionBlur.h"

namespace LumoFramework {

namespace {

using engine::RenderTexture;
using engine::Graphics::Blit;

// A material of the named shader that is never saved; none (logged) when the shader is missing.
engine::Material* UnsavedMaterial(std::string_view shaderName) {
    engine::Shader* shader = engine::Shader::Find(shaderName);
    if (shader == nullptr) {
        engine::Log::Error("Can not found shader: '" + std::string(shaderName) + "'");
        return nullptr;
    }
    engine::Material* material = engine::Material::Create(shader);
    // The material belongs to the running effect and Start makes it anew, so the flag keeps it out
    // of saved data.
    if (material != nullptr) material->SetHideFlags(engine::HideFlags::DontSave);
    return material;
}

}  // namespace

// ---- Gaussian blur ------------------------------------------------------------------------------

void LumoCameraGaussianBlur::Start() {
    material = UnsavedMaterial("LumoShader/LumoCameraGaussianBlur");
}

void LumoCameraGaussianBlur::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    engine::Material* blur = material.Get();
    if (blur == nullptr) {
        // The destination still has to be filled when the effect cannot run, or the camera's image
        // would be lost.
        Blit(&source, destination);
        return;
    }
    // With the default of 2, a 1920 × 1080 source is blurred at 960 × 540, a quarter of the pixels
    // for each pass.
    const int divisor = std::max(downSample, 1);
    const int width = source.width() / divisor;
    const int height = source.height() / divisor;
    RenderTexture* buffer = RenderTexture::GetTemporary(width, height);
    if (buffer == nullptr) {
        Blit(&source, destination);
        return;
    }
    buffer->SetFilterMode(engine::FilterMode::Bilinear);
    Blit(&source, buffer);
    // With the defaults the sizes are 1.0, 1.6 and 2.2, two draws each. With 0 or fewer iterations
    // the loop is skipped and the destination gets the plain down-sampled copy.
    for (int i = 0; i < iterations; ++i) {
        blur->SetFloat("_BlurSize", blurSpread * static_cast<float>(i) + 1.0f);
        for (int pass = 0; pass < 2; ++pass) {
            RenderTexture* next = RenderTexture::GetTemporary(width, height);
            Blit(buffer, next, blur, pass);
            // Released only after the draw that reads it, so at most two temporaries are held at
            // once and one is left for the final copy.
            RenderTexture::ReleaseTemporary(buffer);
            buffer = next;
        }
    }
    Blit(buffer, destination);
    RenderTexture::ReleaseTemporary(buffer);
}

void LumoCameraGaussianBlur::VisitFields(engine::FieldVisitor& visitor) {
    ImageEffect::VisitFields(visitor);
    visitor.Field("iterations", iterations);
    visitor.Field("blurSpread", blurSpread);
    visitor.Field("downSample", downSample);
}

// ---- Motion blur --------------------------------------------------------------------------------

void LumoCameraMotionBlur::Start() {
    material = UnsavedMaterial("LumoShader/LumoCameraMotionBlur");
}

void LumoCameraMotionBlur::OnRenderImage(RenderTexture& source, RenderTexture* destination) {
    engine::Material* blur = material.Get();
    if (blur == nullptr) {
        Blit(&source, destination);
        return;
    }
    RenderTexture* history = historyTexture.Get();
    // The history has to match the source in size. This holds on the first image, after OnDisable
    // and after a resize.
    if (history == nullptr || history->width() != source.width() ||
        history->height() != source.height()) {
        engine::Object::DestroyImmediate(history);
        history = RenderTexture::Create(source.width(), source.height(), 0);
        if (history == nullptr) {
            Blit(&source, destination);
            return;
        }
        history->SetHideFlags(engine::HideFlags::HideAndDontSave);
        historyTexture = history;
        // Seeds the new texture, so the first blend below mixes the image with itself and not with
        // undefined pixels.
        Blit(&source, history);
    }
    // The shader gets the complement: a blurAmount of 0.8 is passed as 0.2.
    blur->SetFloat("_BlurAmount", 1.0f - blurAmount);
    Blit(&source, history, blur);
    Blit(history, destination);
}

void LumoCameraMotionBlur::OnDisable() {
    engine::Object::DestroyImmediate(historyTexture.Get());
    // With the reference empty, the next image after enabling again starts a new history.
    historyTexture.Reset();
}

void LumoCameraMotionBlur::VisitFields(engine::FieldVisitor& visitor) {
    ImageEffect::VisitFields(visitor);
    visitor.Field("blurAmount", blurAmount);
}

STG_REGISTER_TYPE(LumoFramework::LumoCameraGaussianBlur, engine::ImageEffect,
                  "LumoFramework.LumoCameraGaussianBlur");
STG_REGISTER_TYPE(LumoFramework::LumoCameraMotionBlur, engine::ImageEffect,
                  "LumoFramework.LumoCameraMotionBlur");

}  // namespace LumoFramework
