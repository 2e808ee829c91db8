/*
 * Checks the launcher's helper functions, mostly with tables of inputs and expected results:
 * version comparison, number formatting, the iPad test, the update address and the tick clock.
 * Some inputs reach the helpers through process-wide state, namely the screen resolution, the
 * debug-build flag and a replaceable clock, so a test sets these before its call. Tests that need
 * exact ticks install a scripted clock, and the teardown removes it so that the tests of the real
 * clock do not depend on test order.
 */
#include "launcher/BuiltinUtils.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Screen.h"
#include "launcher/LauncherDefaults.h"
#include "tests/support/PlayerTest.h"

namespace {

using Version = std::optional<std::string_view>;

// The application and the screen of a fresh player; the clock put back as it was.
class BuiltinUtilsTest : public stg_test::PlayerTest {
protected:
    // The clock is static and would outlive the test. A scripted clock left in place repeats its
    // last tick, which would break the tests that expect the real clock to give distinct values.
    // An empty function selects the real clock again.
    void TearDown() override { BuiltinUtils::SetClock({}); }

    // A clock that gives `ticks` one after the other.
    static void FixClock(std::vector<std::int64_t> ticks) {
        // The position sits behind a shared pointer, so copies of the clock function advance the
        // same position, and the lambda can change it without being mutable.
        auto next = std::make_shared<std::size_t>(0);
        BuiltinUtils::SetClock([ticks = std::move(ticks), next] {
            // With an empty list, at() throws std::out_of_range instead of reading past the end.
            const std::int64_t value = ticks.at(*next);
            // The last tick is repeated once the list is used up: {5, 6} gives 5, 6, 6, 6.
            if (*next + 1 < ticks.size()) ++*next;
            return value;
        });
    }
};

// The first component that differs decides, so 1.2.0 is below 1.10 because 2 < 10, and the missing
// build of 1.10 no longer matters. Several pairs appear in both orders, which catches a comparison
// that answers true both ways.
TEST_F(BuiltinUtilsTest, VersionSmallerThanComparesTwoToFourNumericComponents) {
    struct Case {
        Version ver1;
        Version ver2;
        bool smaller;
    };
    const Case cases[] = {
        {"1.0", "1.0.0", true},  // a missing build ranks below any present one
        {"1.0.0", "1.0", false},    {"1.2.3", "1.2.3.0", true},     {"1.2.3.0", "1.2.3", false},
        {"1.0.9", "1.0.10", true},  // numbers, not text
        {"1.0.10", "1.0.9", false}, {"2.0", "10.0", true},          {"1.2.0", "1.10", true},
        {"1.2.3", "1.2.3", false},  {"1.2.3.4", "1.2.3.5", true},   {"1.2.3.5", "1.2.3.4", false},
        {"01.2", "1.2", false},  // leading zeros name the same number
        {"1.2", "1.2.0.0", true},   {"2147483647.0", "1.0", false},  // the largest component
        {"0.0", "0.0.0.0", true},
    };
    for (const Case& c : cases) {
        // Every row of this table has both versions, so dereferencing the optionals is valid here.
        // The next test has missing ones and uses value_or.
        SCOPED_TRACE(std::string(*c.ver1) + " < " + std::string(*c.ver2));
        EXPECT_EQ(BuiltinUtils::VersionSmallerThan(c.ver1, c.ver2), c.smaller);
    }
}

// True therefore has two meanings: ver1 is lower, or one of the two could not be read. The rows
// with 9.0 on the left tell these apart, since 9.0 against "1" would be false if the unreadable
// side were compared by its number.
TEST_F(BuiltinUtilsTest, AMissingOrUnreadableVersionCountsAsSmaller) {
    struct Case {
        Version ver1;
        Version ver2;
    };
    const Case cases[] = {
        {std::nullopt, "1.0"},
        {"1.0", std::nullopt},
        {std::nullopt, std::nullopt},
        {"", "1.0"},
        {"1", "1.0"},  // one component is too few
        {"9.0", "1"},
        {"1.2.3.4.5", "1.0"},  // five are too many
        {"9.0", "1.2.3.4.5"},
        {"1.-2", "1.0"},
        {"1.+2", "1.0"},
        {"1.a", "1.0"},
        {"1..2", "1.0"},
        {"1.2.", "1.0"},
        {".1.2", "1.0"},
        {" 1.2", "1.0"},
        {"1.2 ", "1.0"},
        {"2147483648.0", "1.0"},  // beyond a 32-bit component
        {"9.0", "abc"},
        {"1.2.0_57", "1.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.ver1.value_or("<none>")) + " < " +
                     std::string(c.ver2.value_or("<none>")));
        EXPECT_TRUE(BuiltinUtils::VersionSmallerThan(c.ver1, c.ver2));
    }
}

// The size is divided by 1048576 and then rounded: 1294467 bytes are 1.2345 MB less a trace and
// give 1.23, while 10485759 bytes, one short of 10 MB, round up to 10.00. The sign stays in front
// of the grouped digits.
TEST_F(BuiltinUtilsTest, FormatMBBytesGivesTwoDecimalsWithGroupSeparators) {
    struct Case {
        std::int64_t bytes;
        const char* text;
    };
    const Case cases[] = {
        {0, "0.00MB"},
        {1, "0.00MB"},
        {524288, "0.50MB"},
        {1048576, "1.00MB"},
        {1294467, "1.23MB"},
        {10485759, "10.00MB"},
        {131072, "0.12MB"},  // exactly 0.125: the tie goes to the even digit
        {393216, "0.38MB"},  // exactly 0.375
        {1073741824, "1,024.00MB"},
        {1294467072, "1,234.50MB"},
        {1099511627776, "1,048,576.00MB"},
        // 16777217 MB has no single-precision value: it rounds to 16777216.
        {17592187092992, "16,777,216.00MB"},
        {-1048576, "-1.00MB"},
        {-1294467072, "-1,234.50MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(BuiltinUtils::FormatMBBytes(c.bytes), c.text);
    }
}

// Rounding can carry into a new digit, as 99.96 with one decimal becomes 100.0. With no decimals
// 1234.5 is a tie between 1234 and 1235 and goes to the even 1234.
TEST_F(BuiltinUtilsTest, FormatNumberTakesTheDecimalsAsked) {
    struct Case {
        float value;
        int decimals;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, 1, "0.0"},      {37.5f, 1, "37.5"},      {12.25f, 1, "12.2"},  // a tie: even digit
        {100.0f, 1, "100.0"},  {1234.5f, 1, "1,234.5"}, {99.96f, 1, "100.0"},
        {1234.5f, 0, "1,234"}, {-0.5f, 2, "-0.50"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(BuiltinUtils::FormatNumber(c.value, c.decimals), c.text);
    }
}

// The ratio is width divided by height: 1609 x 1000 gives 1.609 and counts as an iPad, 1610 x 1000
// gives 1.61 and does not. A height of zero answers false, even for a width of zero.
TEST_F(BuiltinUtilsTest, IsIPadForScreensNarrowerThanTheRatioOneSixOne) {
    struct Case {
        int width;
        int height;
        bool iPad;
    };
    const Case cases[] = {
        {1536, 2048, true},   // 0.75
        {1080, 1920, true},   // any portrait screen
        {2048, 1536, true},   // 1.333...
        {1609, 1000, true},   // just below
        {1610, 1000, false},  // the ratio itself is not below
        {1920, 1080, false},  // 1.777...
        {2340, 1080, false},  // 2.1666...
        {1000, 0, false},     // no height: no ratio
        {0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        // IsIPad takes no arguments and reads the current screen, so the resolution has to be set
        // before the call.
        engine::Screen::SetResolution(c.width, c.height);
        EXPECT_EQ(BuiltinUtils::IsIPad(), c.iPad);
    }
}

// The scripted clock holds one tick for each of the four calls, in order. A call that read the
// clock twice would shift the suffix of the addresses after it.
TEST_F(BuiltinUtilsTest, GetUpdateUrlAppendsTheTicksToTheBaseAddressOfTheBuild) {
    LauncherSettings settings;
    settings.debugVersionUrl = "https://debug.test/fennix/version.txt";
    settings.releaseVersionUrl = "https://cdn.test/version.txt";
    FixClock({638396640000000000, 638396640000000001, 638396640123456789, 638396640123456790});

    EXPECT_EQ(BuiltinUtils::GetUpdateUrl(settings, true),
              "https://debug.test/fennix/version.txt?638396640000000000");
    EXPECT_EQ(BuiltinUtils::GetUpdateUrl(settings, false),
              "https://cdn.test/version.txt?638396640000000001");

    // Without a flag the build decides.
    engine::Application::SetIsDebugBuild(true);
    EXPECT_EQ(BuiltinUtils::GetUpdateUrl(settings),
              "https://debug.test/fennix/version.txt?638396640123456789");
    engine::Application::SetIsDebugBuild(false);
    EXPECT_EQ(BuiltinUtils::GetUpdateUrl(settings),
              "https://cdn.test/version.txt?638396640123456790");
}

// The calls follow each other so quickly that two may read the same system time, and the tick must
// differ even then.
TEST_F(BuiltinUtilsTest, TheRealClockGivesANewAddressOnEveryCall) {
    const LauncherSettings settings;
    std::string previous = BuiltinUtils::GetUpdateUrl(settings, false);
    for (int i = 0; i < 1000; ++i) {
        const std::string next = BuiltinUtils::GetUpdateUrl(settings, false);
        ASSERT_NE(next, previous);
        previous = next;
    }
}

// The outer vector gets its full size before the threads start, and each thread appends to its own
// inner vector, so the recording needs no lock.
TEST_F(BuiltinUtilsTest, TheRealClockNeverRepeatsATickAcrossThreads) {
    constexpr int kThreads = 4;
    constexpr int kCalls = 2000;
    std::vector<std::vector<std::int64_t>> seen(kThreads);
    {
        // The jthreads join when this scope ends, so all ticks are written before they are
        // gathered below.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&seen, t] {
                for (int i = 0; i < kCalls; ++i) seen[t].push_back(BuiltinUtils::UtcNowTicks());
            });
        }
    }
    std::set<std::int64_t> all;
    for (const auto& ticks : seen) all.insert(ticks.begin(), ticks.end());
    // A set drops duplicates, so 4 x 2000 calls leave 8000 entries only if no tick came twice,
    // within a thread or between two.
    EXPECT_EQ(all.size(), std::size_t{kThreads * kCalls});
}

