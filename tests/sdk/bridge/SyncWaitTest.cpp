// The waits for a synchronous answer: the blocking poll of the pending table, the worker-thread
// wait and the frame loop's wait. The pause between polls is replaced by one that counts, so no
// test sleeps; where a wait runs on a worker thread, the main thread writes while it polls.

#include <atomic>
#include <future>
#include <thread>

#include "engine/async/Routine.h"
#include "sdk/bridge/ZenkoSDKCallbackPool.h"
#include "tests/sdk/bridge/AdapterTestSupport.h"

namespace {

using bridge_test::AdapterTest;
using bridge_test::CountOf;
using bridge_test::TestAdapter;
using NeboZenkoSDK_Common::ZenkoSDKAdapterBase;
using NeboZenkoSDK_Common::ZenkoSDKCallbackPool;
using Json = JsonAOT::Json;

// Counts pauses afresh for each test. The sleeper is static in ZenkoSDKAdapterBase and captures
// this, so it is installed and taken out within the fixture's life.
class SyncWaitTest : public AdapterTest {
protected:
    void SetUp() override {
        AdapterTest::SetUp();
        ZenkoSDKAdapterBase::SetSyncSleeper([this](std::chrono::milliseconds pause) {
            EXPECT_EQ(pause.count(), ZenkoSDKAdapterBase::SYNC_DURATION);
            // Runs on whichever thread is waiting, hence the atomic. The count goes up before the
            // hook is called, so onSleep gets 1 for the first pause.
            ++sleeps;
            if (onSleep) onSleep(sleeps.load());
        });
    }
    void TearDown() override {
        ZenkoSDKAdapterBase::SetSyncSleeper({});
        AdapterTest::TearDown();
    }

