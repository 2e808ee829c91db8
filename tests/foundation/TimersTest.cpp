/*
 * Steps a player frame by frame and checks in which frames one-shot and repeating timers run their
 * tasks. The fixture sets up the scheduler, hands out tasks that note their frame in a shared
 * list, and moves time on by a fixed quarter second per pass. Cases in a table share that list,
 * the log capture and the global time scale, so each one clears or restores them. The tick counter
 * is tested apart from this, fed from a list of numbers instead of a clock.
 */
#include "foundation/AppTick.h"
#include "foundation/Timers.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/core/Time.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using namespace LumoFramework;
using engine::LogLevel;
using engine::Time;

constexpr double kFrame = 0.25;  // exact in binary, so that the timers count down exactly

class Timers : public foundationtest::PlayerTest {
protected:
    void SetUp() override {
        // The scheduler must be there before a timer is made. If it isn't, the assertion in SetUp
        // keeps the test body from running.
        SingletonMgr::Initialize();
        ASSERT_NE(SchedulerMgr::Inst(), nullptr);
    }

    void Pass(int passes = 1) { player.StepFrames(passes, kFrame); }

    // A task that notes the frame, counted from now, in which it ran; it throws when asked.
    SchedulerAction NotePass(bool throws = false) {
        // The frame is taken when the task is made, not when it runs. The next stepped frame is
        // therefore 1, and a task run straight away would note 0.
        const int start = Time::frameCount();
        return [this, start, throws] {
            // Noted before the throw, so that a broken task still shows when it ran.
            passes.push_back(Time::frameCount() - start);
            if (throws) throw std::runtime_error("timer task broke");
        };
    }

    std::vector<int> passes;
};

