#pragma once
// RenderTexture: a stand-in for an image that cameras and blits render into.
//
// No pixels exist, so a render texture is its size, its depth-buffer bits and a number naming the
// image it holds: each image a camera renders, and each draw with a material (Graphics.h), gets a
// new number, and a plain blit copies the number, which is how a test (or the game) sees that an
// image went where it should.
//
// Ownership: one made with the constructor belongs to whoever made it; one made with `Create` is
// held by the engine until destroyed (Texture.h). Temporary textures (GetTemporary) belong to the
// Player's pool: a released one may be handed out again for the same size and depth, and keeps
// its image until then; the pool keeps 8 released textures and lets the oldest go, so a Ref to one
// may later read as none. `TemporariesInUse` is the leak check: the temporaries handed out and not
// released. Main thread only.

#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/render/Texture.h"

namespace engine {

class RenderTexture final : public Texture {
public:
    // Sizes below 1 count as 1; depth-buffer bits below 0 count as 0.
    RenderTexture(int width, int height, int depthBuffer = 0, std::string name = "RenderTexture");
    // A render texture held by the engine; none without a Player.
    static RenderTexture* Create(int width, int height, int depthBuffer = 0,
                                 std::string name = "RenderTexture");

    int depth() const { return m_depth; }

    // The image it holds: 0 for none yet.
    std::uint64_t contents() const { return m_contents; }
    void SetContents(std::uint64_t image) { m_contents = image; }
    // A number no image had before; for whatever renders one.
    static std::uint64_t NewImage();

    // A temporary texture of this size and depth, from the pool or new; its filter mode is reset
    // to bilinear. None, with a logged error, without a Player.
    static RenderTexture* GetTemporary(int width, int height, int depthBuffer = 0);
    // Gives a temporary texture back to the pool. None is ignored; a texture that is not a
    // temporary one handed out is refused with a logged error.
    static void ReleaseTemporary(RenderTexture* texture);
    // Temporaries of this Player handed out and not released.
    static std::size_t TemporariesInUse();

private:
    int m_depth;
    std::uint64_t m_contents = 0;
};

}  // namespace engine
