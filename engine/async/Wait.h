#pragma once
// Waits for tasks: frames, delays, conditions, and guarding a wait by the object it belongs to.
//
// Each returns a Task (Task.h) that resumes its awaiter on the main thread in the update phase.
// A wait is never over in the frame it began, except that a delay of no time and a condition
// already true complete at once, inside the call. With a cancellation token (Cancellation.h), a
// wait whose token is cancelled ends with OperationCanceled in the next update phase, or at once
// when the token was cancelled before the wait began. Without a Player on this thread a wait
// cannot be resumed: it ends at once with OperationCanceled and a logged error.
//
//     co_await engine::NextFrame();
//     co_await engine::Delay(2.0);                  // 2 s of scaled time; stands still at scale 0
//     co_await engine::DelayRealtime(0.5, token);   // real time, cancellable
//     co_await engine::WaitUntil(isReady);          // isReady: a named std::function<bool()>
//     co_await engine::Guard(this, engine::Delay(1.0));

#include <functional>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"
#include "engine/core/Ref.h"

namespace engine {

// The next frame's update phase.
Task<void> NextFrame(CancellationToken token = {});

// `seconds` of scaled time (Time::time, which a time scale of 0 stops), of unscaled frame time
// (Time::unscaledTime), or of real time (Time::realtimeSinceStartup). Zero or less completes at
// once; a time that is not a finite number is refused with a logged error and completes at once.
Task<void> Delay(double seconds, CancellationToken token = {});
Task<void> DelayUnscaled(double seconds, CancellationToken token = {});
Task<void> DelayRealtime(double seconds, CancellationToken token = {});

// Completes when `predicate` holds: checked at once, then once per frame in the update phase. An
// exception from the predicate ends the wait with that exception. An empty predicate is refused
// with a logged error and completes at once.
Task<void> WaitUntil(std::function<bool()> predicate, CancellationToken token = {});

// Awaits `inner`, then ends with OwnerDestroyed (a cancellation, so a forgotten task stays quiet)
// instead of going on when `owner` has been destroyed meanwhile, whatever `inner` ended with. So
// the code after a guarded wait runs only while its owner lives.
Task<void> Guard(Ref<Object> owner, Task<void> inner);
template <class T>
Task<T> Guard(Ref<Object> owner, Task<T> inner);

namespace detail {
// Throws OwnerDestroyed when `owner` is gone.
void ThrowIfGone(const Ref<Object>& owner);
}  // namespace detail

template <class T>
Task<T> Guard(Ref<Object> owner, Task<T> inner) {
    std::optional<T> value;
    std::exception_ptr error;
    try {
        value.emplace(co_await std::move(inner));
    } catch (...) {
        error = std::current_exception();
    }
    detail::ThrowIfGone(owner);
    if (error) std::rethrow_exception(error);
    co_return std::move(*value);
}

}  // namespace engine
