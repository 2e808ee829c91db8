#pragma once
// Task<T>: the engine's asynchronous operation, an eager C++20 coroutine.
//
// What it means:
// - Eager. Calling a coroutine that returns a Task runs its body at once, synchronously, until
//   its first real suspension (a frame wait, a delay, a semaphore someone else holds). An
//   operation that can finish at once therefore finishes inside the call: the Task it returns
//   has completed, and `co_await` on it goes straight on without suspending.
// - Main thread, Tasks stage. Every suspended coroutine is resumed by the engine on the main
//   thread, in the Tasks stage of Player::Step (after the components' Update, before the tweens
//   and LateUpdate: Player.h). Something that ends before or in that stage resumes its waiters in
//   it; a tween's completion resumes them in the Tweens stage; something that ends later in the
//   frame, in the next frame's Tasks stage.
// - Continuations. When a task completes, the coroutine awaiting it resumes at once, handed over
//   through a trampoline rather than a nested call, so a chain of completions of any length runs
//   in constant stack (GCC 12 does not turn symmetric transfer into a tail call in the sanitizer
//   builds, so returning the continuation alone would not be enough).
// - Exceptions travel through `co_await`: one that leaves the body is kept in the task and thrown
//   again where the task is awaited, or by Result(). A cancellation is an OperationCanceled
//   (Cancellation.h); IsCanceled() tells it apart from a failure.
// - Forget() lets the task run on with nobody waiting: its frame frees itself when it ends, and an
//   exception it ends with is logged as an error ("Unobserved task exception: ..."), except a
//   cancellation. Destroying an unfinished Task does the same as Forget(); destroying a finished
//   one whose exception nobody looked at (co_await, Result(), Exception()) logs it as well.
// - Results. `co_await task` on a named task copies the result (the task keeps it);
//   `co_await std::move(task)`, or on a call, moves it out. A task is awaited by one coroutine
//   at a time.
//
//     engine::Task<int> CountAsync() {
//         co_await engine::Delay(1.0);        // Wait.h
//         co_return 3;
//     }
//     engine::Task<void> Run() {
//         int n = co_await CountAsync();      // resumes one scaled second later
//         ...
//     }
//     Run().Forget();                         // started; nobody waits for it
//
// GCC 12 hazards: keep the operand of `co_await` simple (a call with plain arguments, or a named
// task); build strings, vectors and lambdas in named locals first. Take coroutine parameters by
// value: a reference parameter dangles once the caller's statement has ended.
//
// Owners. A coroutine that belongs to a component may resume after the component is gone. Either
// keep a Ref and check it after each wait, or wrap the wait in Guard (Wait.h), which ends the
// coroutine with OwnerDestroyed instead of resuming it into a destroyed owner:
//
//     engine::Task<void> Panel::ShowLaterAsync() {
//         co_await engine::Guard(this, engine::Delay(1.0));
//         Show();                             // runs only while this panel lives
//     }
//
// Routines (Routine.h), which a component owns, end with their component by themselves.

#include <coroutine>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/Cancellation.h"

namespace engine {

template <class T = void>
class Task;

namespace detail {

// ---- Trampoline -------------------------------------------------------------------------------
// Resumes `handle`, then, in the same loop, every continuation that tasks completing inside it
// hand over. The engine resumes coroutines only through this.
void ResumeChain(std::coroutine_handle<> handle);
// For a completing task: true when a ResumeChain of this thread takes `next` over.
bool HandOver(std::coroutine_handle<> next) noexcept;

// Logs an exception nobody observed; cancellations are not logged.
void ReportUnobserved(const std::exception_ptr& error) noexcept;
bool IsCancellation(const std::exception_ptr& error) noexcept;
// The message of an exception, for log lines ("unknown exception" when it is no std::exception).
std::string ExceptionText(const std::exception_ptr& error);

// ---- Promise ----------------------------------------------------------------------------------
class TaskPromiseBase {
public:
    struct FinalAwaiter {
        bool await_ready() const noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept {
            TaskPromiseBase& promise = self.promise();
            const std::coroutine_handle<> next = promise.m_continuation;
            if (next) {
                // A detached task that is still awaited is freed by its awaiter, after the result
                // has been taken out.
                if (HandOver(next)) return std::noop_coroutine();
                return next;
            }
            if (promise.m_detached) {
                if (promise.m_error && !promise.m_observed) ReportUnobserved(promise.m_error);
                self.destroy();
            }
            return std::noop_coroutine();
        }
        void await_resume() const noexcept {}
    };

    std::suspend_never initial_suspend() const noexcept { return {}; }
    FinalAwaiter final_suspend() const noexcept { return {}; }
    void unhandled_exception() noexcept { m_error = std::current_exception(); }

    std::coroutine_handle<> m_continuation;  // the coroutine awaiting this task, if any
    std::exception_ptr m_error;
    bool m_detached = false;  // the Task handle is gone: the frame frees itself when it ends
    bool m_observed = false;  // the exception has been handed to someone
};

template <class T>
class TaskPromise : public TaskPromiseBase {
    static_assert(!std::is_reference_v<T>, "a task yields a value, not a reference");

public:
    Task<T> get_return_object() noexcept;
    template <class U = T>
    requires std::is_convertible_v<U&&, T>
    void return_value(U&& value) { m_value.emplace(std::forward<U>(value)); }