    std::atomic<int> sleeps{0};
    std::function<void(int)> onSleep;  // runs on the waiting thread after each pause
    ZenkoSDKCallbackPool& pool = ZenkoSDKCallbackPool::instance();
};

// The budget is counted in pauses and looked at before the table: with 0 or -4 the entry that is
// already there is not fetched, and the budget comes back as it was. Without an entry, 3 gives
// three pauses and ends at 0; an entry at the first poll leaves 10 untouched.
TEST_F(SyncWaitTest, ThePendingTableIsPolledWithinTheCallersBudget) {
    const struct {
        const char* name;
        std::int32_t id;
        std::optional<Json> entry;  // written before the wait
        std::int32_t duration;
        bool found;
        int sleeps;
        std::int32_t durationAfter;
    } cases[] = {
        {"no budget", 101, Json(1), 0, false, 0, 0},
        {"an entry at the first poll", 102, Json("ready"), 10, true, 0, 10},
        {"no entry", 103, std::nullopt, 3, false, 3, 0},
        {"an entry holding none counts as none", 104, Json(), 2, false, 2, 0},
        {"a negative budget", 105, Json(1), -4, false, 0, -4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sleeps = 0;
        capture->Clear();
        if (c.entry) TestAdapter::SetPendingResult(c.id, *c.entry);
        // A marker that no case stores, so a wait that wrote to its output on a timeout would
        // show.
        Json value = "untouched";
        std::int32_t duration = c.duration;
        Adapter().PendingForAsyncResult(c.id, value, duration);
        EXPECT_EQ(value, c.found ? *c.entry : Json("untouched"));
        EXPECT_EQ(sleeps, c.sleeps);
        EXPECT_EQ(duration, c.durationAfter);
        EXPECT_EQ(HasLine("WARN 等候异步的结果超时"), !c.found);
    }
}

TEST_F(SyncWaitTest, AWorkerThreadSeesAnEntryThatTheMainThreadWritesWhileItWaits) {
    std::promise<void> paused;
    std::promise<void> written;
    std::shared_future<void> go = written.get_future().share();
    onSleep = [&](int n) {
        // Only the second pause takes part in the handshake, because a promise can be fulfilled
        // once and a second set_value() would throw.
        if (n != 2) return;
        paused.set_value();
        go.wait();
    };
    Json value;
    std::int32_t duration = 10;
    std::thread waiter([&] { Adapter().PendingForAsyncResult(201, value, duration); });
    paused.get_future().wait();
    TestAdapter::SetPendingResult(201, Json({{"token", "t0ken-secret"}, {"ok", true}}));
    written.set_value();
    waiter.join();

    EXPECT_EQ(value["ok"], true);
    // The waiter was held in its second pause until the entry was written, so the next poll found
    // it: 10 - 2 = 8.
    EXPECT_EQ(duration, 8);
    EXPECT_TRUE(capture->Contains("成功获取异步的结果:"));
    EXPECT_TRUE(bridge_test::NoLineContains(capture.sink(), "t0ken-secret"));
}

// The number of pauses tells the ways out apart: an id that is not a 32-bit integer is refused
// before any pause, a missing slot ends the wait after one, and a slot that holds none is polled
// through ten.
TEST_F(SyncWaitTest, TheWorkerThreadWaitReadsTheSlotOfA32BitId) {
    pool.SetPBSynchronousCallback(302, Json());  // present, holding none throughout
    const struct {
        const char* name;
        engine::Value id;
        int sleeps;
        const char* lastLine;
    } cases[] = {
        {"a 64-bit id", engine::Value(std::int64_t{5}), 0,
         "DEBUG callback thread for sync return get wrong callbackid:5"},
        {"none", engine::Value(), 0, "DEBUG callback thread for sync return get wrong callbackid:"},
        {"no slot", engine::Value(std::int32_t{301}), 1, "DEBUG do not exists sync return value "},
        {"a slot that stays none", engine::Value(std::int32_t{302}), 10,
         "WARN timeout when fetch sync result:"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sleeps = 0;
        capture->Clear();
        std::thread worker([&] { TestAdapter::_CallbackThread(c.id); });
        worker.join();
        EXPECT_EQ(sleeps, c.sleeps);
        ASSERT_FALSE(Lines().empty());
        EXPECT_EQ(Lines().back(), c.lastLine);
    }
}

TEST_F(SyncWaitTest, TheWorkerThreadWaitEndsWithAValueWrittenWhileItPolls) {
    pool.SetPBSynchronousCallback(303, Json());
    onSleep = [&](int n) {
        // On the waiting thread; the slot map is shared with the main thread's writes below.
        if (n == 3) pool.SetPBSynchronousCallback(303, Json(7));
    };
    std::thread worker([] { TestAdapter::_CallbackThread(engine::Value(std::int32_t{303})); });
    // Writes another slot of the same map while the worker polls 303, so two threads use the pool
    // at once without changing the result.
    for (int i = 0; i < 100; ++i) pool.SetPBSynchronousCallback(304, Json(i));
    worker.join();
    EXPECT_EQ(sleeps, 3);
    EXPECT_TRUE(HasLine("DEBUG fetched callback resu:7"));
    // This wait only reads: the value stays in its slot, whereas the frame loop's wait takes it
    // out.
    bool exists = false;
    EXPECT_EQ(pool.GetPBSynchronousCallbackId(303, exists), Json(7)) << "left as it was";
}

TEST_F(SyncWaitTest, TheFrameLoopWaitHandsOverAValueAndMakesAllTenPasses) {
    constexpr std::int64_t id = 305;
    pool.SetPBSynchronousCallback(id, Json());
    std::vector<Json> found;
    const engine::RoutineHandle routine = engine::StartRoutine(
        &Adapter(), Adapter()._WaitingForCallback(id, [&](const Json& v) { found.push_back(v); }));
    // Frames of 0.125 s: each 0.1 s wait ends in the next frame.
    constexpr double kFrame = 0.125;
    player.StepFrames(2, kFrame);
    EXPECT_TRUE(found.empty());
    pool.SetPBSynchronousCallback(id, Json("done"));
    player.StepFrames(1, kFrame);  // the third pass
    EXPECT_EQ(found, std::vector<Json>{Json("done")});
    // The value has been taken: the slot holds none again but still exists, so later passes do not
    // hand it over a second time.
    bool exists = false;
    EXPECT_TRUE(pool.GetPBSynchronousCallbackId(id, exists).is_null());
    EXPECT_TRUE(exists);

    // 30 frames of 0.125 s are 3.75 s, more than ten waits of 0.1 s need even when each is rounded
    // up to a whole frame. The passes go on after the hand-over and close with the timeout line.
    player.StepFrames(30, kFrame);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(found.size(), 1u);
    EXPECT_EQ(CountOf(Lines(), "DEBUG timeout for receive sync return"), 1u);
    EXPECT_EQ(sleeps, 0) << "the frame loop's wait never blocks";
}

// Unlike the worker thread's wait, this one does not stop at a missing slot; it looks again on
// each of its ten passes.
TEST_F(SyncWaitTest, TheFrameLoopWaitLogsAMissingSlotOnEveryPass) {
    const engine::RoutineHandle routine =
        engine::StartRoutine(&Adapter(), Adapter()._WaitingForCallback(306));
    player.StepFrames(40, 0.125);
    EXPECT_FALSE(routine.IsRunning());
    EXPECT_EQ(CountOf(Lines(), "DEBUG do not exists sync return value "), 10u);
}

}  // namespace
