/*
 * Pins down how the coroutine type Task behaves: when its code runs, how results, exceptions and
 * cancellations reach whoever awaits or holds it, and what happens when nobody does. Small
 * coroutines each show one behaviour, and the tests step the player so that the suspended ones go
 * on. Outcomes come back through Result() or through pointers to the test's locals, so those
 * locals have to outlive the coroutine that writes to them. The fixture supplies the player,
 * except in the last test, which builds its own because the player's end is what it examines.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "AsyncTestSupport.h"
#include "engine/async/CompletionSource.h"
#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"

namespace {

using asynctest::AsyncTest;
using engine::Task;

Task<int> Immediate(int value) {
    co_return value;
}

Task<int> AfterOneFrame(std::vector<std::string>* steps, int value) {
    steps->push_back("started");
    co_await engine::NextFrame();
    steps->push_back("resumed");
    co_return value;
}

// The message is taken by value so that the coroutine keeps its own copy. A reference to the
// caller's temporary string would dangle by the time the frame has passed.
Task<void> ThrowAfterFrame(std::string message) {
    co_await engine::NextFrame();
    throw std::runtime_error(message);
}

Task<void> ThrowAtOnce(std::string message) {
    throw std::runtime_error(message);
    // Never reached, but its presence makes this function a coroutine. Without it the exception
    // would leave the call itself instead of being stored in the task.
    co_return;
}

Task<void> CanceledAfterFrame() {
    co_await engine::NextFrame();
    throw engine::OperationCanceled();
}

Task<void> CountAfterFrame(int* counter) {
    co_await engine::NextFrame();
    ++*counter;
}

// ---- Eager start and where continuations run ----------------------------------------------------

class TaskTest : public AsyncTest {};

TEST_F(TaskTest, RunsSynchronouslyUntilItsFirstSuspension) {
    Task<int> now = Immediate(7);
    ASSERT_TRUE(now.IsCompleted());  // completed inside the call
    EXPECT_EQ(now.Result(), 7);

    std::vector<std::string> steps;
    Task<int> later = AfterOneFrame(&steps, 8);
    EXPECT_EQ(steps, std::vector<std::string>{"started"});
    EXPECT_FALSE(later.IsCompleted());
    // Asking a pending task for its result throws instead of blocking. Blocking here could never
    // end, since this same thread has to step the frames.
    EXPECT_THROW((void)later.Result(), std::logic_error);

    player.StepFrames(1);
    EXPECT_EQ(steps, (std::vector<std::string>{"started", "resumed"}));
    ASSERT_TRUE(later.IsCompleted());
    EXPECT_EQ(later.Result(), 8);
}

Task<void> RecordResumption(std::thread::id* thread) {
    co_await engine::NextFrame();
    stg_test::Trace().push_back("resumed");
    *thread = std::this_thread::get_id();
}

TEST_F(TaskTest, ContinuationsResumeOnTheMainThreadBetweenUpdateAndLateUpdate) {
    engine::SceneObject::Create("Marker")->AddComponent<asynctest::PhaseMarker>();
    player.StepFrames(1);
    // Takes away what the first frame recorded, so that the comparison below sees exactly one
    // frame.
    stg_test::TakeTrace();

    std::thread::id resumedOn;
    Task<void> task = RecordResumption(&resumedOn);
    player.StepFrames(1);

    EXPECT_EQ(stg_test::TakeTrace(), (std::vector<std::string>{"Update", "resumed", "LateUpdate"}));
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_TRUE(task.IsCompleted());
}

Task<std::string> CatchFrom(Task<void> inner) {
    try {
        // An exception stored in the inner task is thrown again at this co_await, which is why an
        // ordinary try block around it can catch it.
        co_await std::move(inner);
    } catch (const std::runtime_error& e) {
        co_return std::string("caught: ") + e.what();
    }
    co_return "nothing thrown";
}

TEST_F(TaskTest, ExceptionThrownAfterSuspensionReachesTheAwaitingCaller) {
    // One step is enough for both coroutines: the inner one throws in that frame, and the outer
    // one catches and finishes in the same frame.
    Task<std::string> outer = CatchFrom(ThrowAfterFrame("boom"));
    EXPECT_FALSE(outer.IsCompleted());
    player.StepFrames(1);
    ASSERT_TRUE(outer.IsCompleted());
    EXPECT_EQ(outer.Result(), "caught: boom");

    Task<void> faulted = ThrowAfterFrame("bang");
    player.StepFrames(1);
    EXPECT_TRUE(faulted.IsFaulted());
    EXPECT_FALSE(faulted.IsCanceled());
    EXPECT_THROW(faulted.Result(), std::runtime_error);
}

// ---- Unobserved exceptions ----------------------------------------------------------------------

TEST_F(TaskTest, ExceptionsNobodyObservesAreLoggedButCancellationsAreNot) {
    struct Case {
        const char* what;
        std::function<void()> run;  // leaves the task to the engine, one way or another
        bool logged;
    };
    const Case cases[] = {
        {"forgotten, throws after a frame", [] { ThrowAfterFrame("late").Forget(); }, true},
        {"forgotten after it threw at once", [] { ThrowAtOnce("early").Forget(); }, true},
        {"dropped while pending, throws later",
         [] { Task<void> dropped = ThrowAfterFrame("dropped"); }, true},
        {"finished with an exception, never looked at",
         [this] {
             // Here the task ends while it is still held, and it goes away at the end of the
             // lambda without anyone having asked for its result. In the dropped case above the
             // order is reversed: the handle goes first and the exception comes later.
             Task<void> task = ThrowAfterFrame("ignored");
             player.StepFrames(1);
         },
         true},
        {"forgotten, cancelled", [] { CanceledAfterFrame().Forget(); }, false},
        {"observed through co_await", [] { CatchFrom(ThrowAfterFrame("seen")).Forget(); }, false},
    };
    for (const Case& c : cases) {
        // A new capture for each case lets the error count start from zero.
        engine::ScopedLogCapture log;
        c.run();
        // The late cases throw in the first frame; the second frame would reveal an error logged
        // twice or too late.
        player.StepFrames(2);
        EXPECT_EQ(log->Count(engine::LogLevel::Error), c.logged ? 1u : 0u) << c.what;
        if (c.logged) {
            EXPECT_TRUE(log->Contains("Unobserved task exception: ")) << c.what;
        }
    }
}

TEST_F(TaskTest, ForgottenAndDroppedTasksRunToTheirEnd) {
    int counter = 0;
    CountAfterFrame(&counter).Forget();
    { Task<void> dropped = CountAfterFrame(&counter); }
    EXPECT_EQ(counter, 0);
    player.StepFrames(1);
    // One increment comes from the forgotten task and one from the dropped task: destroying the
    // handle does not cancel the coroutine behind it.
    EXPECT_EQ(counter, 2);
}

// ---- Stack depth --------------------------------------------------------------------------------

Task<long> SumOfSynchronousCompletions(int count) {
    co_await engine::NextFrame();  // run inside the engine's resumption, as real code does
    long sum = 0;
    // Each pass awaits a task that is already complete. If going on after such an await nested a
    // call, 100000 passes would pile up that many stack frames.
    for (int i = 0; i < count; ++i) sum += co_await Immediate(1);
    co_return sum;
}

// Only the address of the previous task is kept while this coroutine is suspended, so that task
// must neither move nor be destroyed before it completes.
Task<int> Link(Task<int>* previous) {
    const int value = co_await *previous;
    co_return value + 1;
}

TEST_F(TaskTest, ChainOf100000SynchronousCompletionsKeepsTheStackFlat) {
    constexpr int kCount = 100000;

    // A loop awaiting tasks that each complete at once.
    Task<long> loop = SumOfSynchronousCompletions(kCount);
    player.StepFrames(1);
    ASSERT_TRUE(loop.IsCompleted());
    EXPECT_EQ(loop.Result(), kCount);

    // A chain where each task awaits the one before it; one completion at the root completes
    // all of them, each handing over to the next.
    engine::CompletionSource<int> root;
    std::vector<Task<int>> chain;
    // Every link holds a pointer to the element before it, so the vector must not reallocate while
    // it grows. The extra place is for the root's task.
    chain.reserve(kCount + 1);
    chain.push_back(root.GetTask());
    for (int i = 0; i < kCount; ++i) chain.push_back(Link(&chain.back()));
    ASSERT_FALSE(chain.back().IsCompleted());
    // The root yields 0 and each link adds 1, so the first link gives 1, the second 2, and the
    // last one kCount.
    root.SetResult(0);
    player.StepFrames(1);
    ASSERT_TRUE(chain.back().IsCompleted());
    EXPECT_EQ(chain.back().Result(), kCount);
}

// ---- When all -----------------------------------------------------------------------------------

Task<int> ValueAfterFrames(int frames, int value) {
    for (int i = 0; i < frames; ++i) co_await engine::NextFrame();
    co_return value;
}

TEST_F(TaskTest, WhenAllKeepsTheOrderAndWaitsForEveryTask) {
    std::vector<Task<int>> tasks;
    tasks.push_back(ValueAfterFrames(3, 1));
    tasks.push_back(ValueAfterFrames(1, 2));
    tasks.push_back(Immediate(3));
    // The tasks end in the reverse of their order in the vector: the third at once, the second
    // after one frame, the first after three. Results collected by completion would read 3, 2, 1.
    Task<std::vector<int>> all = engine::WhenAll(std::move(tasks));
    player.StepFrames(2);
    EXPECT_FALSE(all.IsCompleted());
    player.StepFrames(1);
    ASSERT_TRUE(all.IsCompleted());
    EXPECT_EQ(all.Result(), (std::vector<int>{1, 2, 3}));
}

TEST_F(TaskTest, WhenAllThrowsTheFirstFailureInOrderOnceAllHaveEnded) {
    int counter = 0;
    std::vector<Task<void>> tasks;
    tasks.push_back(CountAfterFrame(&counter));
    tasks.push_back(ThrowAfterFrame("second"));
    // This task fails first in time, already inside the call, while "second" fails a frame later.
    // The exception is nevertheless chosen by position in the vector, so "second" is the one
    // expected.
    tasks.push_back(ThrowAtOnce("third"));
    Task<void> all = engine::WhenAll(std::move(tasks));
    player.StepFrames(1);
    ASSERT_TRUE(all.IsCompleted());
    // The task that succeeds still runs to its end, although another had failed before it resumed.
    EXPECT_EQ(counter, 1);
    try {
        all.Result();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "second");
    }
}

// ---- Misuse and the end of the frame loop -------------------------------------------------------

Task<std::string> AwaitEmpty() {
    Task<int> empty;
    try {
        co_await empty;
    } catch (const std::logic_error&) {
        co_return "refused";
    }
    co_return "accepted";
}

TEST_F(TaskTest, AwaitingAnEmptyTaskIsRefused) {
    Task<std::string> task = AwaitEmpty();
    // No frame has been stepped: the refusal is thrown at the co_await itself, without suspending.
    ASSERT_TRUE(task.IsCompleted());
    EXPECT_EQ(task.Result(), "refused");
}

Task<void> NoteCancellation(std::string* seen) {
    try {
        // A hundred seconds are far more than the three frames the test steps, so the wait is
        // still pending when the player ends.
        co_await engine::Delay(100.0);
        *seen = "completed";
    } catch (const engine::OperationCanceled&) {
        *seen = "canceled";
    }
}

TEST(TaskEnd, EndingThePlayerCancelsPendingWaits) {
    std::string seen;
    {
        // The player is destroyed at the end of this block, and that alone must resume the
        // coroutine with a cancellation. The string is declared outside the block because the
        // coroutine writes to it during that destruction.
        engine::Player player;
        NoteCancellation(&seen).Forget();
        player.StepFrames(3);
        EXPECT_TRUE(seen.empty());
    }
    EXPECT_EQ(seen, "canceled");
}

}  // namespace
