#pragma once
// RenderTexture and Blit: stand-ins for images that cameras render into.
//
// No pixels exist, so a render texture is its size and a number naming the image it holds: each
// image a camera renders gets a new number, and a blit copies the number, which is how a test (or
// the game) sees that an image went where it should. Textures made with the constructor belong to
// whoever made them. Temporary textures (GetTemporary) belong to a pool: a released one may be
// handed out again for the same size, and keeps its image until then; the pool keeps a few
// released textures and lets the oldest go, so a Ref to one may later read as none.
// Main thread only.

#include <cstdint>
#include <string>

#include "engine/core/Object.h"

namespace engine {

class RenderTexture final : public Object {
public:
    // Sizes below 1 count as 1.
    RenderTexture(int width, int height, std::string name = "RenderTexture");

    int width() const { return m_width; }
    int height() const { return m_height; }

    // The image it holds: 0 for none yet.
    std::uint64_t contents() const { return m_contents; }
    void SetContents(std::uint64_t image) { m_contents = image; }
    // A number no image had before; for whatever renders one.
    static std::uint64_t NewImage();

    // A temporary texture of this size, from the pool or new.
    static RenderTexture* GetTemporary(int width, int height);
    // Gives a temporary texture back to the pool. None is ignored; a texture that is not a
    // temporary one handed out is refused with a logged error.
    static void ReleaseTemporary(RenderTexture* texture);

private:
    int m_width;
    int m_height;
    std::uint64_t m_contents = 0;
};

namespace Graphics {
// Copies the image of `source` into `destination`; none as the destination is the screen, which
// keeps nothing here. None as the source copies nothing.
void Blit(const RenderTexture* source, RenderTexture* destination);
}  // namespace Graphics

}  // namespace engine
