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
    engine::Log::SetStderrEnabled(false);
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 500; ++i) engine::Log::Info("line");
        });
    }
    for (auto& t : threads) t.join();
    engine::Log::SetStderrEnabled(true);
    EXPECT_EQ(capture->Count(engine::LogLevel::Info), 2000u);
}

TEST(Log, LinesAboutAnEngineObjectCarryItsName) {
    coretest::TakeTrace();
    engine::Player player;
    auto* tracer = engine::SceneObject::Create("Panel")->AddComponent<coretest::Tracer>();
    engine::ScopedLogCapture capture;
    engine::Log::Error("broken", tracer);
    engine::Log::Warning("odd", tracer->sceneObject());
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
