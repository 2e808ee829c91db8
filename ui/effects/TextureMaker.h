#pragma once
// TextureMaker: small procedural textures. Each is a new 32-bit ARGB texture without mip levels,
// clamped at its edges, with its pixels applied; the caller owns it (the engine holds it until the
// caller destroys it with Object::Destroy). Pixel (x, y) has y = 0 at the bottom; `half` is
// size / 2 in integer division. Sizes below 1 make 1 × 1 textures. None without a Player.
//
// | operation               | texture                                                        |
// |-------------------------|----------------------------------------------------------------|
// | Monochromatic(color)    | 1 × 1, point filtering, the colour                            |
// | Gray(gray)              | Monochromatic of (gray, gray, gray, 0.5)                       |
// | Monochromatic(size, c)  | size × size, bilinear, every pixel the colour                 |
// | Gray(size, gray)        | Monochromatic(size, ...) of (gray, gray, gray, 0.5)            |
// | Dot(size, fg, bg)       | fg where (x − half)² + (y − half)² < half², else bg           |
// | CornerTopLeft           | fg where x < half and y > half, else bg                        |
// | CornerTopRight          | fg where x > half and y > half, else bg                        |
// | CornerBottomLeft        | fg where x < half and y < half, else bg                        |
// | CornerBottomRight       | fg where x > half and y < half, else bg                        |
// | Cross(size, t, fg, bg)  | fg where |x − y| ≤ t or |x + y − size| ≤ t, else bg            |
// All but the first two are bilinear.

#include "engine/core/Math.h"
#include "engine/render/Texture.h"

namespace LumoFramework {

class TextureMaker {
public:
    TextureMaker() = delete;

    static engine::Texture2D* Monochromatic(const engine::Color& color);
    static engine::Texture2D* Gray(float gray);
    static engine::Texture2D* Monochromatic(int size, const engine::Color& color);
    static engine::Texture2D* Gray(int size, float gray);
    static engine::Texture2D* Dot(int size, const engine::Color& fg, const engine::Color& bg);
    static engine::Texture2D* CornerTopLeft(int size, const engine::Color& fg,
                                            const engine::Color& bg);
    static engine::Texture2D* CornerTopRight(int size, const engine::Color& fg,
                                             const engine::Color& bg);
    static engine::Texture2D* CornerBottomLeft(int size, const engine::Color& fg,
                                               const engine::Color& bg);
    static engine::Texture2D* CornerBottomRight(int size, const engine::Color& fg,
                                                const engine::Color& bg);
    static engine::Texture2D* Cross(int size, int thickness, const engine::Color& fg,
                                    const engine::Color& bg);
};

}  // namespace LumoFramework
