/*
 * Passes one slot from holder to holder through a state block shared by the semaphore and the
 * coroutines waiting on it. A wait takes the slot if it is free, or else queues a waiter record.
 * Release, a time-out or the destructor takes that record out of the queue and sets its final
 * status under the mutex, then wakes the coroutine with the mutex dropped. The first to move the
 * status away from Waiting decides the outcome, so a waiter is woken once; await_resume turns the
 * status into the result.
 */
#include "engine/async/Semaphore.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/async/detail/AsyncLoop.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {
namespace detail {

struct SemaphoreWaiter {
    enum class Status { Waiting, Granted, TimedOut, Abandoned };
    std::coroutine_handle<> handle;   // set before the waiter is queued
    Status status = Status::Waiting;  // under the state's mutex
    std::uint64_t timer = 0;          // main thread only
};

struct SemaphoreState {
    mutable std::mutex mutex;
    // Never true while waiters are queued: a wait queues only when the slot is taken, and Release
    // frees it only when the queue is empty.
    bool free = true;
    std::deque<std::shared_ptr<SemaphoreWaiter>> waiters;
};

namespace {

// Resumes a waiter on the main thread in the update phase, whichever thread decided its fate.
void Wake(const std::shared_ptr<SemaphoreWaiter>& waiter) {
    if (AsyncLoop* loop = AsyncLoop::Current()) {
        loop->Schedule(waiter->handle);
    } else if (AsyncLoop::Closing()) {
        // This can run the coroutine before Wake returns, and its await_resume locks the state's
        // mutex, so Wake must be called without that mutex held.
        ResumeChain(waiter->handle);
    } else {
        // The lambda's copy of the pointer keeps the record alive until the main thread gets to
        // it.
        PostToMainThread([waiter] { ScheduleResume(waiter->handle); });
    }
}

void TimeOut(SemaphoreState& state, const std::shared_ptr<SemaphoreWaiter>& waiter) {
    {
        std::lock_guard lock(state.mutex);
        // Granted meanwhile: the waiter holds the slot and its resumption is on its way.
        if (waiter->status != SemaphoreWaiter::Status::Waiting) return;
        waiter->status = SemaphoreWaiter::Status::TimedOut;
        // Leaves the line, so that a later Release cannot hand the slot to a caller that has given
        // up.
        std::erase(state.waiters, waiter);
    }
    Wake(waiter);
}

class SemaphoreAwaiter {
public:
    SemaphoreAwaiter(std::shared_ptr<SemaphoreState> state, int millisecondsTimeout)
        : m_state(std::move(state)), m_timeout(millisecondsTimeout) {}

    bool await_ready() {
        std::lock_guard lock(m_state->mutex);
        // With a time-out of 0 the caller never suspends, and m_held alone tells whether it got
        // the slot.
        return TakeIfFree() || m_timeout == 0;
    }

    bool await_suspend(std::coroutine_handle<> handle) {
        AsyncLoop* loop = AsyncLoop::Current();
        {
            std::lock_guard lock(m_state->mutex);
            if (TakeIfFree()) return false;  // released by another thread since await_ready
            if (loop == nullptr) {
                Log::Error("AsyncSemaphore: no Player runs on this thread to resume the wait");
                // Goes straight on to await_resume with m_held still false, so the wait ends with
                // false.
                return false;
            }
            m_waiter = std::make_shared<SemaphoreWaiter>();
            m_waiter->handle = handle;
            m_state->waiters.push_back(m_waiter);
        }
        // A time-out of 1500 becomes a timer of 1.5 seconds; -1 sets none and waits without limit.
        if (m_timeout > 0) {
            m_waiter->timer =
                loop->AddTimer(TimeBase::Realtime, m_timeout / 1000.0,
                               [state = m_state, waiter = m_waiter] { TimeOut(*state, waiter); });
        }
        return true;
    }

