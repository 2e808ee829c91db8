/*
 * Ends a source's shared state once and hands its waiting coroutines over to be resumed.
 */
#include "engine/async/CompletionSource.h"

#include "engine/async/detail/AsyncLoop.h"
#include "engine/core/Log.h"

namespace engine::detail {

bool SourceStateBase::Finish(std::exception_ptr failure) {
    if (done) return false;
    done = true;
    error = std::move(failure);
    // Emptied before any waiter is woken: without a loop on this thread, ScheduleResume runs the
    // waiter at once, inside this call.
    std::vector<std::coroutine_handle<>> woken;
    woken.swap(waiters);
    for (const std::coroutine_handle<> waiter : woken) ScheduleResume(waiter);
    return true;
}

void SourceStateBase::Abandon() {
    if (done) return;
    if (!waiters.empty()) {
        Log::Warning("CompletionSource: dropped without a result; its tasks end as canceled");
    }
    Finish(std::make_exception_ptr(
        OperationCanceled("the completion source was dropped without a result")));
}

}  // namespace engine::detail
