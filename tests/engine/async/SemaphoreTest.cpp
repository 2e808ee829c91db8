/*
 * Checks a semaphore with one holder at a time, whose waiters are coroutines driven by a test
 * player. Small coroutines take the semaphore and note the outcome through pointers to the test's
 * locals, while the test body steps frames or virtual time and compares the notes. Where a queue
 * is needed, the semaphore is taken beforehand, so that the coroutines have to suspend. Ownership
 * passes from a release straight to the next waiter, and the tests then step frames before they
 * look for that waiter's code to have run.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "AsyncTestSupport.h"
#include "engine/async/Semaphore.h"
#include "engine/async/Wait.h"
#include "engine/core/Log.h"

namespace {

using asynctest::AsyncTest;
using engine::AsyncSemaphore;
using engine::Task;

class SemaphoreTest : public AsyncTest {};

Task<void> TakeAndNote(AsyncSemaphore* semaphore, std::vector<std::string>* steps) {
    steps->push_back("before");
    const bool held = co_await semaphore->WaitAsync();
    steps->push_back(held ? "held" : "not held");
}

TEST_F(SemaphoreTest, AFreeSemaphoreIsTakenWithoutSuspending) {
    AsyncSemaphore semaphore;
    std::vector<std::string> steps;
    Task<void> task = TakeAndNote(&semaphore, &steps);
    EXPECT_EQ(steps, (std::vector<std::string>{"before", "held"}));  // inside the call
    EXPECT_TRUE(task.IsCompleted());
    // The coroutine has ended without a Release, and the semaphore stays taken: the hold is not
    // tied to the life of the task that got it.
    EXPECT_FALSE(semaphore.IsFree());
    EXPECT_FALSE(semaphore.TryWait());
}

// Holds the semaphore for one frame, noting when it got it and whether anyone else held it then.
Task<void> HoldForAFrame(AsyncSemaphore* semaphore, int id, std::vector<int>* order, int* holders) {
    co_await semaphore->WaitAsync();
    order->push_back(id);
    EXPECT_EQ(++*holders, 1);
    co_await engine::NextFrame();
    // The count must drop before Release, because the next waiter owns the semaphore from then on
    // and expects to raise the count from 0 to 1.
    --*holders;
    semaphore->Release();
}

TEST_F(SemaphoreTest, WaitersPassOneAtATimeInTheOrderTheyCame) {
    AsyncSemaphore semaphore;
    // With the semaphore taken here, all three calls below suspend, and they queue in the order of
    // the calls.
    ASSERT_TRUE(semaphore.TryWait());
    std::vector<int> order;
    int holders = 0;
    std::vector<Task<void>> waiters;
    for (int id = 1; id <= 3; ++id)
        waiters.push_back(HoldForAFrame(&semaphore, id, &order, &holders));
    EXPECT_EQ(semaphore.WaiterCount(), 3u);

    player.StepFrames(2);
    EXPECT_TRUE(order.empty());
    semaphore.Release();  // handed to the first waiter, not freed
    EXPECT_FALSE(semaphore.IsFree());
    EXPECT_FALSE(semaphore.TryWait());
    // Each waiter holds for one frame, so five frames leave room for three turns and the last
    // release.
    player.StepFrames(5);

    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    EXPECT_TRUE(semaphore.IsFree());
    EXPECT_EQ(semaphore.WaiterCount(), 0u);
}

Task<void> WaitWithTimeOut(AsyncSemaphore* semaphore, int milliseconds, std::string* outcome) {
    const bool held = co_await semaphore->WaitAsync(milliseconds);
    *outcome = held ? "held" : "timed out";
}

TEST_F(SemaphoreTest, ATimeOutEndsTheWaitWithFalseAndHoldsNothing) {
    AsyncSemaphore semaphore;
    ASSERT_TRUE(semaphore.TryWait());
    std::string first, second, tryOnly;
    Task<void> timed = WaitWithTimeOut(&semaphore, 500, &first);
    Task<void> patient = WaitWithTimeOut(&semaphore, -1, &second);
    Task<void> tried = WaitWithTimeOut(&semaphore, 0, &tryOnly);
    EXPECT_EQ(tryOnly, "timed out");  // 0 only tries

    // 0.45 s is still short of the 500 ms limit; the next 0.1 s brings the total to 0.55 s, past
    // it.
    player.AdvanceSeconds(0.45);
    EXPECT_EQ(first, "");
    player.AdvanceSeconds(0.1);
    EXPECT_EQ(first, "timed out");
    EXPECT_EQ(semaphore.WaiterCount(), 1u);

    semaphore.Release();  // goes past the timed-out caller to the next one
    player.StepFrames(1);
    EXPECT_EQ(second, "held");
    EXPECT_FALSE(semaphore.IsFree());
}

TEST_F(SemaphoreTest, ReleasingAFreeSemaphoreIsRefused) {
    engine::ScopedLogCapture log;
    AsyncSemaphore semaphore;
    EXPECT_FALSE(semaphore.Release());
    EXPECT_TRUE(log->Contains("AsyncSemaphore: released while free"));
    // The refused release must not have stored an extra permit or taken the semaphore, so a normal
    // take and release still work.
    EXPECT_TRUE(semaphore.TryWait());
    EXPECT_TRUE(semaphore.Release());
    EXPECT_TRUE(semaphore.IsFree());
}

Task<void> WaitAndNoteThread(AsyncSemaphore* semaphore, std::thread::id* resumedOn) {
    co_await semaphore->WaitAsync();
    *resumedOn = std::this_thread::get_id();
}

TEST_F(SemaphoreTest, AReleaseFromAnotherThreadResumesTheWaiterOnTheMainThread) {
    AsyncSemaphore semaphore;
    ASSERT_TRUE(semaphore.TryWait());
    std::thread::id resumedOn;
    Task<void> waiter = WaitAndNoteThread(&semaphore, &resumedOn);

    // Frames go on while the other thread releases, as they would in the game.
    std::thread releaser([&semaphore] { EXPECT_TRUE(semaphore.Release()); });
    // The release may fall before, during or after these frames, so nothing is checked yet. Once
    // the thread is joined the release has surely happened, and one more frame lets the waiter
    // resume.
    player.StepFrames(3);
    releaser.join();
    player.StepFrames(1);

    ASSERT_TRUE(waiter.IsCompleted());
    EXPECT_EQ(resumedOn, std::this_thread::get_id());
    EXPECT_FALSE(semaphore.IsFree());  // handed over, held by the waiter
}

Task<std::string> WaitForDoomed(AsyncSemaphore* semaphore) {
    try {
        co_await semaphore->WaitAsync();
    } catch (const engine::OperationCanceled&) {
        co_return "canceled";
    }
    co_return "held";
}

TEST_F(SemaphoreTest, DestroyingTheSemaphoreCancelsItsWaiters) {
    engine::ScopedLogCapture log;
    // Passing false creates the semaphore already taken, so the coroutine below has to wait.
    auto semaphore = std::make_unique<AsyncSemaphore>(false);
    Task<std::string> waiter = WaitForDoomed(semaphore.get());
    semaphore.reset();
    EXPECT_TRUE(log->Contains("AsyncSemaphore: destroyed with 1 waiting"));
    // The waiter resumes when the semaphore is already gone, so WaitForDoomed must not use its
    // pointer after the wait.
    player.StepFrames(1);
    ASSERT_TRUE(waiter.IsCompleted());
    EXPECT_EQ(waiter.Result(), "canceled");
}

}  // namespace
