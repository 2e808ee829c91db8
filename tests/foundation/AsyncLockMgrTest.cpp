/*
 * Exercises a lock per key for coroutines: Wait gives a task that ends in a handle, and disposing
 * of that handle lets the next waiter of the key in. A free key completes inside the call, while a
 * queued waiter resumes only as the test steps the player, so the tests alternate between
 * disposing and stepping. The manager counts the callers of each key, which the tests read to see
 * that nothing is left over. Locks come from a RefPool that outlives a single test, so the fixture
 * empties it before and after.
 */
#include "foundation/AsyncLockMgr.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/async/Wait.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "foundation/RefPool.h"
#include "tests/foundation/FoundationTestSupport.h"

namespace {

using engine::Task;
using LumoFramework::AsyncLockComponent;
using LumoFramework::AsyncLockHandle;
using LumoFramework::AsyncLockMgr;
using LumoFramework::RefPool;

class AsyncLockTest : public foundationtest::PlayerTest {
protected:
    // The pool is emptied first so that no lock from an earlier test can be handed out, and the
    // singletons are initialised before Inst is asked for the manager.
    void SetUp() override {
        RefPool::RemoveAll<AsyncLockComponent>();
        LumoFramework::SingletonMgr::Initialize();
        mgr = AsyncLockMgr::Inst();
        ASSERT_NE(mgr, nullptr);
    }
    // The fixture's own reference goes first, so it does not keep the manager alive through the
    // base teardown. The pool is emptied last, which also removes locks returned to it in the
    // meantime.
    void TearDown() override {
        mgr.reset();
        PlayerTest::TearDown();
        RefPool::RemoveAll<AsyncLockComponent>();
    }

    // Whether the key's entries are gone from both maps.
    bool Idle(std::int64_t key) const {
        // KeyCount covers the whole manager, so this is also false while some other key is in use.
        return mgr->KeyLockRefCount(key) == 0 && mgr->KeyCount() == 0;
    }

    // Shared ownership keeps the old manager readable in the test that disposes of the singletons
    // and checks its counts afterwards.
    std::shared_ptr<AsyncLockMgr> mgr;
};

// Takes the lock of `key`, notes its id, holds the lock for one frame with nobody else holding it.
Task<void> HoldForAFrame(AsyncLockMgr* mgr, std::int64_t key, int id, std::vector<int>* order,
                         int* holders) {
    // The coroutine keeps its pointer parameters across suspensions, so the manager, the vector
    // and the counter must outlive the task.
    AsyncLockHandle handle = co_await mgr->Wait(key);
    EXPECT_TRUE(handle.Held());
    order->push_back(id);
    // The counter stays raised across the suspension below, so a second coroutine inside the lock
    // would make it 2 and fail here.
    EXPECT_EQ(++*holders, 1);
    co_await engine::NextFrame();
    // Lowered before Dispose, so the next holder cannot find this one still counted.
    --*holders;
    handle.Dispose();
}

TEST_F(AsyncLockTest, TheFirstWaitOnAFreeKeyHoldsTheLockAtOnce) {
    Task<AsyncLockHandle> wait = mgr->Wait(5);
    ASSERT_TRUE(wait.IsCompleted());  // inside the call, no frame needed
    AsyncLockHandle handle = std::move(wait).Result();
    EXPECT_TRUE(handle.Held());
    ASSERT_NE(handle.Lock(), nullptr);
    EXPECT_EQ(handle.Lock()->Key(), 5);
    // A Wait without a time-out stores -1, under which waiting does not end by the passing of
    // time, as key 8 shows further down.
    EXPECT_EQ(handle.Lock()->MillisecondsTimeout(), -1);
    EXPECT_EQ(mgr->KeyLockRefCount(5), 1);
    EXPECT_TRUE(handle.Dispose());
    EXPECT_TRUE(Idle(5));
}

TEST_F(AsyncLockTest, ASecondCallerWaitsForTheFirstAndTheLastPoolsTheLock) {
    Task<AsyncLockHandle> first = mgr->Wait(5);
    Task<AsyncLockHandle> second = mgr->Wait(5);
    ASSERT_TRUE(first.IsCompleted());
    EXPECT_FALSE(second.IsCompleted());
    // The holder counts as well as the waiter, which makes 2.
    EXPECT_EQ(mgr->KeyLockRefCount(5), 2);
    player.StepFrames(3);
    EXPECT_FALSE(second.IsCompleted());

    AsyncLockHandle firstHandle = std::move(first).Result();
    AsyncLockComponent* const lock = firstHandle.Lock();
    firstHandle.Dispose();
    // The count falls inside Dispose, before the waiter has resumed.
    EXPECT_EQ(mgr->KeyLockRefCount(5), 1);
    EXPECT_FALSE(second.IsCompleted());  // resumes in the update phase, not inside Dispose
    player.StepFrames(1);
    ASSERT_TRUE(second.IsCompleted());
    AsyncLockHandle secondHandle = std::move(second).Result();
    EXPECT_TRUE(secondHandle.Held());
    EXPECT_EQ(secondHandle.Lock(), lock);  // one lock object per key
    EXPECT_FALSE(lock->IsFree());

    secondHandle.Dispose();
    EXPECT_TRUE(Idle(5));
    // Back in the pool, free and with key 0.
    std::unique_ptr<AsyncLockComponent> pooled = RefPool::Get<AsyncLockComponent>();
    // SetUp emptied the pool, so the lock returned by the last Dispose is the one that Get must
    // find.
    EXPECT_EQ(pooled.get(), lock);
    EXPECT_EQ(pooled->Key(), 0);
    EXPECT_EQ(pooled->MillisecondsTimeout(), -1);
    EXPECT_TRUE(pooled->IsFree());
}

TEST_F(AsyncLockTest, WaitersPassOneAtATimeInTheOrderTheyCalled) {
    std::vector<int> order;
    int holders = 0;
    std::vector<Task<void>> workers;
    for (int id = 1; id <= 3; ++id) {
        workers.push_back(HoldForAFrame(mgr.get(), 9, id, &order, &holders));
    }
    // The first worker gets the free lock inside its call and runs up to NextFrame, so 1 is noted
    // before any frame is stepped. The other two are suspended in Wait but already counted, hence
    // 3 callers.
    EXPECT_EQ(order, std::vector<int>{1});
    EXPECT_EQ(mgr->KeyLockRefCount(9), 3);
    player.StepFrames(10);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 3}));
    for (const Task<void>& worker : workers) EXPECT_TRUE(worker.IsCompleted());
    EXPECT_TRUE(Idle(9));
}

