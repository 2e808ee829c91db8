/*
 * Drives CountDownMgr on a simulated player and checks when, and with what values, its timers call
 * back. An added timer is pending until a pass of the manager's loop takes it over, and the loop
 * runs only once the manager is registered, so the tests register before they expect callbacks.
 * Calls are collected in a Recorder and compared with the expected residue, elapsed and total.
 * Time is moved by stepping frames or seconds on the player, so nothing happens between two steps
 * except what a call does at once.
 */
#include "foundation/CountDownMgr.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <unordered_set>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Time.h"
#include "foundation/MgrCenter.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using engine::LogLevel;
using LumoFramework::CountDownMgr;
using LumoFramework::MgrCenter;
using LumoFramework::SingletonMgr;
using LumoFramework::TimerCallback;

// One callback: the arguments and the real time it came at.
struct Call {
    double residue;
    double elapsed;
    double total;
    double at;
};

class Recorder {
public:
    void OnTick(double residue, double elapsed, double total) {
        calls.push_back({residue, elapsed, total, engine::Time::realtimeSinceStartupAsDouble()});
    }
    // Callbacks made from one recorder count as the same callback, since they name the same object
    // and method; OneTimerPerCallback relies on this. The recorder has to outlive any timer that
    // can still call it.
    TimerCallback Callback() { return TimerCallback(this, &Recorder::OnTick); }

    std::vector<Call> calls;
};

void ExpectCall(const Call& call, double residue, double elapsed, double total) {
    constexpr double kPass = 0.04;  // a pass comes at most this late (33 ms, whole frames)
    EXPECT_NEAR(call.residue, residue, kPass);
    EXPECT_NEAR(call.elapsed, elapsed, kPass);
    // The total is handed through unchanged and compared exactly, while residue and elapsed depend
    // on the frame in which the pass came.
    EXPECT_EQ(call.total, total);
}

class CountDownTest : public foundationtest::PlayerTest {
protected:
    // Gets the manager without registering it, so that a test can also add timers before the loop
    // starts.
    void SetUp() override {
        SingletonMgr::Initialize();
        timers = CountDownMgr::Inst();
        ASSERT_NE(timers, nullptr);
    }

    // Registers the manager with the centre, as the game does; its loop runs from then on.
    void Register() {
        engine::Task<bool> registered = MgrCenter::Inst()->Register(timers.get());
        // The task must be complete on return: no frame is stepped here that could finish it, and
        // its result is read next.
        ASSERT_TRUE(registered.IsCompleted());
        EXPECT_TRUE(registered.Result());
    }

    std::shared_ptr<CountDownMgr> timers;
    Recorder recorder;
};

TEST_F(CountDownTest, FiveSecondsWithAnIntervalOfOneCallBackEverySecondThenEnd) {
    Register();
    std::int32_t guid = 0;
    // In this five-argument form the final true asks for a callback at once, not for repetition:
    // the timer still ends after 5 seconds.
    ASSERT_TRUE(timers->Add(&guid, 5.0, 1.0, recorder.Callback(), true));
    EXPECT_NE(guid, 0);
    ASSERT_EQ(recorder.calls.size(), 1u);  // the start callback, at once
    EXPECT_EQ(recorder.calls[0].residue, 5.0);
    EXPECT_EQ(recorder.calls[0].elapsed, 0.0);
    EXPECT_EQ(recorder.calls[0].total, 5.0);

    player.AdvanceSeconds(6.0);
    // One start call, four interval calls at 1 to 4 seconds and the end at 5. The interval that
    // falls due at 5 gives no call of its own, and the sixth second would reveal a surplus one.
    ASSERT_EQ(recorder.calls.size(), 6u);
    for (int second = 1; second <= 4; ++second) {
        SCOPED_TRACE(second);
        const Call& call = recorder.calls[static_cast<std::size_t>(second)];
        ExpectCall(call, 5.0 - second, second, 5.0);
        EXPECT_NEAR(call.at - recorder.calls[0].at, second, 0.04);
    }
    // The end is given exactly.
    EXPECT_EQ(recorder.calls[5].residue, 0.0);
    EXPECT_EQ(recorder.calls[5].elapsed, 5.0);
    EXPECT_EQ(recorder.calls[5].total, 5.0);
    EXPECT_EQ(timers->AtCount(), 0);
    EXPECT_FALSE(timers->Remove(guid));
}

