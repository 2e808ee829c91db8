/*
 * Checks that log lines reach a capture sink with their level, text and context, also when several
 * threads write at once, and that control characters are escaped in stderr output but not in the
 * stored records. A ScopedLogCapture collects what is logged while it exists, so a test creates it
 * before writing the lines it checks.
 */
#include "engine/core/Log.h"

#include <gtest/gtest.h>

#include "CoreTestSupport.h"

#include <thread>
#include <vector>

namespace {

TEST(Log, CaptureSinkSeesEveryLevelWithContext) {
    engine::ScopedLogCapture capture;
    engine::Log::Info("one");
    engine::Log::Warning("two");
    engine::Log::Write(engine::LogLevel::Error, "three", "Launcher");

    auto records = capture->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_TRUE(capture->Has(engine::LogLevel::Info, "one"));
    EXPECT_TRUE(capture->Has(engine::LogLevel::Warning, "two"));
    EXPECT_EQ(records[2].context, "Launcher");
    EXPECT_FALSE(capture->Has(engine::LogLevel::Info, "three"));
}

TEST(Log, LinesFromManyThreadsAreAllKept) {
    engine::ScopedLogCapture capture;
    // Stays off until switched back on below, which must happen: a later test reads what is
    // printed to stderr.
    engine::Log::SetStderrEnabled(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) engine::Log::Info("line");
        });
    }
    // Every thread must finish before the count; 4 threads of 500 lines give 2000.
    for (auto& t : threads) t.join();
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(capture->Count(engine::LogLevel::Info), 2000u);
}

// Texts carry what servers and files sent; written out, each stays on its one line and cannot
// steer a terminal, while the record keeps it as it was.
TEST(Log, ControlCharactersAreEscapedWhereLinesAreWrittenOut) {
    struct Case {
        const char* name;
        std::string text;
        std::string escaped;
    };
    const Case cases[] = {
        {"plain", "GetVersionInfo: ok", "GetVersionInfo: ok"},
        {"UTF-8 kept", "正在检查游戏版本 ✓", "正在检查游戏版本 ✓"},
        {"line breaks and tabs", "a\nb\r\nc\td", "a\\nb\\r\\nc\\td"},
        {"NUL, escape and DEL", std::string("x") + '\0' + "y\x1b[2J\x7f", "x\\x00y\\x1b[2J\\x7f"},
        {"C1 controls",
         "a\xc2\x9b"
         "31mb\xc2\x85",
         "a\\u009b31mb\\u0085"},
        {"a backslash stays", "C:\\dir", "C:\\dir"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(engine::EscapeControlCharacters(c.text), c.escaped);
    }

    engine::ScopedLogCapture capture;
    testing::internal::CaptureStderr();
    // The NUL is appended as a char; inside a plain literal it would end the string there.
    const std::string text = std::string("cause\n[Info] OnStagecraftInited!!") + '\0' + "after";
    engine::Log::Error(text);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "[Error] cause\\n[Info] OnStagecraftInited!!\\x00after\n");
    ASSERT_EQ(capture->Records().size(), 1u);
    EXPECT_EQ(capture->Records()[0].text, text);
}

TEST(Log, LinesAboutAnEngineObjectCarryItsName) {
    coretest::TakeTrace();
    engine::Player player;
    auto* tracer = engine::SceneObject::Create("Panel")->AddComponent<coretest::Tracer>();
    engine::ScopedLogCapture capture;
    engine::Log::Error("broken", tracer);
    engine::Log::Warning("odd", tracer->sceneObject());
    // A null object is accepted and leaves the context empty.
    engine::Log::Error("nowhere", nullptr);

    const auto records = capture->Records();
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(records[0].level, engine::LogLevel::Error);
    EXPECT_EQ(records[0].context, "Panel") << "a component's context is its object";
    EXPECT_EQ(records[1].level, engine::LogLevel::Warning);
    EXPECT_EQ(records[1].context, "Panel");
    EXPECT_EQ(records[2].context, "");
}

}  // namespace