TEST_F(AsyncLockTest, DifferentKeysDoNotWaitForEachOther) {
    Task<AsyncLockHandle> five = mgr->Wait(5);
    Task<AsyncLockHandle> six = mgr->Wait(6);
    EXPECT_TRUE(five.IsCompleted());
    EXPECT_TRUE(six.IsCompleted());
    EXPECT_EQ(mgr->KeyCount(), 2u);
    AsyncLockHandle fiveHandle = std::move(five).Result();
    AsyncLockHandle sixHandle = std::move(six).Result();
    // Each key has a lock object of its own, so releasing key 6 leaves key 5 held.
    EXPECT_NE(fiveHandle.Lock(), sixHandle.Lock());
    sixHandle.Dispose();
    EXPECT_EQ(mgr->KeyCount(), 1u);
    EXPECT_FALSE(fiveHandle.Lock()->IsFree());
    fiveHandle.Dispose();
    EXPECT_EQ(mgr->KeyCount(), 0u);
}

TEST_F(AsyncLockTest, ASecondDisposeOfOneCallerChangesNothing) {
    Task<AsyncLockHandle> first = mgr->Wait(5);
    Task<AsyncLockHandle> second = mgr->Wait(5);
    Task<AsyncLockHandle> third = mgr->Wait(5);
    AsyncLockHandle firstHandle = std::move(first).Result();
    EXPECT_TRUE(firstHandle.Dispose());
    // By now the lock is passing to the second caller. If the repeat released it again, the third
    // caller would get in beside the second; so the count goes from 3 to 2 once and stays there.
    EXPECT_FALSE(firstHandle.Dispose());
    EXPECT_TRUE(firstHandle.Disposed());
    player.StepFrames(2);
    ASSERT_TRUE(second.IsCompleted());
    EXPECT_FALSE(third.IsCompleted());  // the second caller still holds the lock
    EXPECT_EQ(mgr->KeyLockRefCount(5), 2);

    AsyncLockHandle secondHandle = std::move(second).Result();
    secondHandle.Dispose();
    player.StepFrames(1);
    ASSERT_TRUE(third.IsCompleted());
    std::move(third).Result().Dispose();
    EXPECT_TRUE(Idle(5));
}

TEST_F(AsyncLockTest, AnUndisposedHandlePassesTheLockOnWhenItGoes) {
    Task<AsyncLockHandle> next;
    {
        // Nothing disposes of this handle by name: its destructor at the closing brace releases
        // the lock, and the waiter queued inside the block gets it on the next step.
        AsyncLockHandle handle = mgr->Wait(5).Result();
        next = mgr->Wait(5);
    }
    player.StepFrames(1);
    ASSERT_TRUE(next.IsCompleted());
    AsyncLockHandle moved = std::move(next).Result();
    AsyncLockHandle target = std::move(moved);  // the moved-from handle holds nothing
    EXPECT_TRUE(moved.Disposed());
    EXPECT_FALSE(moved.Dispose());
    EXPECT_TRUE(target.Held());
    EXPECT_EQ(mgr->KeyLockRefCount(5), 1);
    // Assigning over a handle that holds a lock releases that lock, as destroying the handle
    // would.
    target = AsyncLockHandle();
    EXPECT_TRUE(Idle(5));
}

