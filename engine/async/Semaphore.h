#pragma once
// AsyncSemaphore: a one-slot asynchronous semaphore, the lock of asynchronous operations.
//
//     engine::AsyncSemaphore lock;
//     bool held = co_await lock.WaitAsync();   // true: this caller holds the slot
//     ...                                      // work that must not interleave
//     lock.Release();
//
// - WaitAsync takes a free slot at once, without suspending. Otherwise the caller waits in line,
//   first in, first out, and resumes on the main thread in the update phase when the slot is
//   handed to it.
// - Release hands the slot straight to the oldest waiter (nobody can take it in between) or, with
//   no waiter, frees it. It may be called from any thread; the waiter still resumes on the main
//   thread (through the main-thread queue when released elsewhere). Releasing a free semaphore is
//   refused with a logged error.
// - A time-out (milliseconds of real time; -1 waits without limit, 0 only tries) ends the wait
//   with false: the caller holds nothing and must not release.
// - Destroying the semaphore ends its waiters with OperationCanceled (and a logged warning).
//
// Wait on the main thread (where a Player runs); release anywhere.

#include <cstddef>
#include <memory>

#include "engine/async/Task.h"

namespace engine {

namespace detail {
struct SemaphoreState;
}

class AsyncSemaphore {
public:
    explicit AsyncSemaphore(bool free = true);
    ~AsyncSemaphore();
    AsyncSemaphore(const AsyncSemaphore&) = delete;
    AsyncSemaphore& operator=(const AsyncSemaphore&) = delete;

    // True once this caller holds the slot; false when `millisecondsTimeout` ran out first.
    Task<bool> WaitAsync(int millisecondsTimeout = -1);
    // Takes the slot when it is free; never waits.
    bool TryWait();
    // Hands the slot on or frees it; false (logged) when it was free already.
    bool Release();

    bool IsFree() const;
    std::size_t WaiterCount() const;

private:
    std::shared_ptr<detail::SemaphoreState> m_state;
};

}  // namespace engine