    std::optional<T> m_value;
};

template <>
class TaskPromise<void> : public TaskPromiseBase {
public:
    Task<void> get_return_object() noexcept;
    void return_void() const noexcept {}
};

// Takes the result out of a completed task (moving it when `kMove`, or when nobody holds the task
// any more, which then frees it); throws the task's exception.
template <class T, bool kMove>
T TakeResult(std::coroutine_handle<TaskPromise<T>> task) {
    if (!task) throw std::logic_error("engine::Task: the task is empty");
    if (!task.done()) throw std::logic_error("engine::Task: the task has not completed");
    TaskPromise<T>& promise = task.promise();
    promise.m_continuation = {};
    struct FreeIfDetached {
        std::coroutine_handle<> frame;
        bool detached;
        ~FreeIfDetached() {
            if (detached) frame.destroy();
        }
    } release{task, promise.m_detached};
    if (promise.m_error) {
        promise.m_observed = true;
        std::rethrow_exception(promise.m_error);
    }
    if constexpr (std::is_void_v<T>) {
        return;
    } else if constexpr (kMove) {
        return std::move(*promise.m_value);
    } else {
        static_assert(std::is_copy_constructible_v<T>,
                      "a move-only result is awaited as co_await std::move(task)");
        if (release.detached) return std::move(*promise.m_value);
        return *promise.m_value;
    }
}

template <class T, bool kMove>
class TaskAwaiter {
public:
    explicit TaskAwaiter(std::coroutine_handle<TaskPromise<T>> task) noexcept : m_task(task) {}
    bool await_ready() const noexcept { return !m_task || m_task.done(); }
    void await_suspend(std::coroutine_handle<> awaiting) const {
        TaskPromiseBase& promise = m_task.promise();
        if (promise.m_continuation) {
            throw std::logic_error("engine::Task: awaited by two coroutines at once");
        }
        promise.m_continuation = awaiting;
    }
    T await_resume() const { return TakeResult<T, kMove>(m_task); }

private:
    std::coroutine_handle<TaskPromise<T>> m_task;
};

}  // namespace detail

template <class T>
class [[nodiscard]] Task {
public:
    using promise_type = detail::TaskPromise<T>;

    // No task: valid() is false; awaiting it throws std::logic_error.
    Task() noexcept = default;
    Task(Task&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Task& operator=(Task&& other) noexcept {
        if (this != &other) {
            Forget();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    // An unfinished task runs on as if forgotten.
    ~Task() { Forget(); }

    // ---- State --------------------------------------------------------------------------------
    bool valid() const noexcept { return static_cast<bool>(m_handle); }
    bool IsCompleted() const noexcept { return m_handle && m_handle.done(); }
    // Completed with an exception that is not a cancellation.
    bool IsFaulted() const noexcept {
        return IsCompleted() && m_handle.promise().m_error &&
               !detail::IsCancellation(m_handle.promise().m_error);
    }
    // Completed with an OperationCanceled.
    bool IsCanceled() const noexcept {
        return IsCompleted() && detail::IsCancellation(m_handle.promise().m_error);
    }
    // The exception the task completed with, none otherwise; counts as observing it.
    std::exception_ptr Exception() const noexcept {
        if (!IsCompleted()) return nullptr;
        m_handle.promise().m_observed = true;
        return m_handle.promise().m_error;
    }

    // ---- Result -------------------------------------------------------------------------------
    // The result of a completed task, or its exception thrown; std::logic_error when the task has
    // not completed (or there is none).
    T Result() const& { return detail::TakeResult<T, false>(m_handle); }
    T Result() && { return detail::TakeResult<T, true>(m_handle); }

    // Lets the task run on without anyone waiting; this Task no longer refers to it.
    void Forget() noexcept {
        const auto handle = std::exchange(m_handle, {});
        if (!handle) return;
        auto& promise = handle.promise();
        if (!handle.done()) {
            promise.m_detached = true;
            return;
        }
        if (promise.m_error && !promise.m_observed) detail::ReportUnobserved(promise.m_error);
        handle.destroy();
    }

    detail::TaskAwaiter<T, false> operator co_await() const& noexcept {
        return detail::TaskAwaiter<T, false>(m_handle);
    }
    detail::TaskAwaiter<T, true> operator co_await() && noexcept {
        return detail::TaskAwaiter<T, true>(m_handle);
    }

private:
    friend promise_type;
    explicit Task(std::coroutine_handle<promise_type> handle) noexcept : m_handle(handle) {}

    std::coroutine_handle<promise_type> m_handle;
};

namespace detail {
template <class T>
Task<T> TaskPromise<T>::get_return_object() noexcept {
    return Task<T>(std::coroutine_handle<TaskPromise<T>>::from_promise(*this));
}
inline Task<void> TaskPromise<void>::get_return_object() noexcept {
    return Task<void>(std::coroutine_handle<TaskPromise<void>>::from_promise(*this));
}
}  // namespace detail

// ---- When all ---------------------------------------------------------------------------------
// Completes when every task has completed, with their results in the order given. When some
// failed, the first failure in that order is thrown, after all of them have ended.
template <class T>
Task<std::vector<T>> WhenAll(std::vector<Task<T>> tasks) {
    std::exception_ptr first;
    std::vector<std::optional<T>> results(tasks.size());
    for (std::size_t i = 0; i < tasks.size(); ++i) {
        try {
            results[i].emplace(co_await std::move(tasks[i]));
        } catch (...) {
            if (!first) first = std::current_exception();
        }
    }
    if (first) std::rethrow_exception(first);
    std::vector<T> values;
    values.reserve(results.size());
    for (std::optional<T>& result : results) values.push_back(std::move(*result));
    co_return values;
}

Task<void> WhenAll(std::vector<Task<void>> tasks);

}  // namespace engine
