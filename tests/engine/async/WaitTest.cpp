/*
 * Checks the waits that tie coroutines to the frame loop: delays on three clocks, single frames,
 * polled conditions, cancellation by token and a guard bound to an owner. Each test starts a wait,
 * moves the player on by frames or virtual seconds, and looks at the state of the task around the
 * moment when it should end. The two table tests outside the fixture build a new player for every
 * case, so that no clock or pending wait carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <thread>

#include "AsyncTestSupport.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Time.h"

namespace {

using asynctest::AsyncTest;
using engine::Task;
using engine::Time;

class WaitTest : public AsyncTest {};

// ---- Delays -------------------------------------------------------------------------------------

TEST(Delay, CountsTheRightClock) {
    enum class Kind { Scaled, Unscaled, Realtime };
    struct Case {
        const char* what;
        Kind kind;
        // Game seconds per virtual second. At scale 2 a scaled delay of 2 seconds lasts 2 / 2 = 1
        // virtual second, so it is still pending at 0.99 and done at 1.0.
        float timeScale;
        double pendingAt;  // virtual seconds after which the delay still waits
        double doneAt;     // ... and after which it has completed (< 0: never, within 10 s)
    };
    const Case cases[] = {
        {"2 scaled seconds", Kind::Scaled, 1.0f, 1.99, 2.0},
        {"2 scaled seconds at double speed", Kind::Scaled, 2.0f, 0.99, 1.0},
        {"2 scaled seconds at time scale 0", Kind::Scaled, 0.0f, 10.0, -1.0},
        {"2 unscaled seconds at time scale 0", Kind::Unscaled, 0.0f, 1.99, 2.0},
        {"2 real seconds at time scale 0", Kind::Realtime, 0.0f, 1.99, 2.0},
    };
    for (const Case& c : cases) {
        engine::Player player;
        player.StepFrames(1);
        Time::SetTimeScale(c.timeScale);
        Task<void> delay = c.kind == Kind::Scaled     ? engine::Delay(2.0)
                           : c.kind == Kind::Unscaled ? engine::DelayUnscaled(2.0)
                                                      : engine::DelayRealtime(2.0);
        player.AdvanceSeconds(c.pendingAt);
        EXPECT_FALSE(delay.IsCompleted()) << c.what;
        if (c.doneAt < 0) continue;
        // Only the remainder is added, for example 2.0 - 1.99 = 0.01 s, which checks the end of
        // the delay closely from both sides.
        player.AdvanceSeconds(c.doneAt - c.pendingAt);
        EXPECT_TRUE(delay.IsCompleted()) << c.what;
        EXPECT_FALSE(delay.IsFaulted()) << c.what;
    }
}

TEST_F(WaitTest, NoTimeCompletesAtOnceAndNotANumberIsRefused) {
    engine::ScopedLogCapture log;
    // No frame is stepped before the checks, so zero and negative times must complete inside the
    // call, and without an error in the log.
    Task<void> zero = engine::Delay(0.0);
    Task<void> negative = engine::DelayRealtime(-1.0);
    EXPECT_TRUE(zero.IsCompleted());
    EXPECT_TRUE(negative.IsCompleted());
    EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u);

    // Comparisons with NaN are false, so a plain check for the time having come might never hold.
    // The wait therefore ends at once with a logged error and without a fault, and the awaiting
    // code goes on.
    Task<void> nan = engine::Delay(std::numeric_limits<double>::quiet_NaN());
    EXPECT_TRUE(nan.IsCompleted());
    EXPECT_FALSE(nan.IsFaulted());
    EXPECT_TRUE(log->Contains("Delay: the time is not a finite number"));
}

TEST_F(WaitTest, NextFrameIsExactlyOneFrame) {
    Task<void> next = engine::NextFrame();
    EXPECT_FALSE(next.IsCompleted());
    player.StepFrames(1);
    EXPECT_TRUE(next.IsCompleted());
}

TEST_F(WaitTest, WaitUntilChecksAtOnceThenOncePerFrame) {
    int checks = 0;
    int openAt = 3;  // the check number from which the condition holds
    // Counts its own calls and captures by reference, so the test can reset the count and move the
    // opening check for its second part.
    std::function<bool()> open = [&] { return ++checks >= openAt; };
    Task<void> wait = engine::WaitUntil(open);
    EXPECT_EQ(checks, 1);  // checked at once
    player.StepFrames(1);
    EXPECT_EQ(checks, 2);
    EXPECT_FALSE(wait.IsCompleted());
    player.StepFrames(1);
    EXPECT_EQ(checks, 3);
    EXPECT_TRUE(wait.IsCompleted());
    player.StepFrames(2);
    EXPECT_EQ(checks, 3);  // no checks once it holds

    checks = 0;
    // The condition now holds at the first check, which happens inside the call, so no frame is
    // needed.
    openAt = 1;
    Task<void> already = engine::WaitUntil(open);
    EXPECT_TRUE(already.IsCompleted());
}

TEST_F(WaitTest, WaitUntilEndsWithThePredicatesException) {
    int checks = 0;
    std::function<bool()> fails = [&]() -> bool {
        // The first check, made inside the call, returns false. The second comes one frame later
        // and throws from the frame loop, where the exception has to end up in the task instead of
        // escaping from StepFrames.
        if (++checks == 2) throw std::runtime_error("sensor broke");
        return false;
    };
    Task<void> wait = engine::WaitUntil(fails);
    player.StepFrames(1);
    ASSERT_TRUE(wait.IsFaulted());
    EXPECT_THROW(wait.Result(), std::runtime_error);
}

// ---- Cancellation -------------------------------------------------------------------------------

Task<std::string> TellCancellationApart(engine::CancellationToken token) {
    // Handlers are tried in order, so the specific one for OperationCanceled stands before the
    // general one; a cancellation then cannot be reported as a failure.
    try {
        co_await engine::Delay(5.0, token);
    } catch (const engine::OperationCanceled&) {
        co_return "canceled";
    } catch (const std::exception&) {
        co_return "failed";
    }
    co_return "completed";
}

TEST(Cancellation, EndsAPendingDelayWithOperationCanceled) {
    enum class When { BeforeTheWait, WhilePending, FromAnotherThread, Never };
    struct Case {
        const char* what;
        When when;
        const char* outcome;
    };
    const Case cases[] = {
        {"cancelled while pending", When::WhilePending, "canceled"},
        {"cancelled from another thread", When::FromAnotherThread, "canceled"},
        {"cancelled before the wait began", When::BeforeTheWait, "canceled"},
        {"never cancelled", When::Never, "completed"},
    };
    for (const Case& c : cases) {
        engine::Player player;
        engine::CancellationSource cancel;
        if (c.when == When::BeforeTheWait) cancel.Cancel();
        Task<std::string> task = TellCancellationApart(cancel.Token());
        player.AdvanceSeconds(1.0);
        if (c.when == When::WhilePending) cancel.Cancel();
        // Joining at once means that the cancellation is complete before the next frame, so this
        // case does not depend on thread timing.
        if (c.when == When::FromAnotherThread) std::thread([&cancel] { cancel.Cancel(); }).join();
        player.StepFrames(1);
        if (c.when == When::Never) {
            EXPECT_FALSE(task.IsCompleted()) << c.what;
            // Together with the first second and the single frame, this brings the time past the 5
            // seconds of the delay.
            player.AdvanceSeconds(4.0);
        }
        ASSERT_TRUE(task.IsCompleted()) << c.what;
        EXPECT_EQ(task.Result(), c.outcome) << c.what;
    }
}

TEST_F(WaitTest, ACancelledTaskReportsItselfAsCancelled) {
    engine::CancellationSource cancel;
    Task<void> delay = engine::Delay(5.0, cancel.Token());
    cancel.Cancel();
    EXPECT_FALSE(delay.IsCompleted());  // noticed in the update phase, not on the cancelling call
    player.StepFrames(1);
    EXPECT_TRUE(delay.IsCanceled());
    // Canceled and faulted are separate end states: a cancelled task is not a faulted one,
    // although its Result() throws as well.
    EXPECT_FALSE(delay.IsFaulted());
    EXPECT_THROW(delay.Result(), engine::OperationCanceled);
}

// ---- Guarding a wait by its owner ---------------------------------------------------------------

class Door : public engine::Component {
public:
    Task<void> OpenLaterAsync(int* opened) {
        // When the owner is destroyed, the guard throws OwnerDestroyed out of this co_await, so
        // nothing after it runs and no member is touched.
        co_await engine::Guard(this, engine::Delay(1.0));
        ++*opened;
        m_open = true;  // would touch a destroyed door without the guard
    }
    bool m_open = false;
};

TEST_F(WaitTest, GuardEndsTheCoroutineWhenItsOwnerIsDestroyed) {
    struct Case {
        const char* what;
        bool destroy;
        int opened;
    };
    const Case cases[] = {{"owner lives", false, 1}, {"owner destroyed meanwhile", true, 0}};
    for (const Case& c : cases) {
        engine::ScopedLogCapture log;
        auto* door = engine::SceneObject::Create("Door")->AddComponent<Door>();
        int opened = 0;
        Task<void> task = door->OpenLaterAsync(&opened);
        player.AdvanceSeconds(0.5);
        // Half of the one-second delay has passed here, so the owner goes away in the middle of
        // the wait. The door pointer must not be used after this.
        if (c.destroy) engine::Object::Destroy(door->sceneObject());
        player.AdvanceSeconds(1.0);
        EXPECT_EQ(opened, c.opened) << c.what;
        ASSERT_TRUE(task.IsCompleted()) << c.what;
        // OwnerDestroyed counts as a cancellation, not as a fault.
        EXPECT_EQ(task.IsCanceled(), c.destroy) << c.what;
        if (c.destroy) {
            EXPECT_THROW(task.Result(), engine::OwnerDestroyed) << c.what;
        }
        // Letting go of the task must leave the log without errors in both cases, since losing the
        // owner is an expected way for a wait to end.
        task.Forget();
        EXPECT_EQ(log->Count(engine::LogLevel::Error), 0u) << c.what;
    }
}

}  // namespace
