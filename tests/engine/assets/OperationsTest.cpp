// The asset system's operations: the time slice they share per frame, priorities, completion
// callbacks and tasks, and what becomes of them when the Player ends.

#include <gtest/gtest.h>

#include <chrono>
#include <stdexcept>

#include "engine/assets/AssetSystem.h"
#include "engine/assets/AsyncOperation.h"
#include "engine/assets/detail/AssetRuntime.h"
#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "tests/support/PlayerTest.h"

namespace {

using engine::EOperationStatus;
using namespace std::chrono_literals;

// Takes `steps` updates, writing its id into `trace` at each.
class StepOperation final : public engine::AsyncOperationBase {
public:
    StepOperation(int id, int steps, std::vector<int>& trace)
        : m_id(id), m_steps(steps), m_trace(trace) {}
    // Opens the start call to the tests, so that Start can set the priority before the operation
    // begins.
    void Begin() { StartOperation(); }
    bool aborted = false;

protected:
    // The id goes into the trace before anything can fail, so a throwing step is still recorded.
    // With two steps the first update leaves 1 and the operation runs on, and the second reaches 0
    // and succeeds. The count has to start at 1 or more, because the test for zero comes after the
    // decrement. A negative id throws at its first update and never gets to the count.
    void OnUpdate() override {
        m_trace.push_back(m_id);
        if (m_id < 0) throw std::runtime_error("broken step");
        if (--m_steps == 0) Succeed();
    }
    void OnAbort() override { aborted = true; }

private:
    int m_id;
    int m_steps;
    // Held by reference, so the vector has to outlive the last update of the operation.
    std::vector<int>& m_trace;
};

// The operation is taken by value, so the coroutine frame shares its ownership while it waits. The
// counter is a reference and has to outlive the wait.
engine::Task<void> AwaitAndCount(std::shared_ptr<StepOperation> operation, int& resumed) {
    engine::Task<void> done = operation->ToTask();
    co_await done;
    ++resumed;
}

class OperationsTest : public stg_test::PlayerTest {
protected:
    // Initialize is refused while there is no Player, as the last test checks, so this relies on
    // the one the base fixture holds. Current is asked afterwards, when the asset system is up.
    void SetUp() override {
        ASSERT_TRUE(engine::AssetSystem::Initialize());
        runtime = engine::detail::AssetRuntime::Current();
        ASSERT_NE(runtime, nullptr);
    }

    std::shared_ptr<StepOperation> Start(int id, int steps, std::uint32_t priority = 0) {
        auto operation = std::make_shared<StepOperation>(id, steps, trace);
        operation->SetPriority(priority);
        operation->Begin();
        return operation;
    }

    engine::detail::AssetRuntime* runtime = nullptr;
    std::vector<int> trace;
};

TEST_F(OperationsTest, TheSliceSpreadsStepsOverFramesByPriority) {
    // Every reading of the slice clock is 10 ms later than the one before.
    auto now = std::make_shared<std::chrono::nanoseconds>(0);
    // The lambda holds the counter by shared pointer, so the clock stays usable after the test
    // body has returned. With a slice of 30 ms and 10 ms per reading, three steps fit into one
    // frame.
    runtime->SetSliceClock([now] { return *now += 10ms; });
    engine::AssetSystem::SetOperationSystemMaxTimeSlice(30ms);
    std::vector<std::shared_ptr<StepOperation>> operations;
    for (int id = 1; id <= 6; ++id) operations.push_back(Start(id, 1));
    operations.push_back(Start(7, 1, 5));  // started last, goes first

    // Seven operations of one step, three to a frame, give 3 + 3 + 1. Those of equal priority keep
    // the order they were started in, and the last frame is empty because finished operations get
    // no more updates.
    const std::vector<std::vector<int>> frames = {{7, 1, 2}, {3, 4, 5}, {6}, {}};
    for (std::size_t i = 0; i < frames.size(); ++i) {
        SCOPED_TRACE(i);
        trace.clear();
        player.StepFrames(1);
        EXPECT_EQ(trace, frames[i]);
    }
    for (const auto& operation : operations)
        EXPECT_EQ(operation->Status(), EOperationStatus::Succeed);

    // One step always runs, even when it alone overruns the slice.
    engine::AssetSystem::SetOperationSystemMaxTimeSlice(1ms);
    // One step costs 10 ms on this clock, ten times the slice. Operation 8 therefore runs once and
    // is left with a step to do, and 9 has to wait for a later frame.
    const auto slow = Start(8, 2);
    const auto next = Start(9, 1);
    trace.clear();
    player.StepFrames(1);
    EXPECT_EQ(trace, (std::vector<int>{8}));
}

TEST_F(OperationsTest, CompletionReachesCallbacksInOrderAndTasks) {
    // Two steps leave one whole frame in which the operation still runs and no callback may have
    // been called.
    auto operation = Start(1, 2);
    EXPECT_EQ(operation->Status(), EOperationStatus::Processing);
    std::vector<std::string> calls;
    operation->Completed([&] { calls.push_back("first"); });
    // Stands between two sound callbacks: its exception has to end in the log without keeping the
    // third from its call.
    operation->Completed([&] { throw std::runtime_error("listener fault"); });
    operation->Completed([&] { calls.push_back("third"); });
    int resumed = 0;
    AwaitAndCount(operation, resumed).Forget();
    engine::ScopedLogCapture log;
    player.StepFrames(1);
    EXPECT_TRUE(calls.empty());
    player.StepFrames(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "third"}));
    EXPECT_TRUE(log->Contains("listener fault"));
    EXPECT_EQ(resumed, 1);
    EXPECT_EQ(operation->Progress(), 1.0f);
    // Added after the end: runs at once.
    operation->Completed([&] { calls.push_back("late"); });
    EXPECT_EQ(calls.back(), "late");
}

TEST_F(OperationsTest, AFaultInAStepFailsThatOperationOnly) {
    engine::ScopedLogCapture log;
    // The broken operation starts first, so the sound one shows that the rest of the frame goes on
    // after the exception.
    auto broken = Start(-1, 3);
    auto sound = Start(2, 1);
    player.StepFrames(1);
    EXPECT_EQ(broken->Status(), EOperationStatus::Failed);
    EXPECT_EQ(broken->Error(), "the operation failed: broken step");
    EXPECT_TRUE(broken->aborted);
    EXPECT_EQ(sound->Status(), EOperationStatus::Succeed);
}

// A plain TEST without the fixture, because it needs a stretch with no Player alive and then has
// to end one itself.
TEST(OperationsWithoutAPlayer, FailAtOnceAndEndWithTheirPlayer) {
    std::vector<int> trace;
    auto orphan = std::make_shared<StepOperation>(1, 1, trace);
    // Fails inside the start call: there is no Player whose frames could update it later.
    orphan->Begin();
    EXPECT_EQ(orphan->Status(), EOperationStatus::Failed);
    EXPECT_FALSE(engine::AssetSystem::Initialize());

    auto player = std::make_unique<engine::Player>();
    ASSERT_TRUE(engine::AssetSystem::Initialize());
    // A hundred steps against a single frame, so it is sure to be running when the player goes.
    auto running = std::make_shared<StepOperation>(2, 100, trace);
    running->Begin();
    bool called = false;
    running->Completed([&] { called = true; });
    player->StepFrames(1);
    player.reset();
    EXPECT_EQ(running->Status(), EOperationStatus::Failed);
    EXPECT_TRUE(running->aborted);
    EXPECT_FALSE(called);  // what the callback would touch ended with the player
    EXPECT_FALSE(engine::AssetSystem::IsInitialized());
}

}  // namespace
