#pragma once
// Numeric helpers of the foundation: functions whose results are cut to three decimal places,
// range helpers and a few constants.
//
// The cut keeps results identical across devices whatever their floating-point hardware does in
// the last bits, which is why the constants are cut too: PI is 3.141, not 3.14159..., and the
// angle factors are derived from that PI.
//
// `PrecisionIntercept` is defined for every input: it cuts in double precision rather than through
// a 32-bit integer, so values whose thousandfold is outside the 32-bit range keep three decimals
// too, NaN stays NaN and infinities stay infinite. See docs/foundation.md.

#include <cstdint>

namespace LumoFramework {

class MathUtil {
public:
    MathUtil() = delete;

    // ---- constants -------------------------------------------------------------------------
    static constexpr double PI = 3.141;
    static constexpr double PI2 = 2 * PI;
    // 180 / PI, with the PI above.
    static constexpr double R2A = 57.306590257879655;
    static constexpr double A2R = 0.01745;
    static constexpr double Sqrt2 = 1.4142135623730951;

    // ---- cut to three decimals -------------------------------------------------------------
    // `input` cut toward zero to three decimals: 1.23456 -> 1.234, -1.23456 -> -1.234.
    static double PrecisionIntercept(double input);

    // The standard functions in double precision, then cut.
    static double Sqrt(double d);
    static double Floor(double d);
    static double Ceiling(double d);
    static double Sin(double a);
    static double Cos(double d);
    static double Atan2(double y, double x);
    static double Pow(double x, double y);

    // ---- distances ---------------------------------------------------------------------------
    // Squares summed in single precision, the root taken in double precision, then cut.
    static float Distance(float ax, float ay, float bx, float by);
    // The same in double precision.
    static double DistanceTo(double ax, double ay, double bx, double by);
    // The root of the squared distance cut toward zero to an integer. Points so far apart that
    // the squares overflow 32 bits are measured in 64 bits; a distance above the 32-bit range
    // gives INT32_MAX.
    static int32_t DistanceTo(int32_t ax, int32_t ay, int32_t bx, int32_t by);
    static constexpr float DistanceNoSqrt(float ax, float ay, float bx, float by) {
        return (ax - bx) * (ax - bx) + (ay - by) * (ay - by);
    }

    // ---- ranges ------------------------------------------------------------------------------
    // Note the order max, min: `value` raised to `min`, then lowered to `max`, so `max` wins when
    // min > max.
    static constexpr float Clamp(float value, float max, float min) {
        if (value < min) value = min;
        if (value > max) value = max;
        return value;
    }
    static constexpr int32_t Clamp(int32_t value, int32_t max, int32_t min) {
        if (value < min) value = min;
        if (value > max) value = max;
        return value;
    }

    // `min` when value < min, else `max` when value > max, else value (`min` wins when
    // min > max).
    static constexpr int32_t FixedByRange(int32_t value, int32_t min, int32_t max) {
        return value < min ? min : (value > max ? max : value);
    }
    static constexpr float FixedByRange(float value, float min, float max) {
        return value < min ? min : (value > max ? max : value);
    }

    static constexpr bool IsRange(int32_t value, int32_t min, int32_t max) {
        return min <= value && value <= max;
    }

    // Outside [min, max]: `value` set to the nearer bound, true. Inside: unchanged, false.
    static constexpr bool Range(float& value, float min, float max) {
        return ToRange(value, min, max);
    }
    static constexpr bool Range(int32_t& value, int32_t min, int32_t max) {
        return ToRange(value, min, max);
    }
    static constexpr bool Range(double& value, double min, double max) {
        return ToRange(value, min, max);
    }

    // ---- grids and fractions -----------------------------------------------------------------
    // x + y * width, wrapping on overflow as 32-bit arithmetic does.
    static constexpr int32_t CalcuIndexByXY(int32_t x, int32_t y, int32_t width) {
        return static_cast<int32_t>(static_cast<uint32_t>(x) +
                                    static_cast<uint32_t>(y) * static_cast<uint32_t>(width));
    }

    // x minus its floor: the fractional part, in [0, 1) for ordinary inputs (-0.25 -> 0.75).
    // Tiny negative inputs round up to 1; NaN and infinities give NaN.
    static float Fract(float x);

private:
    template <class N>
    static constexpr bool ToRange(N& value, N min, N max) {
        if (value < min) {
            value = min;
            return true;
        }
        if (value > max) {
            value = max;
            return true;
        }
        return false;
    }
};

// Range checks in the opposite sense to `MathUtil::Range`.
class NumChecker {
public:
    NumChecker() = delete;

    // Inside [min, max]: unchanged, true. Outside: `value` set to the nearer bound, false.
    static bool CheckRange(float& value, float min, float max) {
        return !MathUtil::Range(value, min, max);
    }

    // `value` clamped into [min, max]; the lower bound is tested first.
    static constexpr float GetRange(float value, float min, float max) {
        return MathUtil::FixedByRange(value, min, max);
    }
};

}  // namespace LumoFramework
