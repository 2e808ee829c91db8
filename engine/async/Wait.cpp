/*
 * Suspends coroutines until a frame, a clock or a condition lets them go on. NextFrame, WaitUntil
 * and positive delays build a LoopWait, and an awaiter first tries to settle it without
 * suspending. Otherwise it hands the entry, with pointers into itself, to this thread's AsyncLoop,
 * which writes the outcome back before the coroutine resumes and returns or throws. Guard adds an
 * owner check after another task.
 */
#include "engine/async/Wait.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/async/detail/AsyncLoop.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {
namespace detail {
namespace {

// Suspends its coroutine on the loop until the wait it describes is over. It holds the token and
// the predicate that the loop's entry points to.
class LoopWaitAwaiter {
public:
    LoopWaitAwaiter(LoopWait wait, CancellationToken token, std::function<bool()> until = {})
        : m_wait(wait), m_token(std::move(token)), m_until(std::move(until)) {}

    bool await_ready() {
        // Cancellation is tested before the loop and the predicate, so a token cancelled
        // beforehand ends the wait without a log line or a predicate call.
        if (m_token.IsCancellationRequested()) {
            m_outcome.end = WaitEnd::Canceled;
            return true;
        }
        m_loop = AsyncLoop::Current();
        if (m_loop == nullptr) {
            if (!AsyncLoop::Closing()) {
                Log::Error("engine async: no Player runs on this thread; the wait is canceled");
            }
            m_outcome.end = WaitEnd::Canceled;
            return true;
        }
        if (m_until) {
            try {
                if (m_until()) m_outcome.end = WaitEnd::Done;
            } catch (...) {
                m_outcome.error = std::current_exception();
                m_outcome.end = WaitEnd::Failed;
            }
        }
        return m_outcome.end != WaitEnd::Pending;
    }

    void await_suspend(std::coroutine_handle<> handle) {
        m_wait.handle = handle;
        // These pointers stay good because the awaiter is a named local, kept in the coroutine's
        // frame while it is suspended; moving the awaiter after this would leave them dangling.
        m_wait.outcome = &m_outcome;
        m_wait.token = m_token.CanBeCanceled() ? &m_token : nullptr;
        m_wait.until = m_until ? &m_until : nullptr;
        m_wait.frame = Time::frameCount();
        m_loop->AddWait(m_wait);
    }

    void await_resume() const {
        switch (m_outcome.end) {
            case WaitEnd::Canceled: throw OperationCanceled("the wait was canceled");
            case WaitEnd::Failed: std::rethrow_exception(m_outcome.error);
            case WaitEnd::Pending:
            case WaitEnd::Done: return;
        }
    }

private:
    LoopWait m_wait;
    CancellationToken m_token;
    std::function<bool()> m_until;
    WaitOutcome m_outcome;
    AsyncLoop* m_loop = nullptr;
};

Task<void> DelayIn(TimeBase base, double seconds, CancellationToken token, const char* name) {
    // Tested first because NaN <= 0.0 is false: a NaN would go on to become a deadline that no
    // clock value reaches.
    if (!std::isfinite(seconds)) {
        Log::Error(std::string(name) + ": the time is not a finite number of seconds (" +
                   std::to_string(seconds) + "); no wait");
        co_return;
    }
    if (seconds <= 0.0) {
        // This path needs no loop, yet a cancelled token must still end the wait with an
        // exception.
        token.ThrowIfCancellationRequested();
        co_return;
    }
    LoopWait wait;
    wait.timed = true;
    wait.base = base;
    // With the clock at 10.0 and 2.0 seconds to wait, the deadline is 12.0.
    wait.deadline = Now(base) + seconds;
    LoopWaitAwaiter awaiter(wait, std::move(token));
    co_await awaiter;
}

}  // namespace

void ThrowIfGone(const Ref<Object>& owner) {
    if (!owner) throw OwnerDestroyed();
}

}  // namespace detail

Task<void> NextFrame(CancellationToken token) {
    // A default LoopWait has neither deadline nor predicate, so the frame number and the token
    // alone decide when it ends.
    detail::LoopWaitAwaiter awaiter(detail::LoopWait{}, std::move(token));
    co_await awaiter;
}

Task<void> Delay(double seconds, CancellationToken token) {
    return detail::DelayIn(detail::TimeBase::Scaled, seconds, std::move(token), "Delay");
}

Task<void> DelayUnscaled(double seconds, CancellationToken token) {
    return detail::DelayIn(detail::TimeBase::Unscaled, seconds, std::move(token), "DelayUnscaled");
}

Task<void> DelayRealtime(double seconds, CancellationToken token) {
    return detail::DelayIn(detail::TimeBase::Realtime, seconds, std::move(token), "DelayRealtime");
}

Task<void> WaitUntil(std::function<bool()> predicate, CancellationToken token) {
    if (!predicate) {
        Log::Error("WaitUntil: no condition to wait for; no wait");
        co_return;
    }
    detail::LoopWaitAwaiter awaiter(detail::LoopWait{}, std::move(token), std::move(predicate));
    co_await awaiter;
}

Task<void> Guard(Ref<Object> owner, Task<void> inner) {
    std::exception_ptr error;
    try {
        co_await std::move(inner);
    } catch (...) {
        error = std::current_exception();
    }
    // Runs after success and failure alike, so OwnerDestroyed takes the place of an exception from
    // inner when the owner is gone.
    detail::ThrowIfGone(owner);
    if (error) std::rethrow_exception(error);
}

}  // namespace engine
