/*
 * Records what a routine waits for at each co_yield, and passes calls that start, stop or query
 * routines and delayed methods on to the current AsyncLoop. A co_yield just fills the wait record
 * in the promise and suspends; nothing here resumes a routine. Without a loop, StartRoutine and
 * Invoke log an error unless the loop is closing, while the stopping, canceling and asking calls
 * quietly do nothing or answer false.
 */
#include "engine/async/Routine.h"

#include <cmath>
#include <string>

#include "engine/async/detail/AsyncLoop.h"
#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"

namespace engine {
namespace detail {

Routine RoutinePromise::get_return_object() noexcept {
    return Routine(std::coroutine_handle<RoutinePromise>::from_promise(*this));
}

// Replaces the whole record, so no deadline or task pointer is left over from the wait before.
// Callers must therefore set their own fields after this call, not ahead of it.
void RoutinePromise::Begin(RoutineWait::Kind kind) noexcept {
    m_wait = RoutineWait{};
    m_wait.kind = kind;
    m_wait.frame = Time::frameCount();
}

// With the clock at 10.0, a wait of 0.5 gets the deadline 10.5, while one of -1 or of infinity
// gets 10.0.
void RoutinePromise::BeginTime(TimeBase base, double seconds) noexcept {
    Begin(RoutineWait::Kind::Time);
    m_wait.base = base;
    // A wait of no time, or of a time that is not a number, lasts the one frame every wait lasts.
    m_wait.deadline = Now(base) + (std::isfinite(seconds) && seconds > 0.0 ? seconds : 0.0);
}

std::suspend_always RoutinePromise::yield_value(std::nullptr_t) noexcept {
    Begin(RoutineWait::Kind::Frame);
    return {};
}

std::suspend_always RoutinePromise::yield_value(WaitForSeconds wait) noexcept {
    BeginTime(TimeBase::Scaled, wait.seconds);
    return {};
}

std::suspend_always RoutinePromise::yield_value(WaitForSecondsRealtime wait) noexcept {
    BeginTime(TimeBase::Realtime, wait.seconds);
    return {};
}

}  // namespace detail

namespace {

// The loop, or none with the error logged.
detail::AsyncLoop* LoopFor(const char* operation) {
    detail::AsyncLoop* loop = detail::AsyncLoop::Current();
    if (loop == nullptr && !detail::AsyncLoop::Closing()) {
        Log::Error(std::string(operation) + ": no Player runs on this thread");
    }
    return loop;
}

}  // namespace

bool RoutineHandle::IsRunning() const {
    const detail::AsyncLoop* loop = detail::AsyncLoop::Current();
    return m_id != 0 && loop != nullptr && loop->IsRoutineRunning(m_id);
}

// The routine is taken by value, so a refusal below destroys its coroutine frame on return, with
// the body never run.
RoutineHandle StartRoutine(Component* owner, Routine routine) {
    if (!routine.m_handle) {
        Log::Error("StartRoutine: the routine is empty");
        return {};
    }
    if (owner == nullptr) {
        Log::Error("StartRoutine: a routine needs the component that owns it");
        return {};
    }
    detail::AsyncLoop* loop = LoopFor("StartRoutine");
    if (loop == nullptr) return {};
    // Emptying the handle keeps ~Routine from destroying the frame just passed to the loop.
    return loop->StartRoutine(owner, std::exchange(routine.m_handle, {}));
}

bool StopRoutine(RoutineHandle routine) {
    detail::AsyncLoop* loop = detail::AsyncLoop::Current();
    return loop != nullptr && loop->StopRoutine(routine.id());
}

void StopAllRoutines(const Component* owner) {
    if (detail::AsyncLoop* loop = detail::AsyncLoop::Current()) loop->StopAllRoutines(owner);
}

void Invoke(Component* owner, std::string_view methodName, double delaySeconds) {
    if (owner == nullptr) {
        Log::Error("Invoke: no component to call " + std::string(methodName) + " on");
        return;
    }
    const TypeInfo* type = owner->GetType();
    // Looked up now so that an unknown name is reported at the call, not after the delay.
    if (type == nullptr || type->FindMethod(methodName) == nullptr) {
        Log::Error("Invoke: " + owner->TypeName() + " has no method named \"" +
                       std::string(methodName) + "\" to call",
                   owner);
        return;
    }
    if (detail::AsyncLoop* loop = LoopFor("Invoke")) {
        // The viewed characters may be gone before the delay is over, so the name goes on as a
        // string of its own.
        loop->Invoke(owner, std::string(methodName), delaySeconds);
    }
}

void CancelInvoke(const Component* owner) {
    // A null name stands for every method of the owner.
    if (detail::AsyncLoop* loop = detail::AsyncLoop::Current()) loop->CancelInvoke(owner, nullptr);
}

void CancelInvoke(const Component* owner, std::string_view methodName) {
    const std::string name(methodName);
    if (detail::AsyncLoop* loop = detail::AsyncLoop::Current()) loop->CancelInvoke(owner, &name);
}

bool IsInvoking(const Component* owner) {
    const detail::AsyncLoop* loop = detail::AsyncLoop::Current();
    return loop != nullptr && loop->IsInvoking(owner, nullptr);
}

bool IsInvoking(const Component* owner, std::string_view methodName) {
    const std::string name(methodName);
    const detail::AsyncLoop* loop = detail::AsyncLoop::Current();
    return loop != nullptr && loop->IsInvoking(owner, &name);
}

}  // namespace engine