TEST_F(Timers, ADelayTimerRunsOnceWhenItsScaledDelayIsUsedUp) {
    struct Case {
        const char* what;
        float delay;
        float timeScale;
        bool throws;
        std::vector<int> passes;  // counted from 1, over six passes
    };
    // Each pass uses up 0.25 s times the time scale. A delay of 0.3 has 0.05 left after the first
    // pass and so runs in the second; a delay of 1 at scale 2 loses 0.5 per pass and also runs in
    // the second. A delay of 0 waits for the first pass instead of running inside Delay.
    const Case cases[] = {
        {"after its delay", 0.5f, 1.f, false, {2}},
        {"delay not a whole frame", 0.3f, 1.f, false, {2}},
        {"delay 0 in the first frame", 0.f, 1.f, false, {1}},
        {"delay 0 even at time scale 0", 0.f, 0.f, false, {1}},
        {"never at time scale 0", 0.5f, 0.f, false, {}},
        {"sooner at time scale 2", 1.f, 2.f, false, {2}},
        {"negative delay in the first frame", -1.f, 1.f, false, {1}},
        {"a throwing task still runs once", 0.25f, 1.f, true, {1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        passes.clear();
        capture->Clear();
        Time::SetTimeScale(c.timeScale);
        // Held weakly, so that the test itself doesn't keep the timer alive and spoil the check on
        // who owns it.
        std::weak_ptr<DelayTimer> timer = DelayTimer::Delay(c.delay, NotePass(c.throws));
        Pass(6);
        EXPECT_EQ(passes, c.passes);
        // The task's exception ends up in the log and doesn't come out of Pass.
        EXPECT_EQ(capture->Has(LogLevel::Error, "timer task broke"), c.throws);
        // Kept alive by the scheduler only while it waits: fired, it is gone.
        EXPECT_EQ(timer.expired(), !c.passes.empty());
        // At time scale 0 the timer is still waiting here. Left alone, it would count down in the
        // next case and add to that case's passes.
        if (auto waiting = timer.lock()) waiting->Dispose();
        Time::SetTimeScale(1.f);
    }
}

TEST_F(Timers, ADisposedDelayTimerNeverRunsAndDisposesOnce) {
    // 0.5 s takes two passes, so the timer is disposed of after one, halfway through its wait. The
    // second Dispose must do nothing.
    const std::shared_ptr<DelayTimer> early = DelayTimer::Delay(0.5f, NotePass());
    Pass();
    early->Dispose();
    early->Dispose();
    Pass(4);
    EXPECT_TRUE(passes.empty());

    // Disposed from inside its own task, then by itself: still one run.
    std::shared_ptr<DelayTimer> self;
    const SchedulerAction note = NotePass();
    // The task sees the variable by reference. That works because it first runs in a later pass,
    // when the assignment is done.
    self = DelayTimer::Delay(0.25f, [&self, note] {
        note();
        self->Dispose();
    });
    Pass(3);
    EXPECT_EQ(passes, std::vector<int>{1});
}

TEST_F(Timers, ARepeatedTimerRunsEveryIntervalOfScaledTimeTimesItsSpeed) {
    struct Case {
        const char* what;
        float delay;
        float interval;
        float speed;
        float timeScale;
        bool throws;
        std::vector<int> passes;  // counted from 1, over eight passes
    };
    // Overshoot: with an interval of 0.3 the task runs in pass 2, at 0.5 s, and the countdown
    // starts again from the full 0.3. Carrying the extra 0.2 over would make it run in pass 3
    // already. An interval of 0.1 fits twice into a pass, yet the task runs once.
    const Case cases[] = {
        {"every interval", 1.f, 1.f, 1.f, 1.f, false, {4, 8}},
        {"speed 2 twice as often", 1.f, 1.f, 2.f, 1.f, false, {2, 4, 6, 8}},
        {"speed 0 never", 1.f, 1.f, 0.f, 1.f, false, {}},
        {"time scale 0 never", 1.f, 1.f, 1.f, 0.f, false, {}},
        {"time scale 2 twice as often", 1.f, 1.f, 1.f, 2.f, false, {2, 4, 6, 8}},
        {"first after its delay", 0.25f, 1.f, 1.f, 1.f, false, {1, 5}},
        {"drops its overshoot", 0.3f, 0.3f, 1.f, 1.f, false, {2, 4, 6, 8}},
        {"at most once per frame", 0.1f, 0.1f, 1.f, 1.f, false, {1, 2, 3, 4, 5, 6, 7, 8}},
        {"a throwing task keeps repeating", 0.5f, 0.5f, 1.f, 1.f, true, {2, 4, 6, 8}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        passes.clear();
        capture->Clear();
        Time::SetTimeScale(c.timeScale);
        const std::shared_ptr<RepeatedTimer> timer =
            RepeatedTimer::Repeat(c.delay, c.interval, NotePass(c.throws));
        // Set before the first pass, so the speed holds for the first delay as well as for the
        // intervals.
        timer->SetSpeed(c.speed);
        Pass(8);
        EXPECT_EQ(passes, c.passes);
        EXPECT_EQ(capture->Count(LogLevel::Error), c.throws ? c.passes.size() : 0u);
        // A repeating timer doesn't end by itself, and without this it would go on running in the
        // next case.
        timer->Dispose();
        Time::SetTimeScale(1.f);
    }
}

TEST_F(Timers, ARepeatedTimerReportsItsTimesAndFollowsASpeedChange) {
    // Without a separate delay the interval also serves as the first wait: 1 s, of which 0.75 is
    // left after one pass.
    const std::shared_ptr<RepeatedTimer> timer = RepeatedTimer::Repeat(1.f, NotePass());
    EXPECT_EQ(timer->Speed(), 1.f);
    EXPECT_EQ(timer->RepeatTime(), 1.f);
    Pass();
    EXPECT_EQ(timer->LeftTime(), 0.75f);

    timer->SetSpeed(3.f);  // 0.75 s to go, at 0.75 s per pass
    Pass();
    EXPECT_EQ(passes, std::vector<int>{2});
    // The new countdown is a full interval. Speed changes how fast it is used up, not the time
    // reported.
    EXPECT_EQ(timer->LeftTime(), 1.f);
    timer->Dispose();
}

TEST_F(Timers, ARepeatedTimerWhoseTaskHoldsItIsFreedOnceItDisposesItself) {
    const SchedulerAction note = NotePass();
    // This makes a ring: the timer owns its task, the task owns the holder, and the holder owns
    // the timer. It is freed only if disposing makes the timer let go of its task.
    auto holder = std::make_shared<std::shared_ptr<RepeatedTimer>>();
    *holder = RepeatedTimer::Repeat(0.25f, [note, holder] {
        note();
        (*holder)->Dispose();
    });
    const std::weak_ptr<RepeatedTimer> timer = *holder;
    Pass(3);
    EXPECT_EQ(passes, std::vector<int>{1});

    holder.reset();
    EXPECT_TRUE(timer.expired());
}

TEST(AppTick, CountsTheStepsOfTheTickAcrossItsWrap) {
    constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
    struct Case {
        const char* what;
        std::vector<std::int32_t> ticks;   // the first is read at creation
        std::vector<std::int32_t> counts;  // what each later Get() yields
    };
    // In the wrap case the ticks go from the largest to the smallest number, and that step adds
    // nothing: the count stays 1, and ten ticks later it is 11, not 12. In the last case the count
    // itself is at the maximum, so one more tick turns it into the minimum.
    const Case cases[] = {
        {"milliseconds since creation", {1000, 1000, 1005, 1105}, {0, 5, 105}},
        {"from a negative tick to 0 is no wrap", {-2, -1, 0, 1}, {1, 2, 3}},
        {"the wrap past the largest tick counts one short",
         {kMax - 1, kMax, kMin, kMin + 10},
         {1, 1, 11}},
        {"the count wraps too", {0, kMax, kMin, kMin + 1}, {kMax, kMax, kMin}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::size_t next = 0;
        // The constructor takes the first tick and each Get one more, so the loop below ends just
        // as the list runs out.
        AppTick tick([&c, &next] { return c.ticks[next++]; });
        std::vector<std::int32_t> counts;
        while (next < c.ticks.size()) counts.push_back(tick.Get());
        EXPECT_EQ(counts, c.counts);
    }
}

TEST(AppTick, TheSharedCountNeverGoesBack) {
    const std::int32_t first = AppTick::Count();
    EXPECT_GE(first, 0);
    EXPECT_GE(AppTick::Count(), first);
}

}  // namespace
