#pragma once
// Ease: the shapes that map a tween's linear progress (0 to 1) onto the progress of its value.
//
// The usual family, each as In (slow start), Out (slow end) and InOut: power curves (Quad to
// Quint), Sine, Expo, Circ, Back (overshoots by the customary 1.70158), Elastic (springs past the
// end and settles) and Bounce. Every ease starts at 0 and ends at 1; Back and Elastic leave the
// 0..1 range on the way.

#include <cstdint>

namespace engine {

// One family per line.
// clang-format off
enum class Ease : std::uint8_t {
    Linear,
    InQuad, OutQuad, InOutQuad,
    InCubic, OutCubic, InOutCubic,
    InQuart, OutQuart, InOutQuart,
    InQuint, OutQuint, InOutQuint,
    InSine, OutSine, InOutSine,
    InExpo, OutExpo, InOutExpo,
    InCirc, OutCirc, InOutCirc,
    InBack, OutBack, InOutBack,
    InElastic, OutElastic, InOutElastic,
    InBounce, OutBounce, InOutBounce,
};
// clang-format on

// The eased progress at linear progress `t`, which is clamped to 0..1 first.
double ApplyEase(Ease ease, double t);

}  // namespace engine
