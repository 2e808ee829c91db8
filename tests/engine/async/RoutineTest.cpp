/*
 * Exercises routines, which are coroutines owned by a component that wait by co_yield, and the
 * delayed calls made by Invoke. The tests step a player and compare frame numbers, counters and
 * log text. StartRoutine runs a routine at once up to its first wait, and the player's frames
 * carry it on until it finishes, throws, is stopped or loses its owner; its handle then reports
 * that it is not running. Runner serves as the owner and as the target of the named calls, which
 * it notes in its list.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "AsyncTestSupport.h"
#include "engine/async/CompletionSource.h"
#include "engine/async/Routine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace {

using asynctest::AsyncTest;
using engine::Routine;
using engine::Time;

int g_alertsShown = 0;  // outlives the components, so calls into a destroyed one would show

// A component whose routines note what they reach, and whose methods are invoked by name.
class Runner : public engine::Component {
public:
    void ShowAlert() {
        ++g_alertsShown;
        calls.push_back("ShowAlert@" + std::to_string(Time::frameCount()));
    }
    void ShowUpdateAlert() { calls.push_back("ShowUpdateAlert"); }
    void Explode() { throw std::runtime_error("kaboom"); }

    // In the order of the calls. It dies with the component, so tests that destroy the runner
    // check something else.
    std::vector<std::string> calls;
};

// Invoke finds methods by these strings; a name that is not registered is refused, as "Missing" is
// below.
STG_REGISTER_TYPE(Runner, engine::Component, "asynctest.Runner",
                  .Method("ShowAlert", &Runner::ShowAlert)
                      .Method("ShowUpdateAlert", &Runner::ShowUpdateAlert)
                      .Method("Explode", &Runner::Explode));

class RoutineTest : public AsyncTest {
protected:
    // Initialised after the base class, so the test's player is there before the object is
    // created. The fixture does not own the component, and a test that destroys it must not use
    // this pointer afterwards.
    Runner* runner = engine::SceneObject::Create("Runner")->AddComponent<Runner>();
};

// ---- Waits --------------------------------------------------------------------------------------

Routine WaitOnce(std::vector<int>* frames, int kind, double seconds) {
    // The routine notes its own frame before and after the wait, so a test can step many frames at
    // once and still learn when it resumed.
    frames->push_back(Time::frameCount());
    if (kind == 0) co_yield nullptr;
    if (kind == 1) co_yield engine::WaitForSeconds(seconds);
    if (kind == 2) co_yield engine::WaitForSecondsRealtime(seconds);
    frames->push_back(Time::frameCount());
}

TEST_F(RoutineTest, WaitsEndInTheRightFrame) {
    struct Case {
        const char* what;
        int kind;
        double seconds;
        float timeScale;
        int resumedAfter;  // frames of 0.1 s after the start; -1: not within 20 frames
    };
    // Scaled waits count frame time multiplied by the time scale: at 0.5 a frame of 0.1 s adds
    // 0.05 s, so half a second takes 10 frames. At scale 0 nothing adds up, while the real-time
    // wait still ends after 5.
    const Case cases[] = {
        {"one frame", 0, 0.0, 1.0f, 1},
        {"half a scaled second", 1, 0.5, 1.0f, 5},
        {"half a scaled second at half speed", 1, 0.5, 0.5f, 10},
        {"a scaled second at time scale 0", 1, 1.0, 0.0f, -1},
        {"no time still waits a frame", 1, 0.0, 1.0f, 1},
        {"half a real second at time scale 0", 2, 0.5, 0.0f, 5},
    };
    for (const Case& c : cases) {
        Time::SetTimeScale(c.timeScale);
        std::vector<int> frames;
        const int start = Time::frameCount();
        engine::StartRoutine(runner, WaitOnce(&frames, c.kind, c.seconds));
        ASSERT_EQ(frames.size(), 1u) << c.what;  // ran at once up to its first wait
        player.StepFrames(20, 0.1);
        if (c.resumedAfter < 0) {
            EXPECT_EQ(frames.size(), 1u) << c.what;
        } else {
            ASSERT_EQ(frames.size(), 2u) << c.what;
            EXPECT_EQ(frames[1] - start, c.resumedAfter) << c.what;
        }
        // The case at time scale 0 is still waiting here and points to this pass's frames vector.
        // Left running, it would resume in a later case and write to a destroyed vector.
        engine::StopAllRoutines(runner);
    }
}

// The source is taken by value, so the coroutine keeps its own copy while it waits; seen must stay
// valid until the routine ends.
Routine WaitForTask(engine::CompletionSource<int> source, int* seen) {
    engine::Task<int> task = source.GetTask();
    co_yield task;
    *seen = task.Result();
}

TEST_F(RoutineTest, WaitsUntilATaskHasCompleted) {
    engine::CompletionSource<int> source;
    int seen = 0;
    engine::RoutineHandle handle = engine::StartRoutine(runner, WaitForTask(source, &seen));
    player.StepFrames(3);
    EXPECT_EQ(seen, 0);
    EXPECT_TRUE(handle.IsRunning());
    source.SetResult(42);
    // One frame is enough both to complete the task and to resume the routine that waits for it.
    player.StepFrames(1);
    EXPECT_EQ(seen, 42);
    EXPECT_FALSE(handle.IsRunning());
}

// ---- Ending routines ----------------------------------------------------------------------------

Routine TouchAfterASecond(Runner* owner, bool* resumed) {
    co_yield engine::WaitForSeconds(1.0);
    *resumed = true;
    owner->calls.push_back("touched");  // would reach a destroyed component
}

TEST_F(RoutineTest, ARoutineOfADestroyedComponentNeverResumes) {
    bool resumed = false;
    engine::RoutineHandle handle =
        engine::StartRoutine(runner, TouchAfterASecond(runner, &resumed));
    // Destroys the owner halfway through the one-second wait, then runs well past its end, so a
    // surviving routine would have had time to resume.
    player.AdvanceSeconds(0.5);
    engine::Object::Destroy(runner);
    player.AdvanceSeconds(2.0);
    EXPECT_FALSE(resumed);
    EXPECT_FALSE(handle.IsRunning());
}

// The first tick happens inside StartRoutine, so after n frames the counter stands at n + 1.
Routine Ticker(int* ticks) {
    for (;;) {
        ++*ticks;
        co_yield nullptr;
    }
}

// Takes a pointer to the handle because the handle is assigned only after StartRoutine has
// returned, and the first pass runs before that. So at must be 2 or more. Stopping does not cut
// the running pass short: it goes on to the co_yield and never gets beyond it.
Routine StopSelfAt(int* ticks, engine::RoutineHandle* self, int at) {
    for (;;) {
        if (++*ticks == at) engine::StopRoutine(*self);
        co_yield nullptr;
        EXPECT_LT(*ticks, at) << "resumed after stopping itself";
    }
}

TEST_F(RoutineTest, StopEndsARoutineWhereItStands) {
    int a = 0, b = 0, own = 0;
    engine::RoutineHandle first = engine::StartRoutine(runner, Ticker(&a));
    engine::RoutineHandle second = engine::StartRoutine(runner, Ticker(&b));
    engine::RoutineHandle self;
    self = engine::StartRoutine(runner, StopSelfAt(&own, &self, 2));
    player.StepFrames(4);
    EXPECT_EQ(own, 2);
    EXPECT_FALSE(self.IsRunning());

    // Stopping reports whether there was a running routine to stop, so the second call returns
    // false. With 1 tick at the start and 4 frames, a stays at 5, while b gains 2 more and reaches
    // 7.
    EXPECT_TRUE(engine::StopRoutine(first));
    EXPECT_FALSE(engine::StopRoutine(first));
    player.StepFrames(2);
    EXPECT_EQ(a, 5);
    EXPECT_EQ(b, 7);
    engine::StopAllRoutines(runner);
    EXPECT_FALSE(second.IsRunning());
    player.StepFrames(2);
    EXPECT_EQ(b, 7);
}

Routine FailAfterAFrame() {
    // Waits first, so that the exception is thrown while the player steps and not inside
    // StartRoutine.
    co_yield nullptr;
    throw std::runtime_error("routine broke");
}

TEST_F(RoutineTest, AnExceptionEndsTheRoutineAndIsLogged) {
    engine::ScopedLogCapture log;
    engine::RoutineHandle handle = engine::StartRoutine(runner, FailAfterAFrame());
    player.StepFrames(1);
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(
        log->Contains("Routine of Runner on \"Runner\" ended with an exception: routine broke"));
}

TEST_F(RoutineTest, StartingWithoutAnOwnerIsRefused) {
    engine::ScopedLogCapture log;
    // A handle comes back even when the start is refused, so callers can query it without a
    // special case.
    engine::RoutineHandle handle = engine::StartRoutine(nullptr, FailAfterAFrame());
    EXPECT_FALSE(handle.IsRunning());
    EXPECT_TRUE(log->Contains("StartRoutine: a routine needs the component that owns it"));
}

// ---- Invoking by name ---------------------------------------------------------------------------

TEST(Invoke, CallsTheNamedMethodAfterADelayOfScaledTime) {
    struct Case {
        const char* what;
        float timeScale;
        double delay;
        std::vector<std::string> calls;  // after 2 s in frames of 0.1 s, started at frame 1
    };
    const std::vector<Case> cases = {
        {"one second", 1.0f, 1.0, {"ShowAlert@11"}},
        {"no delay: the next frame", 1.0f, 0.0, {"ShowAlert@2"}},
        {"time scale 0", 0.0f, 1.0, {}},
    };
    for (const Case& c : cases) {
        // A new player per case starts the frame count afresh. After the first step it is 1, so a
        // delay of 1 s in frames of 0.1 s gives frame 11, and no delay gives frame 2.
        engine::Player local;
        auto* target = engine::SceneObject::Create("Target")->AddComponent<Runner>();
        local.StepFrames(1, 0.1);
        Time::SetTimeScale(c.timeScale);
        engine::Invoke(target, "ShowAlert", c.delay);
        // Holds for a delay of 0 too: the call is queued and not made inside Invoke.
        EXPECT_TRUE(engine::IsInvoking(target, "ShowAlert")) << c.what;
        local.StepFrames(20, 0.1);
        EXPECT_EQ(target->calls, c.calls) << c.what;
    }
}

TEST_F(RoutineTest, CancelInvokeDropsAllOrOneMethod) {
    engine::Invoke(runner, "ShowAlert", 1.0);
    engine::Invoke(runner, "ShowUpdateAlert", 1.0);
    engine::CancelInvoke(runner, "ShowAlert");
    EXPECT_FALSE(engine::IsInvoking(runner, "ShowAlert"));
    // Without a name the question covers all methods of the component, and ShowUpdateAlert is
    // still queued.
    EXPECT_TRUE(engine::IsInvoking(runner));
    player.AdvanceSeconds(1.5);
    EXPECT_EQ(runner->calls, std::vector<std::string>{"ShowUpdateAlert"});

    engine::Invoke(runner, "ShowAlert", 1.0);
    engine::Invoke(runner, "ShowUpdateAlert", 0.5);
    engine::CancelInvoke(runner);
    EXPECT_FALSE(engine::IsInvoking(runner));
    player.AdvanceSeconds(1.5);
    // The one entry is left from the first half; neither of the two new calls was made.
    EXPECT_EQ(runner->calls.size(), 1u);
}

TEST_F(RoutineTest, InvokeRefusesUnknownMethodsAndLogsFailures) {
    engine::ScopedLogCapture log;
    engine::Invoke(runner, "Missing", 0.1);
    // An unknown name is reported by Invoke itself, before any frame runs, and nothing is queued.
    EXPECT_TRUE(log->Contains("has no method named \"Missing\""));
    EXPECT_FALSE(engine::IsInvoking(runner));

    // Explode comes due first, so the later call shows that an exception from one invocation does
    // not stop those after it.
    engine::Invoke(runner, "Explode", 0.1);
    engine::Invoke(runner, "ShowUpdateAlert", 0.2);
    player.AdvanceSeconds(0.5);
    EXPECT_TRUE(log->Contains("kaboom"));
    EXPECT_EQ(runner->calls, std::vector<std::string>{"ShowUpdateAlert"});  // went on
}

TEST_F(RoutineTest, InvocationsOfADestroyedComponentAreDropped) {
    engine::Invoke(runner, "ShowAlert", 1.0);
    engine::Object::Destroy(runner->sceneObject());
    // Compared as a difference because other tests raise the counter too; the runner's own list
    // can't be read once its object is destroyed.
    const int shown = g_alertsShown;
    player.AdvanceSeconds(2.0);
    EXPECT_EQ(g_alertsShown, shown);
}

}  // namespace
