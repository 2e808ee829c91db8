#pragma once
// Cancellation: a source that one side cancels and tokens that waits watch.
//
//     engine::CancellationSource cancel;
//     engine::Task<void> wait = engine::Delay(5.0, cancel.Token());
//     cancel.Cancel();   // the delay ends with engine::OperationCanceled in the next update phase
//
// A cancelled wait ends with `OperationCanceled`, so a caller tells a cancellation apart from a
// failure by its type; `Task::IsCanceled()` asks the same of a finished task. A forgotten task
// that ends in a cancellation is not logged as an error: cancelling is not a fault.
//
// `Cancel()` is safe from any thread; the waits notice it on the main thread, in the update phase
// of the next frame (they never resume on the cancelling thread).

#include <atomic>
#include <memory>
#include <stdexcept>
#include <string>

namespace engine {

// The operation was cancelled (a token, the end of the frame loop, a dropped completion source).
class OperationCanceled : public std::runtime_error {
public:
    OperationCanceled() : std::runtime_error("the operation was canceled") {}
    explicit OperationCanceled(const std::string& what) : std::runtime_error(what) {}
};

// The object that a guarded wait belongs to was destroyed while it waited (Guard in Wait.h).
class OwnerDestroyed : public OperationCanceled {
public:
    OwnerDestroyed() : OperationCanceled("the owner of the operation was destroyed") {}
};

namespace detail {
struct CancelState {
    std::atomic<bool> canceled{false};
};
}  // namespace detail

class CancellationToken {
public:
    // A token that is never cancelled.
    CancellationToken() = default;

    bool IsCancellationRequested() const noexcept {
        return m_state != nullptr && m_state->canceled.load(std::memory_order_acquire);
    }
    // False for the default token, which nothing can cancel.
    bool CanBeCanceled() const noexcept { return m_state != nullptr; }
    // Throws OperationCanceled when cancellation was asked for.
    void ThrowIfCancellationRequested() const {
        if (IsCancellationRequested()) throw OperationCanceled();
    }

private:
    friend class CancellationSource;
    explicit CancellationToken(std::shared_ptr<const detail::CancelState> state)
        : m_state(std::move(state)) {}

    std::shared_ptr<const detail::CancelState> m_state;
};

class CancellationSource {
public:
    CancellationSource() : m_state(std::make_shared<detail::CancelState>()) {}

    CancellationToken Token() const { return CancellationToken(m_state); }
    // Cancels every token of this source, for good. Any thread; repeating it changes nothing.
    void Cancel() noexcept { m_state->canceled.store(true, std::memory_order_release); }
    bool IsCancellationRequested() const noexcept {
        return m_state->canceled.load(std::memory_order_acquire);
    }

private:
    std::shared_ptr<detail::CancelState> m_state;
};

}  // namespace engine
