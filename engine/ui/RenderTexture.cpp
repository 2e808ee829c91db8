/*
 * Moves temporary textures between the two lists of one pool and hands out image numbers from one
 * counter. GetTemporary takes a released texture of the same size or makes one; the pool stays its
 * owner, and callers get a bare pointer. ReleaseTemporary looks that pointer up among those handed
 * out and moves the texture to the released ones.
 */
#include "engine/ui/RenderTexture.h"

#include <algorithm>
#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/TypeInfo.h"

namespace engine {

namespace {

// Released textures kept for reuse; beyond this the oldest goes.
constexpr std::size_t kKeptTemporaries = 8;

struct TemporaryPool {
    std::vector<std::unique_ptr<RenderTexture>> handedOut;
    std::vector<std::unique_ptr<RenderTexture>> released;  // oldest first
};

TemporaryPool& Pool() {
    static TemporaryPool pool;
    return pool;
}

// Counted up before use, so the first image is 1 and 0 stays free to mean none.
std::uint64_t g_lastImage = 0;

}  // namespace

RenderTexture::RenderTexture(int width, int height, std::string name)
    : Object(std::move(name)), m_width(std::max(width, 1)), m_height(std::max(height, 1)) {}

std::uint64_t RenderTexture::NewImage() {
    return ++g_lastImage;
}

RenderTexture* RenderTexture::GetTemporary(int width, int height) {
    TemporaryPool& pool = Pool();
    width = std::max(width, 1);
    height = std::max(height, 1);
    // Sizes are clamped before this search because the constructor clamps too: a request for 0 by
    // 5 must match the 1 by 5 texture it would otherwise make.
    auto reusable = std::find_if(pool.released.begin(), pool.released.end(), [&](const auto& t) {
        return t->width() == width && t->height() == height;
    });
    std::unique_ptr<RenderTexture> texture;
    if (reusable != pool.released.end()) {
        texture = std::move(*reusable);
        pool.released.erase(reusable);
    } else {
        texture = std::make_unique<RenderTexture>(width, height, "TempBuffer");
    }
    pool.handedOut.push_back(std::move(texture));
    return pool.handedOut.back().get();
}

void RenderTexture::ReleaseTemporary(RenderTexture* texture) {
    if (texture == nullptr) return;
    TemporaryPool& pool = Pool();
    auto found = std::find_if(pool.handedOut.begin(), pool.handedOut.end(),
                              [texture](const auto& t) { return t.get() == texture; });
    if (found == pool.handedOut.end()) {
        // The message reads the name, so even a refused pointer has to point at a live texture.
        Log::Error("RenderTexture.ReleaseTemporary: \"" + texture->name() +
                   "\" is not a temporary texture that was handed out");
        return;
    }
    // Ownership moves out before the emptied entry is erased; erasing first would destroy the
    // texture.
    pool.released.push_back(std::move(*found));
    pool.handedOut.erase(found);
    if (pool.released.size() > kKeptTemporaries) pool.released.erase(pool.released.begin());
}

void Graphics::Blit(const RenderTexture* source, RenderTexture* destination) {
    if (source == nullptr || destination == nullptr) return;
    destination->SetContents(source->contents());
}

STG_REGISTER_TYPE(engine::RenderTexture, engine::Object, "engine.RenderTexture");

}  // namespace engine
