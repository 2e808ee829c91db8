/*
 * Colour arithmetic on plain float channels: setting alpha, clamping, a weighted brightness and a
 * blend that leaves alpha alone.
 */
#include "foundation/ColorExtensions.h"

#include <cmath>

namespace LumoFramework {

namespace {

float ClampChannel(float value) {
    // Not-a-number fails both comparisons below, so without this test it would be returned
    // unchanged.
    if (std::isnan(value)) return 0.0f;
    if (value <= 0.0f) return 0.0f;  // minus infinity included
    if (value >= 1.0f) return 1.0f;  // plus infinity included
    return value;
}

}  // namespace

std::span<engine::Color> ColorExtensions::SetAlpha(std::span<engine::Color> colors, float alpha) {
    for (engine::Color& color : colors) color.a = alpha;
    return colors;
}

engine::Color ColorExtensions::SetAlpha(engine::Color color, float alpha) {
    color.a = alpha;
    return color;
}

engine::Color ColorExtensions::Clamp(engine::Color c) {
    return {ClampChannel(c.r), ClampChannel(c.g), ClampChannel(c.b), ClampChannel(c.a)};
}

float ColorExtensions::Luminance(engine::Color c) {
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b;
}

engine::Color ColorExtensions::LerpRGB(engine::Color a, engine::Color b, float t) {
    // With `t` in [0, 1] the blend cannot overshoot: 1.5 gives `b`'s r, g and b, and not-a-number
    // gives `a`.
    t = ClampChannel(t);
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a};
}

}  // namespace LumoFramework
