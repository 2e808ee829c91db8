/*
 * Sends a new image number through a camera's enabled effects, each drawing from one texture into
 * the next. The effects are collected first; the loop then runs them one by one through RunEffect,
 * which contains exceptions and counts kept temporaries, and releases the texture each has read.
 * With no effects the target gets the image directly and no temporary is taken.
 */
#include "engine/render/ImageEffect.h"

#include <exception>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/render/Graphics.h"
#include "engine/render/detail/RenderState.h"

namespace engine {

namespace {

void RunEffect(ImageEffect& effect, RenderTexture& source, RenderTexture* destination) {
    const std::size_t before = RenderTexture::TemporariesInUse();
    try {
        effect.OnRenderImage(source, destination);
    } catch (const std::exception& e) {
        Log::Error(
            std::string("Exception in OnRenderImage of ") + effect.TypeName() + ": " + e.what(),
            &effect);
    } catch (...) {
        Log::Error("Exception in OnRenderImage of " + effect.TypeName(), &effect);
    }
    // Counted after the catch, so an effect that threw halfway is checked too: 2 before and 3
    // after means it kept 1. The chain takes and releases its own textures outside this function,
    // so they do not distort the difference.
    const std::size_t after = RenderTexture::TemporariesInUse();
    detail::RenderState* state = detail::RenderState::Current();
    if (after > before && state != nullptr && state->FirstLeakWarning(effect)) {
        Log::Warning("OnRenderImage of " + effect.TypeName() + " kept " +
                         std::to_string(after - before) +
                         " temporary render textures it did not release",
                     &effect);
    }
}

}  // namespace

std::uint64_t ImageEffect::RenderThroughEffects(const SceneObject& camera, int width, int height,
                                                RenderTexture* target) {
    // Refs, because an effect may be destroyed while the chain runs. One merely disabled meanwhile
    // still runs, since that check is not repeated.
    std::vector<Ref<ImageEffect>> effects;
    for (ImageEffect* effect : camera.GetComponents<ImageEffect>()) {
        if (effect->isActiveAndEnabled()) effects.emplace_back(effect);
    }
    const std::uint64_t image = RenderTexture::NewImage();
    if (effects.empty()) {
        if (target != nullptr) target->SetContents(image);
        return image;
    }

    RenderTexture* source = RenderTexture::GetTemporary(width, height);
    if (source == nullptr) return 0;
    source->SetContents(image);
    for (std::size_t i = 0; i < effects.size(); ++i) {
        const bool last = i + 1 == effects.size();
        RenderTexture* destination = last ? target : RenderTexture::GetTemporary(width, height);
        if (ImageEffect* effect = effects[i].Get()) {
            RunEffect(*effect, *source, destination);
        } else {
            Graphics::Blit(source, destination);  // an effect gone meanwhile passes the image on
        }
        RenderTexture::ReleaseTemporary(source);
        // After the last effect this holds the target, which the loop leaves unreleased.
        source = destination;
    }
    return image;
}

STG_REGISTER_TYPE(engine::ImageEffect, engine::Component, "engine.ImageEffect");

}  // namespace engine
