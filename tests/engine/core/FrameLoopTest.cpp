/*
 * Drives engine::Player frame by frame and checks what happens when: time and fixed steps, frame
 * hooks, work and messages from other threads, exceptions, quitting, and which player is current.
 * The clock is virtual, so frame lengths are chosen by the tests and do not depend on how fast the
 * machine runs. Order is checked through one shared trace: components and hooks append strings to
 * it, and TakeTrace hands back what has gathered and empties it, so a test can drop what its setup
 * frame left. The components reached by name are registered near the end, after their classes.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "CoreTestSupport.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Messages.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace {

using coretest::TakeTrace;
using engine::FrameStage;
using engine::SceneObject;
using engine::Time;

// Counts its steps and checks from inside each one that the fixed-step flag is set and that
// deltaTime reads as the fixed step, not as the frame's length.
class FixedCounter : public engine::Component {
public:
    void FixedUpdate() override {
        ++steps;
        EXPECT_TRUE(Time::inFixedTimeStep());
        EXPECT_FLOAT_EQ(Time::deltaTime(), Time::fixedDeltaTime());
    }
    int steps = 0;
};

class FrameLoopTest : public coretest::PlayerTest {};

TEST(FrameLoop, TimeAndFixedStepsFollowTheVirtualClock) {
    struct Case {
        const char* what;
        float timeScale;
        double frameSeconds;
        int frames;
        int fixedSteps;
        double scaledTime;
        float deltaTime;
    };
    // With the fixed step of 0.02 s, 60 frames of 1/60 s make 1 s and 50 steps, and double speed
    // makes 100. In the last row the 1 s frame is cut to the maximum of 1/3 s, which holds 16
    // whole steps (16 times 0.02 is 0.32).
    const Case cases[] = {
        {"60 frames of 1/60 s", 1.0f, 1.0 / 60.0, 60, 50, 1.0, 1.0f / 60.0f},
        {"double speed", 2.0f, 1.0 / 60.0, 60, 100, 2.0, 2.0f / 60.0f},
        {"paused", 0.0f, 1.0 / 60.0, 60, 0, 0.0, 0.0f},
        {"a 1 s hitch counts 1/3 s", 1.0f, 1.0, 1, 16, 1.0 / 3.0, 1.0f / 3.0f},
    };
    for (const Case& c : cases) {
        coretest::TakeTrace();
        // A new player for each row, because the checks count frames and time from zero. The
        // counter is created after it, so that this player is the one that steps it.
        engine::Player local;
        Time::SetTimeScale(c.timeScale);
        auto* counter = SceneObject::Create("Fixed")->AddComponent<FixedCounter>();
        local.StepFrames(c.frames, c.frameSeconds);

        EXPECT_EQ(counter->steps, c.fixedSteps) << c.what;
        EXPECT_NEAR(Time::timeAsDouble(), c.scaledTime, 1e-6) << c.what;
        EXPECT_FLOAT_EQ(Time::deltaTime(), c.deltaTime) << c.what;
        // Unscaled time ignores both the time scale and the cut: the hitch row expects 1 s here,
        // though its scaled time is 1/3 s.
        EXPECT_NEAR(Time::unscaledTimeAsDouble(), c.frames * c.frameSeconds, 1e-9) << c.what;
        EXPECT_FLOAT_EQ(Time::unscaledDeltaTime(), static_cast<float>(c.frameSeconds)) << c.what;
        EXPECT_EQ(Time::frameCount(), c.frames) << c.what;
        EXPECT_FALSE(Time::inFixedTimeStep()) << c.what;
    }
}

TEST_F(FrameLoopTest, AdvanceSecondsLandsExactlyAndRealTimeReadsTheClock) {
    // 2.5 s in steps of 0.1 s are 25 frames. Since 0.1 has no exact binary form, adding it up 25
    // times could drift, yet the clock has to stand at 2.5 to within double rounding.
    player.AdvanceSeconds(2.5, 0.1);
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 2.5);
    EXPECT_EQ(Time::frameCount(), 25);
    player.virtualClock()->Advance(0.25);  // no frame: real time moves, frame time does not
    EXPECT_DOUBLE_EQ(Time::realtimeSinceStartupAsDouble(), 2.75);
    EXPECT_NEAR(Time::unscaledTimeAsDouble(), 2.5, 1e-9);
}

TEST_F(FrameLoopTest, BadTimeSettingsAreRefused) {
    engine::ScopedLogCapture log;
    Time::SetTimeScale(-1.0f);
    // NaN compares false with everything, so a plain test for a negative value would let it
    // through. Zero is not among the refused scales because it is valid there and means paused.
    Time::SetTimeScale(NAN);
    Time::SetFixedDeltaTime(0.0f);
    Time::SetMaximumDeltaTime(-0.5f);
    EXPECT_EQ(Time::timeScale(), 1.0f);
    EXPECT_EQ(Time::fixedDeltaTime(), 0.02f);
    EXPECT_EQ(Time::maximumDeltaTime(), 1.0f / 3.0f);
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 4u);
}

// Records where the frame hooks fall among the component passes.
class PhaseMarker : public engine::Component {
public:
    void FixedUpdate() override { coretest::Trace().push_back("FixedUpdate"); }
    void Update() override { coretest::Trace().push_back("Update"); }
    void LateUpdate() override { coretest::Trace().push_back("LateUpdate"); }
    void OnDestroy() override { coretest::Trace().push_back("destroyed"); }
};

TEST_F(FrameLoopTest, FrameHooksRunAtTheirPhasesAndCanBeRemovedWhileRunning) {
    auto* marker = SceneObject::Create("Marker")->AddComponent<PhaseMarker>();
    player.StepFrames(1, 0.02);
    TakeTrace();

    auto mark = [](const char* text) { return [text] { coretest::Trace().push_back(text); }; };
    player.AddFrameHook(FrameStage::PostedWork, mark("AfterPostedWork"));
    player.AddFrameHook(FrameStage::Update, mark("AfterUpdate"));
    player.AddFrameHook(FrameStage::LateUpdate, mark("AfterLateUpdate"));
    player.AddFrameHook(FrameStage::EndOfFrame, mark("EndOfFrame"));
    engine::FrameHookId once = 0;
    once = player.AddFrameHook(FrameStage::Update, [&] {
        coretest::Trace().push_back("once");
        EXPECT_TRUE(player.RemoveFrameHook(once));
        // Added while the Update hooks are running, this one waits for the next frame, where it
        // follows AfterUpdate.
        player.AddFrameHook(FrameStage::Update, mark("added while running"));
    });
    engine::PostToMainThread(mark("posted"));
    // Destruction is put off to the end of the frame. The marker therefore still gets its updates
    // in the frame below and is destroyed after the LateUpdate hooks and before those of
    // EndOfFrame.
    engine::Object::Destroy(marker);

    player.StepFrames(1, 0.02);
    EXPECT_EQ(TakeTrace(),
              (std::vector<std::string>{"posted", "AfterPostedWork", "FixedUpdate", "Update",
                                        "AfterUpdate", "once", "LateUpdate", "AfterLateUpdate",
                                        "destroyed", "EndOfFrame"}));
    player.StepFrames(1, 0.02);
    EXPECT_EQ(TakeTrace(),
              (std::vector<std::string>{"AfterPostedWork", "AfterUpdate", "added while running",
                                        "AfterLateUpdate", "EndOfFrame"}));
    EXPECT_FALSE(player.RemoveFrameHook(once));
}

// Receives engine messages and records the thread they arrive on.
class Receiver : public engine::Component {
public:
    void OnText(const std::string& text) {
        texts.push_back(text);
        threads.push_back(std::this_thread::get_id());
    }
    void Ping() { ++pings; }
    std::vector<std::string> texts;
    std::vector<std::thread::id> threads;
    int pings = 0;
};

TEST_F(FrameLoopTest, WorkAndMessagesFromOtherThreadsArriveOnTheMainThreadInOrder) {
    auto* receiver = SceneObject::Create("Receiver")->AddComponent<Receiver>();
    constexpr int kThreads = 4;
    constexpr int kEach = 200;
    std::vector<std::vector<int>> ranBy(kThreads);
    std::vector<std::thread::id> workThreads;

    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([t, &ranBy, &workThreads] {
            for (int i = 0; i < kEach; ++i) {
                // Runs on the main thread, which alone touches these vectors.
                engine::PostToMainThread([t, i, &ranBy, &workThreads] {
                    ranBy[t].push_back(i);
                    workThreads.push_back(std::this_thread::get_id());
                });
                engine::SendMessageToObject("Receiver", "OnText",
                                            std::to_string(t) + ":" + std::to_string(i));
            }
        });
    }
    // All threads are joined before the frame, so the 4 times 200 pieces of work and as many
    // messages are waiting, and a single frame has to deliver them all.
    for (auto& thread : threads) thread.join();
    player.StepFrames(1);

    const auto mainThread = std::this_thread::get_id();
    for (int t = 0; t < kThreads; ++t) {
        ASSERT_EQ(ranBy[t].size(), static_cast<std::size_t>(kEach));
        for (int i = 0; i < kEach; ++i) EXPECT_EQ(ranBy[t][i], i);
    }
    for (auto id : workThreads) EXPECT_EQ(id, mainThread);
    ASSERT_EQ(receiver->texts.size(), static_cast<std::size_t>(kThreads * kEach));
    for (auto id : receiver->threads) EXPECT_EQ(id, mainThread);
    std::vector<int> next(kThreads, 0);
    // A text such as 2:17 is message 17 of thread 2. Each thread has its own counter in next,
    // because the order is fixed within a thread but not between threads.
    for (const std::string& text : receiver->texts) {
        const int t = std::stoi(text.substr(0, text.find(':')));
        EXPECT_EQ(text, std::to_string(t) + ":" + std::to_string(next[t]++)) << "per-thread order";
    }
}

TEST_F(FrameLoopTest, MessagesToMissingObjectsOrMethodsAreLoggedAndDropped) {
    auto* receiver = SceneObject::Create("Receiver")->AddComponent<Receiver>();
    SceneObject::Create("Sleeping")->AddComponent<Receiver>()->sceneObject()->SetActive(false);
    struct Case {
        const char* object;
        const char* method;
        const char* warning;
    };
    // Ping exists on Receiver, but it is registered as a method and not as a message, so sending
    // to it warns just as a name that does not exist does.
    const Case cases[] = {
        {"Nobody", "OnText",
         "SendMessage: no active scene object is named \"Nobody\"; the message for method "
         "\"OnText\" is dropped"},
        {"Sleeping", "OnText",
         "SendMessage: no active scene object is named \"Sleeping\"; the message for method "
         "\"OnText\" is dropped"},
        {"Receiver", "NoSuchMethod",
         "SendMessage: scene object \"Receiver\" has no method \"NoSuchMethod\"; the message is "
         "dropped"},
        {"Receiver", "Ping",
         "SendMessage: scene object \"Receiver\" has no method \"Ping\"; the message is dropped"},
    };
    for (const Case& c : cases) {
        engine::ScopedLogCapture log;
        engine::SendMessageToObject(c.object, c.method, "text");
        player.StepFrames(1);
        EXPECT_TRUE(log->Has(engine::LogLevel::Warning, c.warning)) << c.object << "." << c.method;
    }
    EXPECT_TRUE(receiver->texts.empty());

    EXPECT_TRUE(engine::InvokeMethod(*receiver, "Ping"));
    EXPECT_EQ(receiver->pings, 1);
    engine::ScopedLogCapture log;
    // The reverse of the Ping row: OnText is registered as a message, so calling it by name fails
    // and returns false.
    EXPECT_FALSE(engine::InvokeMethod(*receiver, "OnText")) << "a message is not a named method";
    EXPECT_TRUE(log->Has(engine::LogLevel::Warning,
                         "Invoke: Receiver on \"Receiver\" has no method \"OnText\""));
}

// Its message and its named method throw.
class Thrower : public engine::Component {
public:
    void Fail(const std::string& text) { throw std::runtime_error("bad " + text); }
    // An int is not a std::exception and has no text, so the log has to say unknown exception.
    void Explode() { throw 7; }
};

TEST_F(FrameLoopTest, WhatThrowsInAFrameIsLoggedWithItsPlaceAndTheFrameGoesOn) {
    SceneObject::Create("Thrower")->AddComponent<Thrower>();
    struct Case {
        FrameStage stage;
        const char* line;
    };
    const Case cases[] = {
        {FrameStage::Time, "Exception in a frame hook (Time): hook failed"},
        {FrameStage::PostedWork, "Exception in a frame hook (PostedWork): hook failed"},
        {FrameStage::Assets, "Exception in a frame hook (Assets): hook failed"},
        {FrameStage::FixedSteps, "Exception in a frame hook (FixedSteps): hook failed"},
        {FrameStage::Update, "Exception in a frame hook (Update): hook failed"},
        {FrameStage::Tasks, "Exception in a frame hook (Tasks): hook failed"},
        {FrameStage::Tweens, "Exception in a frame hook (Tweens): hook failed"},
        {FrameStage::LateUpdate, "Exception in a frame hook (LateUpdate): hook failed"},
        {FrameStage::UI, "Exception in a frame hook (UI): hook failed"},
        {FrameStage::Rendering, "Exception in a frame hook (Rendering): hook failed"},
        {FrameStage::Destroys, "Exception in a frame hook (Destroys): hook failed"},
        {FrameStage::EndOfFrame, "Exception in a frame hook (EndOfFrame): hook failed"},
    };
    // Each stage gets a hook that throws and one behind it that leaves a mark, which shows that
    // the failure stops neither the stage nor the frame.
    for (const Case& c : cases) {
        player.AddFrameHook(c.stage, [] { throw std::runtime_error("hook failed"); });
        player.AddFrameHook(c.stage, [] { coretest::Trace().push_back("next hook"); });
    }
    engine::PostToMainThread([] { throw std::runtime_error("work failed"); });
    engine::PostToMainThread([] { coretest::Trace().push_back("next work"); });
    engine::SendMessageToObject("Thrower", "Fail", "text");

    engine::ScopedLogCapture log;
    player.StepFrames(1);
    for (const Case& c : cases) EXPECT_TRUE(log->Has(engine::LogLevel::Error, c.line)) << c.line;
    EXPECT_TRUE(log->Has(engine::LogLevel::Error, "Exception in posted work: work failed"));
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Exception in message Fail of Thrower on \"Thrower\": bad text"));
    // Twelve hooks, one posted piece of work and one message give 14 errors, and nothing else may
    // have been logged as an error.
    EXPECT_EQ(log->Count(engine::LogLevel::Error), std::size(cases) + 2);
    // The Time stage's hooks run before the posted work; every other stage's after it.
    std::vector<std::string> expected(std::size(cases), "next hook");
    expected.insert(expected.begin() + 1, "next work");
    EXPECT_EQ(TakeTrace(), expected);

    log->Clear();
    // The result is true although the method throws: it tells that the method was found, and the
    // exception goes to the log.
    EXPECT_TRUE(
        engine::InvokeMethod(*SceneObject::Find("Thrower")->GetComponent<Thrower>(), "Explode"));
    EXPECT_TRUE(log->Has(engine::LogLevel::Error,
                         "Exception in Explode of Thrower on \"Thrower\": unknown exception"));
}

TEST_F(FrameLoopTest, QuitTellsEveryLiveComponentThenStops) {
    SceneObject::Create("Active")->AddComponent<coretest::Tracer>();
    SceneObject* inactive = SceneObject::Create("Inactive");
    inactive->AddComponent<coretest::Tracer>();
    inactive->SetActive(false);
    SceneObject* kept = SceneObject::Create("Kept");
    kept->AddComponent<coretest::Tracer>();
    engine::Object::DontDestroyOnLoad(kept);
    player.StepFrames(1);
    TakeTrace();

    // Called between frames, so the components are told before Quit returns: the trace is read
    // without another step. Inactive objects and those kept across loads are told too.
    engine::Application::Quit();
    const auto trace = TakeTrace();
    EXPECT_EQ(trace,
              (std::vector<std::string>{"Active.OnApplicationQuit", "Inactive.OnApplicationQuit",
                                        "Kept.OnApplicationQuit"}))
        << ::testing::PrintToString(trace);
    EXPECT_FALSE(player.isRunning());
    player.StepFrames(3);
    EXPECT_EQ(Time::frameCount(), 1) << "a stopped player runs no more frames";
}

// Quits from inside its Update.
class Quitter : public engine::Component {
public:
    void Update() override { engine::Application::Quit(); }
    void LateUpdate() override { coretest::Trace().push_back("LateUpdate"); }
    void OnApplicationQuit() override { coretest::Trace().push_back("OnApplicationQuit"); }
};

TEST_F(FrameLoopTest, QuitDuringAFrameIsDeliveredAtItsEnd) {
    SceneObject::Create("Quitter")->AddComponent<Quitter>();
    // Two frames are asked for and one runs. The frame that quits still goes through LateUpdate,
    // then OnApplicationQuit is delivered, and the single LateUpdate in the trace shows that no
    // second frame ran.
    player.StepFrames(2);
    EXPECT_EQ(TakeTrace(), (std::vector<std::string>{"LateUpdate", "OnApplicationQuit"}));
    EXPECT_FALSE(player.isRunning());
}

}  // namespace

STG_REGISTER_TYPE(FixedCounter, engine::Component, "coretest.FixedCounter");
// Message makes a member reachable for SendMessageToObject and Method makes it reachable for
// InvokeMethod. Neither stands in for the other, which the test of missing methods relies on.
STG_REGISTER_TYPE(Receiver, engine::Component, "coretest.Receiver",
                  .Message("OnText", &Receiver::OnText).Method("Ping", &Receiver::Ping));
STG_REGISTER_TYPE(Thrower, engine::Component, "coretest.Thrower",
                  .Message("Fail", &Thrower::Fail).Method("Explode", &Thrower::Explode));

namespace {

// Players on one thread may end in any order; the one current afterwards is the newest still
// running, and none that has ended is ever handed back.
TEST(FrameLoop, PlayersThatEndInAnyOrderLeaveTheNewestRunningOneCurrent) {
    auto first = std::make_unique<engine::Player>();
    auto second = std::make_unique<engine::Player>();
    auto third = std::make_unique<engine::Player>();
    EXPECT_EQ(engine::Player::Current(), third.get());

    first.reset();
    EXPECT_EQ(engine::Player::Current(), third.get());
    third.reset();
    EXPECT_EQ(engine::Player::Current(), second.get());
    second->Step();  // its world is the current one again
    // first was made before second but has already ended, so no player is left and Current must
    // give null.
    second.reset();
    EXPECT_EQ(engine::Player::Current(), nullptr);
}

}  // namespace