TEST_F(CountDownTest, TimerCallbackTimesForTheKindsOfTimer) {
    struct Case {
        const char* name;
        double total;
        double interval;
        bool forever;
        double run;
        std::vector<std::array<double, 3>> calls;  // residue, elapsed, total
    };
    // The runs stop well away from a due time, so a late pass cannot change the count. The
    // repeating timer is due at 1, 2, 3 and 4 within 4.5 seconds. With total 0 the residue is 0
    // minus the elapsed time, hence -1, -2 and -3.
    const Case cases[] = {
        {"interval = total: one call at the end", 5, 5, false, 7, {{0, 5, 5}}},
        {"forever: starts over", 2, 1, true, 4.5, {{1, 1, 2}, {0, 2, 2}, {1, 1, 2}, {0, 2, 2}}},
        {"total 0 never ends", 0, 1, false, 3.5, {{-1, 1, 0}, {-2, 2, 0}, {-3, 3, 0}}},
    };
    Register();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Recorder own;
        std::int32_t guid = 0;
        // Here the fifth argument makes the timer repeat and the sixth turns the start callback
        // off, so the list holds interval and end calls alone.
        ASSERT_TRUE(timers->Add(&guid, c.total, c.interval, own.Callback(), c.forever, false));
        player.AdvanceSeconds(c.run);
        ASSERT_EQ(own.calls.size(), c.calls.size());
        for (std::size_t i = 0; i < c.calls.size(); ++i) {
            ExpectCall(own.calls[i], c.calls[i][0], c.calls[i][1], c.calls[i][2]);
        }
        // Removal takes effect at the next pass, so a few frames follow before the recorder goes
        // out of scope. Two of these timers would otherwise go on calling it.
        timers->Remove(guid);
        player.StepFrames(3);
    }
}

TEST_F(CountDownTest, QueriesSeeOnlyRunningTimers) {
    Register();
    std::int32_t guid = 0;
    ASSERT_TRUE(timers->Add(&guid, 5.0, recorder.Callback()));
    EXPECT_EQ(timers->GetRemainTime(guid), 0);  // pending until the next pass
    EXPECT_FALSE(timers->Restart(guid));
    EXPECT_FALSE(timers->SetElapseTime(guid, 1));
    EXPECT_FALSE(timers->ForceToEndTime(guid));
    player.StepFrames(3);
    // Up to three frames may already have been counted down, hence the wider tolerance.
    EXPECT_NEAR(timers->GetRemainTime(guid), 5.0, 0.06);

    // Setting the elapsed time lasts beyond the next pass.
    ASSERT_TRUE(timers->SetElapseTime(guid, 3.0));
    // Exact, 5 - 3 = 2, because no pass has come in between.
    EXPECT_EQ(timers->GetRemainTime(guid), 2.0);
    player.StepFrames(3);
    EXPECT_NEAR(timers->GetRemainTime(guid), 2.0, 0.06);
    ASSERT_TRUE(timers->Restart(guid));
    player.StepFrames(3);
    EXPECT_NEAR(timers->GetRemainTime(guid), 5.0, 0.06);

    // The end callback comes from inside this call, with the exact end values. The six seconds
    // that follow must not bring a second one, although the timer's own end would fall within
    // them.
    ASSERT_TRUE(timers->ForceToEndTime(guid));
    ASSERT_EQ(recorder.calls.size(), 1u);  // at once
    EXPECT_EQ(recorder.calls[0].residue, 0.0);
    EXPECT_EQ(recorder.calls[0].elapsed, 5.0);
    player.AdvanceSeconds(6.0);
    EXPECT_EQ(recorder.calls.size(), 1u);
    EXPECT_EQ(timers->AtCount(), 0);
}

