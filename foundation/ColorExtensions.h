#pragma once
// Helpers on colours (four single-precision channels r, g, b, a).

#include <span>

#include "engine/core/Math.h"

namespace LumoFramework {

class ColorExtensions {
public:
    ColorExtensions() = delete;

    // Sets the alpha of every colour in place; yields the same colours.
    static std::span<engine::Color> SetAlpha(std::span<engine::Color> colors, float alpha);
    static engine::Color SetAlpha(engine::Color color, float alpha);
    // Each channel into [0, 1]: not-a-number and minus infinity give 0, plus infinity 1.
    static engine::Color Clamp(engine::Color c);
    // 0.3 r + 0.59 g + 0.11 b; alpha is ignored.
    static float Luminance(engine::Color c);
    // r, g and b from `a` to `b` by `t` clamped into [0, 1]; alpha stays `a`'s.
    static engine::Color LerpRGB(engine::Color a, engine::Color b, float t);
};

}  // namespace LumoFramework
