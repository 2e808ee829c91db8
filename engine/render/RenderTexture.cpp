/*
 * Hands the static calls on render textures to the render state of the current Player, and draws
 * image numbers from one counter shared by the whole process. The state is looked up on each pool
 * call; without one, getting and releasing log an error and the count is simply 0. Matching, reuse
 * and eviction of temporaries are left to RenderState.
 */
#include "engine/render/RenderTexture.h"

#include <algorithm>
#include <atomic>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"
#include "engine/render/detail/RenderState.h"

namespace engine {

namespace {

// Image numbers are unique in the process, whichever Player rendered them.
std::atomic<std::uint64_t> g_lastImage{0};

}  // namespace

RenderTexture::RenderTexture(int width, int height, int depthBuffer, std::string name)
    : Texture(std::move(name), width, height), m_depth(std::max(depthBuffer, 0)) {}

RenderTexture* RenderTexture::Create(int width, int height, int depthBuffer, std::string name) {
    return detail::RenderState::Create<RenderTexture>("RenderTexture.Create", width, height,
                                                      depthBuffer, std::move(name));
}

std::uint64_t RenderTexture::NewImage() {
    // fetch_add returns the count before the addition, so the added 1 makes the first number 1 and
    // leaves 0 to mean no image. Relaxed order is enough: only uniqueness matters, and no other
    // data is published through the counter.
    return g_lastImage.fetch_add(1, std::memory_order_relaxed) + 1;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height, int depthBuffer) {
    detail::RenderState* state = detail::RenderState::Current();
    if (state == nullptr) {
        detail::ReportNoPlayer("RenderTexture.GetTemporary");
        return nullptr;
    }
    return state->GetTemporary(width, height, depthBuffer);
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (texture == nullptr) return;
    detail::RenderState* state = detail::RenderState::Current();
    if (state == nullptr || !state->ReleaseTemporary(*texture)) {
        Log::Error("RenderTexture.ReleaseTemporary: \"" + texture->name() +
                   "\" is not a temporary texture that was handed out");
    }
}

std::size_t RenderTexture::TemporariesInUse() {
    const detail::RenderState* state = detail::RenderState::Current();
    return state != nullptr ? state->temporariesInUse() : 0;
}

STG_REGISTER_TYPE(engine::RenderTexture, engine::Texture, "engine.RenderTexture");

}  // namespace engine
