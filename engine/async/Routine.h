#pragma once
// Routines: coroutines that a component owns and the engine resumes once per frame, and methods
// invoked by name after a delay.
//
// A routine is a coroutine returning `engine::Routine` that waits with `co_yield`:
//
//     engine::Routine Launcher::Steps() {
//         co_yield nullptr;                               // one frame
//         co_yield engine::WaitForSeconds(0.5);          // half a second of scaled time
//         co_yield engine::WaitForSecondsRealtime(0.3);  // 0.3 s of real time
//         engine::Task<bool> load = LoadAsync();
//         co_yield load;                                  // until the task has completed
//         ...
//     }
//     engine::StartRoutine(this, Steps());
//
// StartRoutine runs the routine at once, until its first `co_yield`. From then on the engine
// looks at it once per frame, in the update phase after the tasks (Task.h), and resumes it when
// its wait is over; a wait is never over in the frame it began, so `co_yield nullptr` is exactly
// one frame and a time wait lasts at least one. Scaled waits stop while the time scale is 0.
//
// A routine belongs to its component: when the component is destroyed the routine is ended
// without being resumed (its locals are destroyed; a task it waited for runs on, forgotten), so
// its body never runs against a destroyed owner. StopRoutine and StopAllRoutines end routines
// explicitly; a routine may stop itself, and then ends at its next `co_yield`. Routines keep
// running while their component is disabled. An exception that leaves a routine ends it and is
// logged. A routine cannot `co_await`: it waits by `co_yield` only, so that the frame loop alone
// resumes it.
//
// Invoke calls a component's zero-argument method registered by name (TypeInfo.h, `.Method`)
// after a delay of scaled time, in the update phase of the first frame at or after the delay
// (never the frame of the call); calls due in the same frame run in the order of their times.
// CancelInvoke drops pending calls of a component, all or by method name. An unknown method is
// refused with a logged error when Invoke is called; an exception from the method is logged.
//
// Main thread only.

#include <coroutine>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>
#include <string_view>
#include <utility>

#include "engine/async/Task.h"
#include "engine/async/detail/TimeBase.h"

namespace engine {

class Component;
class Routine;
class RoutineHandle;

// Waits of `seconds` of scaled time (paused by a time scale of 0), or of real time.
struct WaitForSeconds {
    explicit WaitForSeconds(double s) : seconds(s) {}
    double seconds;
};
struct WaitForSecondsRealtime {
    explicit WaitForSecondsRealtime(double s) : seconds(s) {}
    double seconds;
};

namespace detail {

class AsyncLoop;

struct RoutineWait {
    enum class Kind : std::uint8_t { Frame, Time, Task };
    Kind kind = Kind::Frame;
    TimeBase base = TimeBase::Scaled;
    int frame = 0;  // the frame the wait began in: never over in it
    double deadline = 0.0;
    const void* task = nullptr;
    bool (*taskDone)(const void*) = nullptr;
};

class RoutinePromise {
public:
    Routine get_return_object() noexcept;
    std::suspend_always initial_suspend() const noexcept { return {}; }
    std::suspend_always final_suspend() const noexcept { return {}; }
    void return_void() const noexcept {}
    void unhandled_exception() noexcept { m_error = std::current_exception(); }

    std::suspend_always yield_value(std::nullptr_t) noexcept;
    std::suspend_always yield_value(WaitForSeconds wait) noexcept;
    std::suspend_always yield_value(WaitForSecondsRealtime wait) noexcept;
    template <class T>
    std::suspend_always yield_value(Task<T>& task) noexcept {
        Begin(RoutineWait::Kind::Task);
        m_wait.task = &task;
        m_wait.taskDone = [](const void* t) {
            return static_cast<const Task<T>*>(t)->IsCompleted();
        };
        return {};
    }
    // Name the task first: a temporary would be gone before the routine looked at it again.
    template <class T>
    std::suspend_always yield_value(Task<T>&& task) = delete;
    // Routines wait by co_yield; co_await would let something other than the frame loop resume
    // them.
    template <class A>
    void await_transform(A&&) = delete;

    RoutineWait m_wait;
    std::exception_ptr m_error;

private:
    void Begin(RoutineWait::Kind kind) noexcept;
    void BeginTime(TimeBase base, double seconds) noexcept;
};

}  // namespace detail

// The coroutine type of a routine; hand it to StartRoutine. A Routine never started is destroyed
// without running.
class [[nodiscard]] Routine {
public:
    using promise_type = detail::RoutinePromise;

    Routine() noexcept = default;
    Routine(Routine&& other) noexcept : m_handle(std::exchange(other.m_handle, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (m_handle) m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() {
        if (m_handle) m_handle.destroy();
    }

private:
    friend promise_type;
    friend RoutineHandle StartRoutine(Component* owner, Routine routine);
    explicit Routine(std::coroutine_handle<promise_type> handle) noexcept : m_handle(handle) {}

    std::coroutine_handle<promise_type> m_handle;
};

// Names a started routine; a default one names none.
class RoutineHandle {
public:
    RoutineHandle() = default;
    // True until the routine has ended (finished, stopped, failed, or its owner destroyed).
    bool IsRunning() const;
    std::uint64_t id() const { return m_id; }

private:
    friend class detail::AsyncLoop;
    explicit RoutineHandle(std::uint64_t id) : m_id(id) {}
    std::uint64_t m_id = 0;
};

// Starts `routine` for `owner` and runs it until its first co_yield. Refused with a logged error
// (and an empty handle) without an owner or without a Player on this thread.
RoutineHandle StartRoutine(Component* owner, Routine routine);
// Ends the routine; false when it is not running. A routine stopping itself ends at its next
// co_yield.
bool StopRoutine(RoutineHandle routine);
// Ends every routine of `owner`.
void StopAllRoutines(const Component* owner);

// Calls `owner`'s method `methodName` (registered with TypeInfo's `.Method`) after `delaySeconds`
// of scaled time. A negative delay counts as 0.
void Invoke(Component* owner, std::string_view methodName, double delaySeconds);
// Drops every pending invocation of `owner`, or those of one method.
void CancelInvoke(const Component* owner);
void CancelInvoke(const Component* owner, std::string_view methodName);
bool IsInvoking(const Component* owner);
bool IsInvoking(const Component* owner, std::string_view methodName);

}  // namespace engine
