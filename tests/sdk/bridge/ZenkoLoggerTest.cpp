/*
 * Checks the lines that the SDK's logger writes: their exact text, the minimum level, the masking
 * of JSON and the mapping of the toolkit's levels. A line passes the level filter, is given a time
 * from the replaceable clock and ends in the engine's log, where the capture reads it back. It
 * arrives there at the engine's Info level, whatever level its text names. Clock and level are
 * static, so the fixture sets them before each test and puts them back afterwards.
 */
#include "sdk/bridge/ZenkoLogger.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "sdk/bridge/ZenkoSDKToolKit.h"

namespace {

using namespace NeboZenkoSDK_Common;
using namespace std::chrono;

// Fixes the logger's clock at 2025-01-02 03:04:05 local time and its level at DEBUG.
class ZenkoLoggerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A local time is given directly, so the expected text does not depend on the time zone of
        // the machine.
        ZenkoLogger::SetClock(
            [] { return local_days{year{2025} / 1 / 2} + hours{3} + minutes{4} + seconds{5}; });
        ZenkoLogger::SetLogLevel(LogLevel::DEBUG);
    }
    void TearDown() override {
        ZenkoLogger::SetClock({});
        ZenkoLogger::SetLogLevel(LogLevel::DEBUG);
    }

    engine::ScopedLogCapture capture;
};

