#include "foundation/MathUtil.h"

#include <cmath>
#include <limits>

namespace LumoFramework {

double MathUtil::PrecisionIntercept(double input) {
    // Adding +0.0 turns a -0.0 (from inputs in (-0.001, 0)) into 0.0, as the cut through a
    // 32-bit integer gives.
    return (std::trunc(input * 1000.0) + 0.0) / 1000.0;
}

double MathUtil::Sqrt(double d) {
    return PrecisionIntercept(std::sqrt(d));
}
double MathUtil::Floor(double d) {
    return PrecisionIntercept(std::floor(d));
}
double MathUtil::Ceiling(double d) {
    return PrecisionIntercept(std::ceil(d));
}
double MathUtil::Sin(double a) {
    return PrecisionIntercept(std::sin(a));
}
double MathUtil::Cos(double d) {
    return PrecisionIntercept(std::cos(d));
}
double MathUtil::Atan2(double y, double x) {
    return PrecisionIntercept(std::atan2(y, x));
}
double MathUtil::Pow(double x, double y) {
    return PrecisionIntercept(std::pow(x, y));
}

float MathUtil::Distance(float ax, float ay, float bx, float by) {
    const float sum = DistanceNoSqrt(ax, ay, bx, by);
    return static_cast<float>(PrecisionIntercept(std::sqrt(static_cast<double>(sum))));
}

double MathUtil::DistanceTo(double ax, double ay, double bx, double by) {
    const double dx = ax - bx;
    const double dy = ay - by;
    return PrecisionIntercept(std::sqrt(dx * dx + dy * dy));
}

int32_t MathUtil::DistanceTo(int32_t ax, int32_t ay, int32_t bx, int32_t by) {
    // The differences need 33 bits and their squares 64; only their sum can overflow.
    const auto dx = static_cast<uint64_t>(std::abs(int64_t{ax} - bx));
    const auto dy = static_cast<uint64_t>(std::abs(int64_t{ay} - by));
    const uint64_t sx = dx * dx;
    const uint64_t sy = dy * dy;
    double root = 0;
    if (sx <= std::numeric_limits<uint64_t>::max() - sy) {
        // Exact below 2^53, which covers every sum that fits 32 bits: the same result as
        // summing in 32 bits.
        root = std::sqrt(static_cast<double>(sx + sy));
    } else {
        root = std::hypot(static_cast<double>(dx), static_cast<double>(dy));
    }
    constexpr double kMax = std::numeric_limits<int32_t>::max();
    return root >= kMax ? std::numeric_limits<int32_t>::max() : static_cast<int32_t>(root);
}

float MathUtil::Fract(float x) {
    return x - std::floor(x);
}

}  // namespace LumoFramework
