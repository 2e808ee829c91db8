#pragma once
// CompletionSource<T>: a task that completes when code elsewhere sets its result; the way to
// turn a callback API (an HTTP request, an asset load) into something to co_await.
//
//     engine::Task<std::string> FetchAsync(const std::string& url) {
//         engine::CompletionSource<std::string> done;
//         http.Get(url, [done](HttpResult r) mutable { done.SetResult(r.body); });
//         return done.GetTask();
//     }
//
// - Copies of a source share one result; the first SetResult, SetException or SetCanceled wins
//   and later ones return false and change nothing.
// - GetTask() may be called any number of times; each task completes with a copy of the result
//   (or the exception). A task asked for after the result was set has completed already.
// - Waiters resume on the main thread in the update phase, never inside the setter.
// - When the last copy of a source is dropped without a result, its tasks end with
//   OperationCanceled (with a warning when some were waiting): a callback that never came does
//   not leave its waiters hanging.
//
// Main thread only: a callback that arrives on another thread goes through PostToMainThread.

#include <coroutine>
#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Task.h"

namespace engine {

namespace detail {

class SourceStateBase {
public:
    // False when the state is finished already; otherwise finishes it and wakes the waiters.
    bool Finish(std::exception_ptr error);
    // Finishes an unfinished state as cancelled, with a warning.
    void Abandon();

    bool done = false;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;
};

template <class T>
struct SourceState : SourceStateBase {
    std::optional<T> value;
};
template <>
struct SourceState<void> : SourceStateBase {};

// Shared by the copies of one source; the last one to go abandons an unfinished state.
template <class T>
struct SourceOwner {
    std::shared_ptr<SourceState<T>> state = std::make_shared<SourceState<T>>();
    SourceOwner() = default;
    SourceOwner(const SourceOwner&) = delete;
    SourceOwner& operator=(const SourceOwner&) = delete;
    ~SourceOwner() { state->Abandon(); }
};

template <class T>
class SourceAwaiter {
public:
    explicit SourceAwaiter(std::shared_ptr<SourceState<T>> state) : m_state(std::move(state)) {}
    bool await_ready() const noexcept { return m_state->done; }
    void await_suspend(std::coroutine_handle<> handle) { m_state->waiters.push_back(handle); }
    T await_resume() const {
        if (m_state->error) std::rethrow_exception(m_state->error);
        if constexpr (!std::is_void_v<T>) return *m_state->value;
    }

private:
    std::shared_ptr<SourceState<T>> m_state;
};

}  // namespace detail

template <class T = void>
class CompletionSource {
    static_assert(std::is_void_v<T> || std::is_copy_constructible_v<T>,
                  "each task of a source gets a copy of the result");

public:
    CompletionSource() : m_owner(std::make_shared<detail::SourceOwner<T>>()) {}

    // A task that completes with the result.
    Task<T> GetTask() const { return Wait(m_owner->state); }

    template <class U = T>
    requires(!std::is_void_v<T> && std::is_convertible_v<U&&, T>) bool SetResult(U&& value) {
        auto& state = *m_owner->state;
        if (state.done) return false;
        state.value.emplace(std::forward<U>(value));
        return state.Finish(nullptr);
    }
    bool SetResult() requires std::is_void_v<T> { return m_owner->state->Finish(nullptr); }
    // The tasks end with `error` (none counts as an unknown failure).
    bool SetException(std::exception_ptr error) {
        if (!error) error = std::make_exception_ptr(std::runtime_error("unknown failure"));
        return m_owner->state->Finish(std::move(error));
    }
    // The tasks end with OperationCanceled.
    bool SetCanceled() {
        return m_owner->state->Finish(std::make_exception_ptr(OperationCanceled()));
    }

    bool IsCompleted() const { return m_owner->state->done; }

private:
    static Task<T> Wait(std::shared_ptr<detail::SourceState<T>> state) {
        detail::SourceAwaiter<T> awaiter(std::move(state));
        co_return co_await awaiter;
    }

    std::shared_ptr<detail::SourceOwner<T>> m_owner;
};

}  // namespace engine