TEST_F(ZenkoLoggerTest, WritesTheLineFormatToTheInformationLog) {
    struct Case {
        std::string_view tag;
        std::string_view message;
        LogLevel level;
        std::string_view line;
    };
    // An empty tag also drops the underscore before it, an empty message leaves the space after
    // the colon, and a level outside the enumeration is written as its number.
    const Case cases[] = {
        {"MessageManager", "OnRecevice()", LogLevel::DEBUG,
         "[2025-01-02 03:04:05] [ZenkoSDK_Nebo_MessageManager] [DEBUG]: OnRecevice()"},
        {"", "plain", LogLevel::INFO, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [INFO]: plain"},
        {"A", "", LogLevel::WARN, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo_A] [WARN]: "},
        {"", "bad", LogLevel::ERROR, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [ERROR]: bad"},
        {"", "odd", static_cast<LogLevel>(9), "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [9]: odd"},
    };
    for (const Case& c : cases) {
        capture->Clear();
        ZenkoLogger::Log(c.tag, c.message, c.level);
        EXPECT_TRUE(capture->Has(engine::LogLevel::Info, c.line)) << c.line;
        // One record per call shows that a WARN or ERROR line is not logged a second time at the
        // engine's own level.
        EXPECT_EQ(capture->Records().size(), 1u) << c.line;
    }
}

// With one argument it is the message and the tag is empty; with two, the tag comes first.
TEST_F(ZenkoLoggerTest, LevelFunctionsPassTheirLevelAndOptionalTag) {
    ZenkoLogger::Debug("d");
    ZenkoLogger::Info("T", "i");
    ZenkoLogger::Warn("w");
    ZenkoLogger::Error("T", "e");
    const std::vector<std::string> expected = {
        "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [DEBUG]: d",
        "[2025-01-02 03:04:05] [ZenkoSDK_Nebo_T] [INFO]: i",
        "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [WARN]: w",
        "[2025-01-02 03:04:05] [ZenkoSDK_Nebo_T] [ERROR]: e",
    };
    EXPECT_EQ(capture->Texts(), expected);
}

TEST_F(ZenkoLoggerTest, DatesAreZeroFilledAndHoursRunToTwentyThree) {
    // FormatLine() takes the time as an argument, so the fixture's clock plays no part. The year
    // 987 is filled up to 0987.
    EXPECT_EQ(ZenkoLogger::FormatLine(
                  local_days{year{987} / 12 / 31} + hours{23} + minutes{59} + seconds{59}, "", "m",
                  LogLevel::INFO),
              "[0987-12-31 23:59:59] [ZenkoSDK_Nebo] [INFO]: m");
}

TEST_F(ZenkoLoggerTest, MinimumLevelDropsLowerLines) {
    struct Case {
        LogLevel minimum;
        std::size_t kept;  // of one line at each of DEBUG, INFO, WARN, ERROR
    };
    // The minimum itself still passes: WARN keeps the WARN and ERROR lines, which makes 2 of the
    // 4.
    for (const Case c : {Case{LogLevel::DEBUG, 4}, Case{LogLevel::INFO, 3}, Case{LogLevel::WARN, 2},
                         Case{LogLevel::ERROR, 1}}) {
        capture->Clear();
        ZenkoLogger::SetLogLevel(c.minimum);
        ZenkoLogger::Debug("d");
        ZenkoLogger::Info("i");
        ZenkoLogger::Warn("w");
        ZenkoLogger::Error("e");
        EXPECT_EQ(capture->Count(engine::LogLevel::Info), c.kept) << EnumText(c.minimum);
        EXPECT_EQ(
            capture->Count(engine::LogLevel::Warning) + capture->Count(engine::LogLevel::Error),
            0u);
    }
    // The counts above do not say which lines were kept; the text does.
    capture->Clear();
    ZenkoLogger::SetLogLevel(LogLevel::WARN);
    ZenkoLogger::Warn("kept");
    ZenkoLogger::Info("dropped");
    EXPECT_EQ(capture->Texts(),
              std::vector<std::string>{"[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [WARN]: kept"});
}

TEST_F(ZenkoLoggerTest, LinesShowTheLogFormOfJson) {
    // The JSON is found although other text stands before it. The token's value becomes three
    // asterisks, while the number in level is left readable.
    ZenkoLogger::Info("Parameter data:{\"token\":\"t0ps3cret\",\"level\":3}");
    ASSERT_EQ(capture->Texts().size(), 1u);
    EXPECT_EQ(capture->Texts()[0],
              "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [INFO]: Parameter data:{\"token\":\"***\","
              "\"level\":3}");
}

// Fatal has no level of its own in the logger and is written as ERROR.
TEST_F(ZenkoLoggerTest, ToolKitMapsCallerLevels) {
    struct Case {
        ELogLevel level;
        std::string_view line;
    };
    const Case cases[] = {
        {ELogLevel::Debug, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [DEBUG]: msg"},
        {ELogLevel::Info, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [INFO]: msg"},
        {ELogLevel::Warning, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [WARN]: msg"},
        {ELogLevel::Error, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [ERROR]: msg"},
        {ELogLevel::Fatal, "[2025-01-02 03:04:05] [ZenkoSDK_Nebo] [ERROR]: msg"},
        // Outside the enumeration the whole text becomes the tag and the message part is empty.
        {static_cast<ELogLevel>(7),
         "[2025-01-02 03:04:05] [ZenkoSDK_Nebo_ZenkoSDK_Nebo_Common:7:msg] [INFO]: "},
    };
    for (const Case& c : cases) {
        capture->Clear();
        EXPECT_EQ(ZenkoSDKToolKit::ZenkoLog("msg", c.level), "msg");
        EXPECT_EQ(capture->Texts(), std::vector<std::string>{std::string(c.line)});
    }
}

// The returned text does not depend on the filter, so a caller can use it even when nothing is
// logged.
TEST_F(ZenkoLoggerTest, ZenkoLogReturnsItsTextWhenTheLineIsDropped) {
    ZenkoLogger::SetLogLevel(LogLevel::ERROR);
    EXPECT_EQ(ZenkoSDKToolKit::ZenkoLog("quiet", ELogLevel::Debug), "quiet");
    EXPECT_TRUE(capture->Texts().empty());
}

// Lines arrive from worker threads while the main thread changes the level and the clock.
TEST_F(ZenkoLoggerTest, LogsFromManyThreads) {
    // Keeps the 800 lines off the console; it is switched on again once the threads have ended.
    engine::Log::SetStderrEnabled(false);
    std::atomic<bool> go{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            while (!go.load()) std::this_thread::yield();
            // ERROR passes both levels that the main thread switches between, so the moment of a
            // switch cannot drop a line and the total is exactly 4 * 200 = 800.
            for (int i = 0; i < 200; ++i) ZenkoLogger::Error("worker", "line");
        });
    }
    go = true;
    for (int i = 0; i < 50; ++i) {
        ZenkoLogger::SetLogLevel(i % 2 ? LogLevel::DEBUG : LogLevel::INFO);
        // Replaces the clock while the workers may be calling it, which the logger has to allow
        // for.
        ZenkoLogger::SetClock([] { return local_days{year{2025} / 1 / 2}; });
    }
    // The workers hold go by reference, and the count is complete only when all of them have
    // ended.
    for (auto& thread : threads) thread.join();
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(capture->Count(engine::LogLevel::Info), 800u);
}

}  // namespace
