/*
 * Turns linear progress into eased progress, one curve for each Ease value. ApplyEase clamps its
 * input and then picks the curve. Where symmetry is enough, InFromOut and InOutFromIn derive the
 * Out and InOut shapes from one base curve; the others have formulas of their own. Nothing is kept
 * between calls, so the result depends on the two arguments alone.
 */
#include "engine/tween/Ease.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

constexpr double kPi = std::numbers::pi;
constexpr double kBack = 1.70158;             // overshoot of the Back eases
constexpr double kBackInOut = kBack * 1.525;  // the same, spread over both halves
constexpr double kElastic = 2.0 * kPi / 3.0;  // period of the Elastic eases
constexpr double kElasticInOut = 2.0 * kPi / 4.5;

// In and InOut forms of an Out curve, by symmetry.
template <class Out>
double InFromOut(Out out, double t) {
    // Turns the curve by half a turn about its middle. Doing that twice gives the first curve
    // back, so this also makes Out from In: quad at 0.25 gives 1 - 0.75 * 0.75 = 0.4375.
    return 1.0 - out(1.0 - t);
}
template <class In>
double InOutFromIn(In in, double t) {
    // The first half is the In curve at half size and the second its mirror image. Quad at 0.75
    // gives 1 - 0.5 * 0.5 / 2 = 0.875.
    return t < 0.5 ? in(2.0 * t) / 2.0 : 1.0 - in(2.0 - 2.0 * t) / 2.0;
}

double Power(double t, int n) {
    return std::pow(t, n);
}

double OutBounce(double t) {
    // Four parabolas of equal steepness meet at height 1 because n is d squared. At t = 1 / d the
    // first gives 1, and the second, 0.5 / d from its middle, gives 0.25 + 0.75 = 1. Changing one
    // constant alone breaks the joins.
    constexpr double n = 7.5625;
    constexpr double d = 2.75;
    if (t < 1.0 / d) return n * t * t;
    if (t < 2.0 / d) {
        t -= 1.5 / d;
        return n * t * t + 0.75;
    }
    if (t < 2.5 / d) {
        t -= 2.25 / d;
        return n * t * t + 0.9375;
    }
    t -= 2.625 / d;
    return n * t * t + 0.984375;
}

}  // namespace

double ApplyEase(Ease ease, double t) {
    // The curves rely on this range: beyond 1, circ would take the root of a negative number.
    t = std::clamp(t, 0.0, 1.0);
    const auto quad = [](double x) { return Power(x, 2); };
    const auto cubic = [](double x) { return Power(x, 3); };
    const auto quart = [](double x) { return Power(x, 4); };
    const auto quint = [](double x) { return Power(x, 5); };
    const auto sine = [](double x) { return 1.0 - std::cos(x * kPi / 2.0); };
    // 2 to the power -10 is about 0.001, so 0 at the start needs its own case.
    const auto expo = [](double x) { return x <= 0.0 ? 0.0 : std::pow(2.0, 10.0 * x - 10.0); };
    const auto circ = [](double x) { return 1.0 - std::sqrt(1.0 - x * x); };
    // Stays below 0 until x passes kBack / (kBack + 1), about 0.63; at 0.5 it gives about -0.088.
    const auto back = [](double x) { return (kBack + 1.0) * x * x * x - kBack * x * x; };
    const auto backWide = [](double x) {
        return (kBackInOut + 1.0) * x * x * x - kBackInOut * x * x;
    };
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return quad(t);
        case Ease::OutQuad: return InFromOut(quad, t);
        case Ease::InOutQuad: return InOutFromIn(quad, t);
        case Ease::InCubic: return cubic(t);
        case Ease::OutCubic: return InFromOut(cubic, t);
        case Ease::InOutCubic: return InOutFromIn(cubic, t);
        case Ease::InQuart: return quart(t);
        case Ease::OutQuart: return InFromOut(quart, t);
        case Ease::InOutQuart: return InOutFromIn(quart, t);
        case Ease::InQuint: return quint(t);
        case Ease::OutQuint: return InFromOut(quint, t);
        case Ease::InOutQuint: return InOutFromIn(quint, t);
        case Ease::InSine: return sine(t);
        case Ease::OutSine: return std::sin(t * kPi / 2.0);
        case Ease::InOutSine: return -(std::cos(kPi * t) - 1.0) / 2.0;
        case Ease::InExpo: return expo(t);
        // Without the test the end would be about 0.999.
        case Ease::OutExpo: return t >= 1.0 ? 1.0 : 1.0 - std::pow(2.0, -10.0 * t);
        case Ease::InOutExpo: return t >= 1.0 ? 1.0 : InOutFromIn(expo, t);
        case Ease::InCirc: return circ(t);
        case Ease::OutCirc: return InFromOut(circ, t);
        case Ease::InOutCirc: return InOutFromIn(circ, t);
        case Ease::InBack: return back(t);
        case Ease::OutBack: return InFromOut(back, t);
        case Ease::InOutBack: return InOutFromIn(backWide, t);
        case Ease::InElastic:
            // The formula gives about -0.0005 at 0, so the two ends are returned as they are.
            if (t <= 0.0 || t >= 1.0) return t;
            return -std::pow(2.0, 10.0 * t - 10.0) * std::sin((10.0 * t - 10.75) * kElastic);
        case Ease::OutElastic:
            if (t <= 0.0 || t >= 1.0) return t;
            return std::pow(2.0, -10.0 * t) * std::sin((10.0 * t - 0.75) * kElastic) + 1.0;
        case Ease::InOutElastic: {
            if (t <= 0.0 || t >= 1.0) return t;
            const double wave = std::sin((20.0 * t - 11.125) * kElasticInOut);
            // At t = 0.5 the wave is -1 and both branches give 0.5, so the halves join.
            return t < 0.5 ? -std::pow(2.0, 20.0 * t - 10.0) * wave / 2.0
                           : std::pow(2.0, -20.0 * t + 10.0) * wave / 2.0 + 1.0;
        }
        case Ease::InBounce: return InFromOut(OutBounce, t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            return InOutFromIn([](double x) { return InFromOut(OutBounce, x); }, t);
    }
    // Reached by a value that is no enumerator, such as a cast integer, which then plays linearly.
    return t;
}

}  // namespace engine
