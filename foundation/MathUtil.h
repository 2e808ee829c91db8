#pragma once
// Numeric helpers of the foundation.

#include <cstdint>

namespace LumoFramework {

class MathUtil {
public:
    MathUtil() = delete;

    // `min` when value < min, else `max` when value > max, else value (min wins when min > max).
    static constexpr int32_t FixedByRange(int32_t value, int32_t min, int32_t max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float FixedByRange(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }
};

}  // namespace LumoFramework
