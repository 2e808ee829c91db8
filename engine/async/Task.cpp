/*
 * Resumes chains of completing coroutines in a loop instead of nested calls, and tells
 * cancellations from failures. A completing task leaves its continuation in a thread-local slot
 * through HandOver, and the ResumeChain running on that thread picks it up next.
 */
#include "engine/async/Task.h"

#include <string>

#include "engine/core/Log.h"

namespace engine {
namespace detail {
namespace {

struct Trampoline {
    std::coroutine_handle<> next;  // handed over by a task that completed inside the resume
    bool active = false;
};
thread_local Trampoline t_trampoline;

}  // namespace

void ResumeChain(std::coroutine_handle<> handle) {
    Trampoline& trampoline = t_trampoline;
    // A chain started from inside a resumed coroutine runs to its end before that one goes on.
    const bool wasActive = trampoline.active;
    // Setting aside the outer chain's pending continuation gives the inner chain an empty slot;
    // with a full one, HandOver would refuse.
    const std::coroutine_handle<> outerNext = std::exchange(trampoline.next, {});
    trampoline.active = true;
    // If A awaits B and B awaits C, resuming C to its end makes the loop run B and then A, one
    // level deep.
    while (handle) {
        handle.resume();
        handle = std::exchange(trampoline.next, {});
    }
    trampoline.active = wasActive;
    trampoline.next = outerNext;
}

bool HandOver(std::coroutine_handle<> next) noexcept {
    Trampoline& trampoline = t_trampoline;
    if (!trampoline.active || trampoline.next) return false;
    trampoline.next = next;
    return true;
}

bool IsCancellation(const std::exception_ptr& error) noexcept {
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const OperationCanceled&) {
        return true;
    } catch (...) {
        return false;
    }
}

// The error must not be null, which std::rethrow_exception does not allow.
std::string ExceptionText(const std::exception_ptr& error) {
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

void ReportUnobserved(const std::exception_ptr& error) noexcept {
    if (!error || IsCancellation(error)) return;
    Log::Error("Unobserved task exception: " + ExceptionText(error));
}

}  // namespace detail

Task<void> WhenAll(std::vector<Task<void>> tasks) {
    std::exception_ptr first;
    for (Task<void>& task : tasks) {
        try {
            // Tasks start eagerly, so awaiting in turn does not serialize them: delays of 1, 3 and
            // 2 seconds begun together take about 3.
            co_await std::move(task);
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
}

}  // namespace engine
