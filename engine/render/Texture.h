#pragma once
// Textures: the base of images that materials and cameras use, and Texture2D, an image whose
// pixels code sets and reads.
//
// A texture made with its constructor belongs to whoever made it. One made with `Create` is held
// by the engine (the current Player) until it is destroyed with Object::Destroy (at the end of the
// frame) or DestroyImmediate, or the Player ends; Refs to it then read as none. Destroy on a
// texture its maker owns is refused with a logged error. Main thread only.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/Math.h"
#include "engine/core/Object.h"

namespace engine {

// The engine's numbers.
enum class FilterMode : std::int32_t { Point = 0, Bilinear = 1, Trilinear = 2 };
enum class TextureWrapMode : std::int32_t { Repeat = 0, Clamp = 1, Mirror = 2, MirrorOnce = 3 };

class Texture : public Object {
public:
    int width() const { return m_width; }
    int height() const { return m_height; }

    FilterMode filterMode() const { return m_filterMode; }
    void SetFilterMode(FilterMode mode) { m_filterMode = mode; }
    TextureWrapMode wrapMode() const { return m_wrapMode; }
    void SetWrapMode(TextureWrapMode mode) { m_wrapMode = mode; }

protected:
    // Sizes below 1 count as 1.
    Texture(std::string name, int width, int height);

    void RequestDestroy(bool immediate) override;

private:
    int m_width;
    int m_height;
    FilterMode m_filterMode = FilterMode::Bilinear;
    TextureWrapMode m_wrapMode = TextureWrapMode::Repeat;
};

// An image of 32-bit ARGB pixels (8 bits per channel) without mip levels. Pixel (0, 0) is the
// bottom-left one. Colours are kept to 8 bits per channel, so a pixel reads back as the nearest
// multiple of 1/255 of what was set, each channel clamped into [0, 1]. A new texture is clear
// (every channel 0). `Apply` uploads the pixels; `isUploaded` tells whether nothing changed since.
class Texture2D final : public Texture {
public:
    Texture2D(int width, int height, std::string name = "Texture2D");
    // A texture held by the engine; none without a Player.
    static Texture2D* Create(int width, int height, std::string name = "Texture2D");

    // Coordinates outside the texture are clamped to its edge.
    Color GetPixel(int x, int y) const;
    // A pixel outside the texture is ignored.
    void SetPixel(int x, int y, const Color& color);
    // Row by row from the bottom. A span of another length than width × height is refused with a
    // logged error.
    void SetPixels(std::span<const Color> colors);
    std::vector<Color> GetPixels() const;

    void Apply();
    bool isUploaded() const { return m_uploaded; }

private:
    struct Pixel {
        std::uint8_t a, r, g, b;
    };

    std::vector<Pixel> m_pixels;
    bool m_uploaded = false;
};

}  // namespace engine