    bool await_resume() {
        // No record means the wait was never queued.
        if (m_waiter == nullptr) return m_held;
        SemaphoreWaiter::Status status;
        {
            std::lock_guard lock(m_state->mutex);
            status = m_waiter->status;
        }
        if (m_waiter->timer != 0) {
            // After a grant the timer may still be pending. TimeOut would find the status changed
            // and return, so this only drops the timer early.
            if (AsyncLoop* loop = AsyncLoop::Current()) loop->CancelTimer(m_waiter->timer);
        }
        if (status == SemaphoreWaiter::Status::Abandoned) {
            throw OperationCanceled("the semaphore was destroyed while waited for");
        }
        return status == SemaphoreWaiter::Status::Granted;
    }

private:
    // Under the mutex.
    bool TakeIfFree() {
        if (!m_state->free) return false;
        m_state->free = false;
        m_held = true;
        return true;
    }

    std::shared_ptr<SemaphoreState> m_state;
    int m_timeout;
    bool m_held = false;
    std::shared_ptr<SemaphoreWaiter> m_waiter;
};

}  // namespace
}  // namespace detail

AsyncSemaphore::AsyncSemaphore(bool free) : m_state(std::make_shared<detail::SemaphoreState>()) {
    m_state->free = free;
}

AsyncSemaphore::~AsyncSemaphore() {
    std::deque<std::shared_ptr<detail::SemaphoreWaiter>> waiters;
    {
        std::lock_guard lock(m_state->mutex);
        // Once the queue is emptied and marked under the mutex, a timer that still fires finds no
        // one Waiting. The waiters hold the state themselves, so it outlives the semaphore.
        waiters.swap(m_state->waiters);
        for (const auto& waiter : waiters) {
            waiter->status = detail::SemaphoreWaiter::Status::Abandoned;
        }
    }
    if (waiters.empty()) return;
    Log::Warning("AsyncSemaphore: destroyed with " + std::to_string(waiters.size()) +
                 " waiting; they end as canceled");
    for (const auto& waiter : waiters) detail::Wake(waiter);
}

Task<bool> AsyncSemaphore::WaitAsync(int millisecondsTimeout) {
    if (millisecondsTimeout < -1) {
        Log::Error("AsyncSemaphore: time-out " + std::to_string(millisecondsTimeout) +
                   " ms is not -1 or more; waiting without limit");
        millisecondsTimeout = -1;
    }
    // The awaiter lives in the coroutine frame with its own reference to the state, so nothing
    // after the suspension touches the semaphore object.
    detail::SemaphoreAwaiter wait(m_state, millisecondsTimeout);
    co_return co_await wait;
}

bool AsyncSemaphore::TryWait() {
    std::lock_guard lock(m_state->mutex);
    if (!m_state->free) return false;
    m_state->free = false;
    return true;
}

bool AsyncSemaphore::Release() {
    std::shared_ptr<detail::SemaphoreWaiter> next;
    {
        std::lock_guard lock(m_state->mutex);
        if (!m_state->waiters.empty()) {
            next = std::move(m_state->waiters.front());
            m_state->waiters.pop_front();
            // The slot stays marked as taken during the handover, so a TryWait made before the
            // waiter resumes fails.
            next->status = detail::SemaphoreWaiter::Status::Granted;
        } else if (m_state->free) {
            // Null marks the refused release, which is logged below, outside the mutex.
            next = nullptr;
        } else {
            m_state->free = true;
            return true;
        }
    }
    if (next == nullptr) {
        Log::Error("AsyncSemaphore: released while free; ignored");
        return false;
    }
    detail::Wake(next);
    return true;
}

bool AsyncSemaphore::IsFree() const {
    std::lock_guard lock(m_state->mutex);
    return m_state->free;
}

std::size_t AsyncSemaphore::WaiterCount() const {
    std::lock_guard lock(m_state->mutex);
    // A waiter that was granted the slot but has not resumed yet is no longer counted.
    return m_state->waiters.size();
}

}  // namespace engine
