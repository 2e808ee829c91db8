/*
 * Checks number helpers against tables of inputs and exact results. Real results are cut, not
 * rounded, to three decimals; whole-number distances are cut to integers and held inside the
 * 32-bit range. The range helpers are probed with bounds in the wrong order too, because the
 * result then shows which bound is tested first. Most tables compute their results while being
 * built, and a loop then compares them and names the failing row.
 */
#include "foundation/MathUtil.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

namespace {

using LumoFramework::MathUtil;
using LumoFramework::NumChecker;

// The ends of the 32-bit range, used where differences, squares or indices leave it.
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kMin = std::numeric_limits<int32_t>::min();

TEST(MathUtilConstants, AreTheThreeDecimalValues) {
    EXPECT_EQ(MathUtil::PI, 3.141);
    EXPECT_EQ(MathUtil::PI2, 6.282);
    // This one is a quotient, so it is compared within a few units in the last place; the others
    // must match exactly.
    EXPECT_DOUBLE_EQ(MathUtil::R2A, 180.0 / 3.141);
    EXPECT_EQ(MathUtil::A2R, 0.01745);
    EXPECT_EQ(MathUtil::Sqrt2, std::sqrt(2.0));
}

// The result is already computed when the row is stored, so the label is what tells a failing row
// apart.
struct CutCase {
    std::string what;
    double got;
    double expected;
};

// Every result is exactly the three-decimal value (an exact comparison, not a tolerance).
TEST(MathUtilCut, ResultsAreCutTowardZeroToThreeDecimals) {
    // The cut drops digits instead of rounding: -1.23456 times 1000 is -1234.56, cut to -1234,
    // which gives -1.234. In the same way cos(3.141) is about -0.9999998 and becomes -0.999, not
    // -1. The float distance is compared with 1.414 as a float, because widening that float to
    // double does not give the double 1.414. DistanceNoSqrt leaves the root out: 3² + 4² = 25.
    const std::vector<CutCase> cases = {
        {"PrecisionIntercept(1.23456)", MathUtil::PrecisionIntercept(1.23456), 1.234},
        {"PrecisionIntercept(-1.23456)", MathUtil::PrecisionIntercept(-1.23456), -1.234},
        {"PrecisionIntercept(0.0019)", MathUtil::PrecisionIntercept(0.0019), 0.001},
        {"PrecisionIntercept(2.0004)", MathUtil::PrecisionIntercept(2.0004), 2.0},
        {"PrecisionIntercept(-0.0005)", MathUtil::PrecisionIntercept(-0.0005), 0.0},
        // The thousandfold is outside 32 bits: the cut still keeps three decimals.
        {"PrecisionIntercept(3000000.12345)", MathUtil::PrecisionIntercept(3000000.12345),
         3000000.123},
        {"Sqrt(2)", MathUtil::Sqrt(2), 1.414},
        // sin(3.141) is 0.000592..., which the cut makes 0.
        {"Sin(PI)", MathUtil::Sin(MathUtil::PI), 0.0},
        {"Cos(PI)", MathUtil::Cos(MathUtil::PI), -0.999},
        {"Floor(-1.5)", MathUtil::Floor(-1.5), -2.0},
        {"Ceiling(1.2)", MathUtil::Ceiling(1.2), 2.0},
        {"Atan2(1, 1)", MathUtil::Atan2(1, 1), 0.785},
        {"Pow(2, 0.5)", MathUtil::Pow(2, 0.5), 1.414},
        {"Distance(0, 0, 3, 4)", MathUtil::Distance(0.0f, 0.0f, 3.0f, 4.0f), 5.0},
        {"Distance(0, 0, 1, 1)", MathUtil::Distance(0.0f, 0.0f, 1.0f, 1.0f),
         static_cast<float>(1.414)},
        {"DistanceTo(0.0, 0.0, 1.0, 2.0)", MathUtil::DistanceTo(0.0, 0.0, 1.0, 2.0), 2.236},
        {"DistanceNoSqrt(1, 2, 4, 6)", MathUtil::DistanceNoSqrt(1.0f, 2.0f, 4.0f, 6.0f), 25.0},
    };
    for (const CutCase& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
}

TEST(MathUtilCut, SmallNegativesCutToPositiveZero) {
    // Negative zero compares equal to zero, so the table above cannot tell them apart; the sign
    // bit can.
    EXPECT_FALSE(std::signbit(MathUtil::PrecisionIntercept(-0.0005)));
}

TEST(MathUtilCut, NaNAndInfinityPassThrough) {
    // NaN is unequal to itself, so it is tested with isnan instead of an equality check.
    EXPECT_TRUE(std::isnan(MathUtil::PrecisionIntercept(std::nan(""))));
    EXPECT_EQ(MathUtil::PrecisionIntercept(std::numeric_limits<double>::infinity()),
              std::numeric_limits<double>::infinity());
    EXPECT_TRUE(std::isnan(MathUtil::Sqrt(-1)));
}

struct IntDistanceCase {
    int32_t ax, ay, bx, by;
    int32_t expected;
};

TEST(MathUtilIntDistance, CutsTowardZeroAndSurvivesOverflow) {
    // The squares need more than 32 bits: 46341² is 2147488281, above 2147483647. From kMin to
    // kMax the difference alone is 4294967295, so the result stops at kMax instead of wrapping to
    // a negative number.
    const std::vector<IntDistanceCase> cases = {
        {0, 0, 3, 4, 5},
        {0, 0, 1, 1, 1},  // 1.414...
        {0, 0, 2, 3, 3},  // 3.605...
        {-3, -4, 0, 0, 5},
        // 46341² is above the 32-bit range.
        {0, 0, 46341, 0, 46341},
        {0, 0, 46341, 46341, 65536},  // 65536.0003...
        // The distance itself is above the 32-bit range.
        {kMin, 0, kMax, 0, kMax},
        {kMin, kMin, kMax, kMax, kMax},
    };
    for (const IntDistanceCase& c : cases) {
        EXPECT_EQ(MathUtil::DistanceTo(c.ax, c.ay, c.bx, c.by), c.expected)
            << "(" << c.ax << ", " << c.ay << ") to (" << c.bx << ", " << c.by << ")";
    }
}

// Holds the integer results of several helpers, including the 1 or 0 that IsRange gives.
struct IntRangeCase {
    std::string what;
    int32_t got;
    int32_t expected;
};

TEST(MathUtilRanges, ClampTakesMaxBeforeMinAndFixedByRangeTakesMinFirst) {
    // With crossed bounds the first test decides. Clamp(5, 3, 4) finds 5 above the maximum 3 and
    // gives 3, although that is below the minimum 4; FixedByRange(3, 5, 0) finds 3 below the
    // minimum 5 and gives 5. IsRange counts both ends as inside. The index is x + y * width, so 2
    // + 3 * 10 = 32, and kMax + 1 wraps to kMin.
    const std::vector<IntRangeCase> cases = {
        // Clamp(value, max, min).
        {"Clamp(5, 3, 4)", MathUtil::Clamp(5, 3, 4), 3},
        {"Clamp(1, 10, 2)", MathUtil::Clamp(1, 10, 2), 2},
        {"Clamp(11, 10, 2)", MathUtil::Clamp(11, 10, 2), 10},
        {"Clamp(5, 10, 2)", MathUtil::Clamp(5, 10, 2), 5},
        // FixedByRange(value, min, max).
        {"FixedByRange(-1, 0, 5)", MathUtil::FixedByRange(-1, 0, 5), 0},
        {"FixedByRange(7, 0, 5)", MathUtil::FixedByRange(7, 0, 5), 5},
        {"FixedByRange(3, 0, 5)", MathUtil::FixedByRange(3, 0, 5), 3},
        {"FixedByRange(3, 5, 0)", MathUtil::FixedByRange(3, 5, 0), 5},
        {"IsRange(0, 0, 5)", MathUtil::IsRange(0, 0, 5), 1},
        {"IsRange(5, 0, 5)", MathUtil::IsRange(5, 0, 5), 1},
        {"IsRange(6, 0, 5)", MathUtil::IsRange(6, 0, 5), 0},
        {"CalcuIndexByXY(2, 3, 10)", MathUtil::CalcuIndexByXY(2, 3, 10), 32},
        {"CalcuIndexByXY(max, 1, 1)", MathUtil::CalcuIndexByXY(kMax, 1, 1), kMin},
    };
    for (const IntRangeCase& c : cases) {
        EXPECT_EQ(c.got, c.expected) << c.what;
    }
    // The float forms keep the same order of tests, and GetRange agrees with FixedByRange when its
    // bounds are crossed.
    EXPECT_EQ(MathUtil::Clamp(0.5f, 1.0f, 0.0f), 0.5f);
    EXPECT_EQ(MathUtil::Clamp(5.0f, 3.0f, 4.0f), 3.0f);
    EXPECT_EQ(MathUtil::FixedByRange(-0.5f, 0.0f, 1.0f), 0.0f);
    EXPECT_EQ(NumChecker::GetRange(-1.0f, 0.0f, 5.0f), 0.0f);
    EXPECT_EQ(NumChecker::GetRange(3.0f, 5.0f, 0.0f), 5.0f);
}

struct BoundCase {
    float value;
    float expectedValue;
    bool rangeResult;  // MathUtil::Range: true when the value was moved
};

// MathUtil::Range and NumChecker::CheckRange move the value alike and answer in opposite senses.
TEST(MathUtilRanges, RangeAndCheckRangeMoveToTheNearerBound) {
    // A value equal to a bound counts as inside: 5 stays 5 and Range answers false.
    const std::vector<BoundCase> cases = {
        {7.0f, 5.0f, true},  {-1.0f, 0.0f, true}, {3.0f, 3.0f, false},
        {0.0f, 0.0f, false}, {5.0f, 5.0f, false},
    };
    for (const BoundCase& c : cases) {
        // Each call may change its argument, so each one gets a fresh copy of the value.
        float a = c.value;
        EXPECT_EQ(MathUtil::Range(a, 0.0f, 5.0f), c.rangeResult) << c.value;
        EXPECT_EQ(a, c.expectedValue) << c.value;
        float b = c.value;
        EXPECT_EQ(NumChecker::CheckRange(b, 0.0f, 5.0f), !c.rangeResult) << c.value;
        EXPECT_EQ(b, c.expectedValue) << c.value;
        // The table holds whole numbers, so the casts to int32 lose nothing.
        int32_t i = static_cast<int32_t>(c.value);
        EXPECT_EQ(MathUtil::Range(i, 0, 5), c.rangeResult) << c.value;
        EXPECT_EQ(i, static_cast<int32_t>(c.expectedValue)) << c.value;
        double d = c.value;
        EXPECT_EQ(MathUtil::Range(d, 0.0, 5.0), c.rangeResult) << c.value;
        EXPECT_EQ(d, c.expectedValue) << c.value;
    }
}

TEST(MathUtilFract, IsTheDistanceAboveTheFloor) {
    // For -0.25 the floor is -1, and -0.25 - (-1) = 0.75; a plain cut of the whole part would
    // leave -0.25. These inputs and results are exact in binary, which allows an exact comparison.
    const std::vector<std::pair<float, float>> cases = {
        {-0.25f, 0.75f}, {1.75f, 0.75f}, {3.0f, 0.0f}, {-3.0f, 0.0f}, {0.0f, 0.0f},
    };
    for (const auto& [x, expected] : cases) {
        EXPECT_EQ(MathUtil::Fract(x), expected) << x;
    }
    EXPECT_TRUE(std::isnan(MathUtil::Fract(std::numeric_limits<float>::quiet_NaN())));
}

}  // namespace