// The result is the ticks since dt1970 divided by 10000, without the remainder: the last row is
// 12345 ticks past the start of 2024, which adds 1 ms and drops 2345 ticks.
TEST_F(BuiltinUtilsTest, BuiltinNowCountsMillisecondsSince1970) {
    struct Case {
        std::int64_t ticks;
        std::int64_t milliseconds;
    };
    const Case cases[] = {
        {BuiltinUtils::dt1970, 0},
        {BuiltinUtils::dt1970 + 9999, 0},  // whole milliseconds only
        {BuiltinUtils::dt1970 + 10000, 1},
        {638396640000000000, 1704067200000},  // 2024-01-01 00:00:00 UTC
        {638396640000012345, 1704067200001},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ticks);
        // A single tick is enough, because the scripted clock repeats its last value.
        FixClock({c.ticks});
        EXPECT_EQ(BuiltinUtils::BuiltinNow(), c.milliseconds);
    }
}

TEST_F(BuiltinUtilsTest, TheRealClockCountsTicksFromTheYearOne) {
    // Millisecond counts of this size are far below 2^53, so the conversion to double for
    // EXPECT_NEAR loses nothing.
    const auto system = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    // Both read the same system clock; a minute apart would mean another origin.
    EXPECT_NEAR(static_cast<double>(BuiltinUtils::BuiltinNow()), static_cast<double>(system),
                60'000.0);
}

}  // namespace