TEST_F(CountDownTest, RemovalTakesEffectAtTheNextPass) {
    Register();
    std::int32_t pending = 0;
    ASSERT_TRUE(timers->Add(&pending, 1.0, recorder.Callback()));
    // The pointer form sets the caller's guid to 0 when it succeeds; the unknown guid below fails
    // and keeps its 12345.
    EXPECT_TRUE(timers->Remove(&pending));
    EXPECT_EQ(pending, 0);
    EXPECT_TRUE(timers->Remove(0));
    EXPECT_TRUE(timers->Remove(&pending));  // guid 0 is nothing to remove
    EXPECT_FALSE(timers->Remove(12345));
    std::int32_t unknown = 12345;
    EXPECT_FALSE(timers->Remove(&unknown));
    EXPECT_EQ(unknown, 12345);

    std::int32_t running = 0;
    ASSERT_TRUE(timers->Add(&running, 1.0, recorder.Callback()));
    player.StepFrames(3);
    EXPECT_EQ(timers->AtCount(), 1);
    EXPECT_TRUE(timers->Remove(running));
    // Both timers, the one removed while pending and the one removed while running, would have
    // ended within these two seconds.
    player.AdvanceSeconds(2.0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(timers->AtCount(), 0);
}

TEST_F(CountDownTest, TheThousandAndFirstRunningTimerIsRefused) {
    Register();
    std::unordered_set<std::int32_t> guids;
    for (int i = 0; i < 1000; ++i) {
        std::int32_t guid = 0;
        // The guid form accepts an empty callback, which the form keyed by callback refuses. Sixty
        // seconds keep the timers from ending during the test.
        ASSERT_TRUE(timers->Add(&guid, 60.0, TimerCallback()));
        guids.insert(guid);
    }
    EXPECT_EQ(guids.size(), 1000u);
    EXPECT_FALSE(guids.contains(0));
    // Lets a pass turn the pending timers into running ones before the limit is tried.
    player.StepFrames(3);
    EXPECT_EQ(timers->AtCount(), 1000);

    // Starts at 7 to show that a refused Add writes 0 into the caller's guid.
    std::int32_t refused = 7;
    EXPECT_FALSE(timers->Add(&refused, 1.0, recorder.Callback(), true));
    EXPECT_EQ(refused, 0);
    EXPECT_TRUE(capture->Has(LogLevel::Error, "已经达到可同时倒计时上限 请确认"));
    EXPECT_TRUE(recorder.calls.empty());  // nothing was created, nothing called back
    EXPECT_FALSE(timers->Add(recorder.Callback(), 1.0));
    // A refused Add must not leave the callback mapped, or a later Add with it would be turned
    // down as a duplicate.
    EXPECT_FALSE(timers->ExistTimerCallback(recorder.Callback()));
}

TEST_F(CountDownTest, NoTimerRunsBeforeTheManagerIsRegistered) {
    std::int32_t early = 0;
    ASSERT_TRUE(timers->Add(&early, 1.0, 0.5, recorder.Callback()));
    player.AdvanceSeconds(3.0);
    EXPECT_TRUE(recorder.calls.empty());

    Register();  // discards what was added before
    // Had registration kept the early timer, its one second would run out here.
    player.AdvanceSeconds(3.0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_EQ(timers->AtCount(), 0);
    EXPECT_FALSE(timers->Remove(early));
}

TEST_F(CountDownTest, NoPassRunsAtTimeScaleZeroAndEndedTimersEndAtTheFirstPassAfter) {
    Register();
    Recorder other;
    ASSERT_TRUE(timers->Add(2.0, recorder.Callback()));
    ASSERT_TRUE(timers->Add(10.0, 1.0, other.Callback()));
    player.StepFrames(3);
    engine::Time::SetTimeScale(0);
    // The passes stop but the timers' time goes on: afterwards the 2-second timer is overdue and
    // the other one has five interval calls due.
    player.AdvanceSeconds(5.0);
    EXPECT_TRUE(recorder.calls.empty());
    EXPECT_TRUE(other.calls.empty());

    engine::Time::SetTimeScale(1);
    // Steps single frames and stops at the first pass, since a further pass would add another
    // catch-up call and spoil the count of 1 below.
    for (int frame = 0; frame < 3 && recorder.calls.empty(); ++frame) player.StepFrames(1);
    ASSERT_EQ(recorder.calls.size(), 1u);  // at the first pass
    EXPECT_EQ(recorder.calls[0].residue, 0.0);
    // The interval callbacks catch up one per pass, and passes are two frames apart.
    ASSERT_EQ(other.calls.size(), 1u);
    // Four frames hold two passes with one catch-up call each: 1 + 2 = 3.
    player.StepFrames(4);
    EXPECT_EQ(other.calls.size(), 3u);
}

TEST_F(CountDownTest, OneTimerPerCallback) {
    Register();
    const TimerCallback callback = recorder.Callback();
    ASSERT_TRUE(timers->Add(callback, 1.0));
    EXPECT_TRUE(timers->ExistTimerCallback(recorder.Callback()));  // the same method and object
    const std::int32_t guid = timers->GetTimerCallbackGuid(callback);
    EXPECT_NE(guid, 0);
    // Refused although total and interval differ, because the callback alone is the key.
    EXPECT_FALSE(timers->Add(callback, 2.0, 0.5, true));
    EXPECT_TRUE(capture->Has(
        LogLevel::Error, "当前回调已存在 不能重复添加 如果想重复添加请使用另外一个API 使用GUID"));
    EXPECT_FALSE(timers->Add(TimerCallback(), 1.0));
    EXPECT_TRUE(capture->Has(LogLevel::Error, "<color=red> 必须有callback </color>"));

    player.StepFrames(3);
    EXPECT_NEAR(timers->GetRemainTime(callback), 1.0, 0.06);
    player.AdvanceSeconds(1.5);
    ASSERT_EQ(recorder.calls.size(), 1u);
    // Ended and removed, but still mapped until Remove(callback).
    EXPECT_TRUE(timers->ExistTimerCallback(callback));
    EXPECT_EQ(timers->GetRemainTime(callback), 0);
    EXPECT_FALSE(timers->Restart(callback));
    // The leftover mapping blocks a new timer even though the old one has ended, so a caller has
    // to remove the callback before adding it again.
    EXPECT_FALSE(timers->Add(callback, 1.0));

    EXPECT_TRUE(timers->Remove(callback));
    EXPECT_FALSE(timers->Remove(callback));
    EXPECT_FALSE(timers->ExistTimerCallback(callback));
    EXPECT_EQ(timers->GetTimerCallbackGuid(callback), 0);
    EXPECT_TRUE(timers->Add(callback, 1.0, 1.0, true, true));
    // One call from the end of the first timer and one start call from the Add just above.
    EXPECT_EQ(recorder.calls.size(), 2u);
}

TEST_F(CountDownTest, AThrowingCallbackIsLoggedAndThePassGoesOn) {
    Register();
    const TimerCallback throwing = [](double, double, double) {
        throw std::runtime_error("tick broke");
    };
    ASSERT_TRUE(timers->Add(0.0, 0.1, throwing));
    ASSERT_TRUE(timers->Add(0.0, 0.1, recorder.Callback()));
    player.AdvanceSeconds(1.0);
    EXPECT_TRUE(capture->Contains("tick broke"));
    // Ten intervals fit into one second; late passes may cost a couple, so eight is the least
    // accepted.
    EXPECT_GE(recorder.calls.size(), 8u);
}

TEST_F(CountDownTest, CallbacksMayAddAndRemoveTimers) {
    Register();
    std::int32_t self = 0;
    Recorder added;
    int ticks = 0;
    const TimerCallback chaining = [&](double, double, double) {
        // Changes the timers from inside a pass, including the one being called. With total 0 it
        // would never end by itself and would tick about twenty times in two seconds, so a count
        // of 1 shows that the removal worked.
        if (++ticks == 1) {
            timers->Add(1.0, added.Callback());
            timers->Remove(&self);
        }
    };
    ASSERT_TRUE(timers->Add(&self, 0.0, 0.1, chaining));
    player.AdvanceSeconds(2.0);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(self, 0);
    EXPECT_EQ(added.calls.size(), 1u);
}

TEST_F(CountDownTest, TheLoopEndsWhenTheManagerIsDisposed) {
    Register();
    // A timer with total 0 has no end of its own, so only the disposal can stop its calls.
    ASSERT_TRUE(timers->Add(0.0, 0.1, recorder.Callback()));
    player.AdvanceSeconds(0.5);
    const std::size_t before = recorder.calls.size();
    EXPECT_GT(before, 0u);
    EXPECT_TRUE(CountDownMgr::DisposeInst());
    player.AdvanceSeconds(1.0);
    EXPECT_EQ(recorder.calls.size(), before);
}

}  // namespace