// Throws one frame after taking key 5 without calling Dispose, so only the destruction of the
// local handle during unwinding can release the lock.
Task<void> FailWhileHolding(AsyncLockMgr* mgr) {
    AsyncLockHandle handle = co_await mgr->Wait(5);
    co_await engine::NextFrame();
    throw std::runtime_error("the work failed");
}

TEST_F(AsyncLockTest, WorkThatThrowsDoesNotKeepTheKeyLocked) {
    Task<void> failing = FailWhileHolding(mgr.get());
    Task<AsyncLockHandle> next = mgr->Wait(5);
    player.StepFrames(3);
    // The exception is kept in the task and does not escape from StepFrames.
    EXPECT_TRUE(failing.IsFaulted());
    EXPECT_NE(failing.Exception(), nullptr);
    ASSERT_TRUE(next.IsCompleted());
    // The handle is a temporary, so the key is released at the end of this statement and the Idle
    // check can follow at once.
    EXPECT_TRUE(std::move(next).Result().Held());
    EXPECT_TRUE(Idle(5));
}

TEST_F(AsyncLockTest, ATimedOutCallerHoldsNothingAndReleasesNothing) {
    // The key's first caller sets the time-out for every caller of the key.
    AsyncLockHandle holder = mgr->Wait(7, 50).Result();
    Task<AsyncLockHandle> late = mgr->Wait(7, -1);
    // 0.1 seconds is 100 ms, past the 50 ms set by the holder, so the late caller's own -1 does
    // not keep it waiting.
    player.AdvanceSeconds(0.1);
    ASSERT_TRUE(late.IsCompleted());
    AsyncLockHandle lateHandle = std::move(late).Result();
    // A wait that times out still completes with a handle, so a caller must check Held before
    // touching what the lock guards.
    EXPECT_FALSE(lateHandle.Held());
    EXPECT_EQ(lateHandle.Lock(), holder.Lock());
    // True because this handle had not been disposed yet. It gives back only its place in the
    // count, 2 to 1, and leaves the lock alone.
    EXPECT_TRUE(lateHandle.Dispose());
    EXPECT_FALSE(holder.Lock()->IsFree());  // still the first caller's
    EXPECT_EQ(mgr->KeyLockRefCount(7), 1);
    holder.Dispose();
    EXPECT_TRUE(Idle(7));

    // A later caller's time-out is not applied to a key in use.
    AsyncLockHandle patient = mgr->Wait(8).Result();
    Task<AsyncLockHandle> hurried = mgr->Wait(8, 50);
    // One second is twenty times the 50 ms asked for, yet the waiter stays queued, because the key
    // keeps the first caller's -1.
    player.AdvanceSeconds(1.0);
    EXPECT_FALSE(hurried.IsCompleted());
    patient.Dispose();
    player.StepFrames(1);
    ASSERT_TRUE(hurried.IsCompleted());
    EXPECT_TRUE(std::move(hurried).Result().Held());
    EXPECT_TRUE(Idle(8));
}

TEST_F(AsyncLockTest, AfterTheManagerIsDisposedALockIsStillPassedOnAndNoNewerManagerIsTouched) {
    AsyncLockHandle holder = mgr->Wait(5).Result();
    Task<AsyncLockHandle> next = mgr->Wait(5);
    // Both callers are counted by the old manager when it is disposed. The second Initialize makes
    // a new one, where key 5 starts afresh with a lock of its own.
    LumoFramework::SingletonMgr::Dispose();
    LumoFramework::SingletonMgr::Initialize();
    const std::shared_ptr<AsyncLockMgr> newer = AsyncLockMgr::Inst();
    ASSERT_NE(newer, mgr);
    AsyncLockHandle newerHolder = newer->Wait(5).Result();

    // The handle still frees its own lock and logs an error about the manager. It must not fall
    // back on the current singleton, whose count for the same key belongs to newerHolder.
    EXPECT_TRUE(holder.Dispose());
    EXPECT_TRUE(
        capture->Has(engine::LogLevel::Error, " AsyncLockMgr 单例管理器已释放或未初始化 禁止使用"));
    EXPECT_EQ(newer->KeyLockRefCount(5), 1);
    EXPECT_FALSE(newerHolder.Lock()->IsFree());
    player.StepFrames(1);
    ASSERT_TRUE(next.IsCompleted());
    AsyncLockHandle nextHandle = std::move(next).Result();
    EXPECT_TRUE(nextHandle.Held());
    AsyncLockComponent* const lock = nextHandle.Lock();
    nextHandle.Dispose();
    EXPECT_TRUE(lock->IsFree());
    // The entries stay with the disposed manager.
    EXPECT_EQ(mgr->KeyLockRefCount(5), 2);
    newerHolder.Dispose();
    EXPECT_EQ(newer->KeyCount(), 0u);
}

}  // namespace
