/*
 * Draws small square textures pixel by pixel. Every public operation ends in Make, which creates
 * the texture and asks a test function whether each pixel gets the foreground or the background
 * colour. The operations differ only in that test, the size and the filter, and the single-colour
 * ones pass a test that always holds.
 */
#include "ui/effects/TextureMaker.h"

#include <algorithm>
#include <cstdlib>

namespace LumoFramework {

namespace {

using engine::Color;
using engine::Texture2D;

// A size × size texture whose pixel (x, y) is fg where `inside(x, y, half)` holds, else bg.
template <class Inside>
Texture2D* Make(int size, engine::FilterMode filter, const Color& fg, const Color& bg,
                Inside&& inside) {
    // Clamped before `half` is derived, so the tests see the size the texture really has.
    size = std::max(size, 1);
    Texture2D* texture = Texture2D::Create(size, size);
    if (texture == nullptr) return nullptr;
    texture->SetFilterMode(filter);
    texture->SetWrapMode(engine::TextureWrapMode::Clamp);
    const int half = size / 2;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) texture->SetPixel(x, y, inside(x, y, half) ? fg : bg);
    }
    // Called once after all the pixels are set, not for each pixel.
    texture->Apply();
    return texture;
}

Texture2D* Filled(int size, engine::FilterMode filter, const Color& color) {
    return Make(size, filter, color, color, [](int, int, int) { return true; });
}

Color GrayColor(float gray) {
    return {gray, gray, gray, 0.5f};
}

}  // namespace

Texture2D* TextureMaker::Monochromatic(const Color& color) {
    return Filled(1, engine::FilterMode::Point, color);
}

Texture2D* TextureMaker::Gray(float gray) {
    return Monochromatic(GrayColor(gray));
}

Texture2D* TextureMaker::Monochromatic(int size, const Color& color) {
    return Filled(size, engine::FilterMode::Bilinear, color);
}

Texture2D* TextureMaker::Gray(int size, float gray) {
    return Monochromatic(size, GrayColor(gray));
}

Texture2D* TextureMaker::Dot(int size, const Color& fg, const Color& bg) {
    return Make(size, engine::FilterMode::Bilinear, fg, bg, [](int x, int y, int half) {
        // The comparison is strict. For size 4, half is 2 and pixel (0, 2) gives 4 < 4, so it is
        // background, while x and y from 1 to 3 form the dot. Size 1 has half 0 and is all
        // background.
        return (x - half) * (x - half) + (y - half) * (y - half) < half * half;
    });
}

Texture2D* TextureMaker::CornerTopLeft(int size, const Color& fg, const Color& bg) {
    // Both comparisons are strict, so the column and row at `half` are background in all four
    // corner textures. For size 4 the foreground is x 0 to 1 in row 3 only, and size 1 has none.
    return Make(size, engine::FilterMode::Bilinear, fg, bg,
                [](int x, int y, int half) { return x < half && y > half; });
}

Texture2D* TextureMaker::CornerTopRight(int size, const Color& fg, const Color& bg) {
    return Make(size, engine::FilterMode::Bilinear, fg, bg,
                [](int x, int y, int half) { return x > half && y > half; });
}

Texture2D* TextureMaker::CornerBottomLeft(int size, const Color& fg, const Color& bg) {
    // For size 4 this fills x and y from 0 to 1, four pixels, while the top right corner gets only
    // (3, 3).
    return Make(size, engine::FilterMode::Bilinear, fg, bg,
                [](int x, int y, int half) { return x < half && y < half; });
}

Texture2D* TextureMaker::CornerBottomRight(int size, const Color& fg, const Color& bg) {
    return Make(size, engine::FilterMode::Bilinear, fg, bg,
                [](int x, int y, int half) { return x > half && y < half; });
}

Texture2D* TextureMaker::Cross(int size, int thickness, const Color& fg, const Color& bg) {
    // Repeats the clamp in Make, because the test needs the final size and is given only `half`.
    const int s = std::max(size, 1);
    return Make(size, engine::FilterMode::Bilinear, fg, bg, [s, thickness](int x, int y, int) {
        // The second diagonal is centred on x + y = size. For size 4 and thickness 0 it covers (1,
        // 3), (2, 2) and (3, 1); thickness 1 also takes in the corners (0, 3) and (3, 0). A
        // negative thickness gives only background.
        return std::abs(x - y) <= thickness || std::abs(x + y - s) <= thickness;
    });
}

}  // namespace LumoFramework
