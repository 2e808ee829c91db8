/*
 * Resumes suspended coroutines, fires timers, calls methods by name and steps routines, once per
 * frame. Waits that are over only put their handles into m_ready; DrainReady is what resumes them.
 * RunFrame drains twice, so coroutines woken by invocations or routines still run in the same
 * frame. Callbacks may add to the lists while these are walked, so the loops go by index up to a
 * count taken beforehand, and ended entries are marked first and erased afterwards.
 */
#include "engine/async/detail/AsyncLoop.h"

#include <algorithm>
#include <exception>
#include <string>
#include <utility>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/core/TypeInfo.h"
#include "engine/core/detail/Facility.h"

namespace engine::detail {
namespace {

// A count rather than a flag: if one loop ends while another on this thread is ending, Closing
// stays true until the outer one is through.
thread_local int t_closingLoops = 0;

std::string Describe(const Component* owner) {
    if (owner == nullptr) return "a destroyed component";
    return owner->TypeName() + " on \"" + owner->name() + "\"";
}

bool RoutineWaitOver(const RoutineWait& wait, int frame) {
    // Comes before the kind, so even a deadline already reached cannot end the wait in its own
    // frame: with wait.frame 10, the earliest resume is in frame 11.
    if (frame <= wait.frame) return false;
    switch (wait.kind) {
        case RoutineWait::Kind::Frame: return true;
        case RoutineWait::Kind::Time: return Reached(Now(wait.base), wait.deadline);
        case RoutineWait::Kind::Task: return wait.taskDone(wait.task);
    }
    return true;
}

}  // namespace

double Now(TimeBase base) {
    switch (base) {
        case TimeBase::Scaled: return Time::timeAsDouble();
        case TimeBase::Unscaled: return Time::unscaledTimeAsDouble();
        case TimeBase::Realtime: return Time::realtimeSinceStartupAsDouble();
    }
    return 0.0;
}

AsyncLoop* AsyncLoop::Current() {
    return Facility<AsyncLoop>::Get();
}

bool AsyncLoop::Closing() {
    return t_closingLoops > 0;
}

void ScheduleResume(std::coroutine_handle<> handle) {
    if (AsyncLoop* loop = AsyncLoop::Current()) {
        loop->Schedule(handle);
    } else {
        // Without a loop nothing would drain a queue, so the chain runs right here, inside the
        // caller.
        ResumeChain(handle);
    }
}

AsyncLoop::~AsyncLoop() {
    ++t_closingLoops;
    // Routines are the loop's alone: end them where they stand.
    for (std::size_t i = 0; i < m_routines.size(); ++i) EndRoutine(i);
    m_routines.clear();
    m_timers.clear();
    m_invocations.clear();
    // Everything else unwinds as cancelled; what it waits for next ends at once.
    while (!m_waits.empty() || !m_ready.empty()) {
        // Moved out because a resumed coroutine may begin another wait. That one lands in m_waits
        // and is cancelled by the next pass, until nothing waits or is ready.
        std::vector<LoopWait> waits = std::move(m_waits);
        m_waits.clear();
        for (LoopWait& wait : waits) {
            wait.outcome->end = WaitEnd::Canceled;
            m_ready.push_back(wait.handle);
        }
        DrainReady();
    }
    --t_closingLoops;
}

// ---- Waits and timers ---------------------------------------------------------------------------

void AsyncLoop::PollWaits(int frame) {
    if (m_waits.empty()) return;
    // Read once, so that all timed waits of this pass are judged against the same moment. The
    // order must match the values of TimeBase, which index this array below.
    const double now[] = {Now(TimeBase::Scaled), Now(TimeBase::Unscaled), Now(TimeBase::Realtime)};
    // Compacted in place, in order, so that waits over together resume in the order they began.
    // Predicates may begin new waits: those are appended past `count` and kept as they are.
    const std::size_t count = m_waits.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < count; ++i) {
        WaitEnd end = WaitEnd::Pending;
        std::exception_ptr error;
        // Tested first: a cancellation wins over a deadline reached in the same frame, and it is
        // not held back by the frame test that follows.
        if (m_waits[i].token != nullptr && m_waits[i].token->IsCancellationRequested()) {
            end = WaitEnd::Canceled;
        } else if (m_waits[i].frame >= frame) {
            end = WaitEnd::Pending;
        } else if (m_waits[i].timed) {
            if (Reached(now[static_cast<int>(m_waits[i].base)], m_waits[i].deadline)) {
                end = WaitEnd::Done;
            }
        } else if (m_waits[i].until != nullptr) {
            try {
                if ((*m_waits[i].until)()) end = WaitEnd::Done;  // may grow the list
            } catch (...) {
                error = std::current_exception();
                end = WaitEnd::Failed;
            }
        } else {
            end = WaitEnd::Done;
        }
        // Bound only now, since the predicate above may have grown m_waits and moved its elements.
        LoopWait& wait = m_waits[i];
        if (end == WaitEnd::Pending) {
            if (kept != i) m_waits[kept] = std::move(wait);
            ++kept;
        } else {
            wait.outcome->end = end;
            wait.outcome->error = std::move(error);
            m_ready.push_back(wait.handle);
        }
    }
    if (kept == count) return;
    // Closes the gap before the appended waits. With A, B, C and B over, C moved to slot 1 and
    // kept is 2; a wait D appended at slot 3 now moves to slot 2, and the list shrinks to 3.
    for (std::size_t i = count; i < m_waits.size(); ++i) m_waits[kept++] = std::move(m_waits[i]);
    m_waits.resize(kept);
}

std::uint64_t AsyncLoop::AddTimer(TimeBase base, double seconds, std::function<void()> fire) {
    const std::uint64_t id = ++m_lastTimerId;
    // The deadline is absolute on the chosen clock: 2.5 seconds asked for at 10.0 gives 12.5.
    m_timers.push_back({id, base, Now(base) + seconds, std::move(fire), false});
    return id;
}

void AsyncLoop::CancelTimer(std::uint64_t id) {
    for (Timer& timer : m_timers) {
        // Only marked, because a timer's callback may cancel while FireTimers walks the list by
        // index; the entry is erased at the end of FireTimers.
        if (timer.id == id) timer.done = true;
    }
}

void AsyncLoop::FireTimers() {
    // Timers added by a callback lie past this count and wait for the next call, even with a delay
    // of zero. A timer cancelled by an earlier callback is still skipped, since done is read at
    // its turn.
    const std::size_t count = m_timers.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (m_timers[i].done || !Reached(Now(m_timers[i].base), m_timers[i].deadline)) continue;
        m_timers[i].done = true;
        // Held in a local because a callback that adds timers may reallocate the list and move the
        // function while it runs.
        const std::function<void()> fire = std::move(m_timers[i].fire);  // may add timers
        fire();
    }
    std::erase_if(m_timers, [](const Timer& t) { return t.done; });
}

void AsyncLoop::DrainReady() {
    // A nested drain would swap m_resuming while the outer loop iterates over it.
    if (m_draining) return;  // the drain under way takes what is added
    m_draining = true;
    while (!m_ready.empty()) {
        // Coroutines made ready during the round go to the now empty m_ready and are taken by the
        // next round of this same call.
        m_resuming.swap(m_ready);
        for (const std::coroutine_handle<> handle : m_resuming) ResumeChain(handle);
        m_resuming.clear();
    }
    m_draining = false;
}

void AsyncLoop::RunFrame() {
    const int frame = Time::frameCount();
    PollWaits(frame);
    FireTimers();
    DrainReady();
    RunInvokes(frame);
    StepRoutines(frame);
    DrainReady();
}

// ---- Routines -----------------------------------------------------------------------------------

RoutineHandle AsyncLoop::StartRoutine(Component* owner,
                                      std::coroutine_handle<RoutinePromise> routine) {
    const std::uint64_t id = ++m_lastRoutineId;
    m_routines.push_back({id, Ref<Component>(owner), routine, false, false});
    // The routine runs to its first yield before the caller gets the handle, so it may already
    // have ended by then. The handle carries the id, as indexes shift when ended entries are
    // erased.
    ResumeRoutine(m_routines.size() - 1);
    return RoutineHandle(id);
}

void AsyncLoop::ResumeRoutine(std::size_t index) {
    // The handle is copied and the index kept, because the routine may start others and reallocate
    // the list. The index stays valid: ended entries are only emptied here, not erased.
    const std::coroutine_handle<RoutinePromise> routine = m_routines[index].handle;
    m_routines[index].running = true;
    routine.resume();
    RoutineEntry& entry = m_routines[index];  // the list may have grown meanwhile
    entry.running = false;
    if (routine.done()) {
        // The error lives in the coroutine frame, so it must be read and logged before EndRoutine
        // destroys that frame.
        if (const std::exception_ptr error = routine.promise().m_error) {
            const Component* owner = entry.owner.Get();
            Log::Error("Routine of " + Describe(owner) +
                           " ended with an exception: " + ExceptionText(error),
                       owner);
        }
        EndRoutine(index);
    } else if (entry.stopped) {
        EndRoutine(index);
    }
}

void AsyncLoop::EndRoutine(std::size_t index) {
    // Taken out first: the frame's destructors may start or stop routines.
    const auto routine = std::exchange(m_routines[index].handle, {});
    if (routine) routine.destroy();
}

void AsyncLoop::StepRoutines(int frame) {
    // Routines started during this pass have already run to their first yield and are not stepped
    // again in this frame.
    const std::size_t count = m_routines.size();
    for (std::size_t i = 0; i < count; ++i) {
        const RoutineEntry& entry = m_routines[i];
        if (!entry.handle) continue;
        // A routine whose owner is gone is destroyed without being resumed, whatever it waits for.
        if (!entry.owner) {
            EndRoutine(i);
        } else if (RoutineWaitOver(entry.handle.promise().m_wait, frame)) {
            ResumeRoutine(i);
        }
    }
    std::erase_if(m_routines, [](const RoutineEntry& e) { return !e.handle; });
}

bool AsyncLoop::IsRoutineRunning(std::uint64_t id) const {
    return std::any_of(m_routines.begin(), m_routines.end(), [id](const RoutineEntry& e) {
        // A routine told to stop counts as ended at once, even while it still runs towards its
        // next yield.
        return e.id == id && e.handle && !e.stopped && e.owner;
    });
}

bool AsyncLoop::StopRoutine(std::uint64_t id) {
    for (std::size_t i = 0; i < m_routines.size(); ++i) {
        RoutineEntry& entry = m_routines[i];
        if (entry.id != id || !entry.handle || entry.stopped) continue;
        // A routine that stops itself is still executing, and destroying its frame then would be
        // undefined behaviour; ResumeRoutine ends it once control is back.
        if (entry.running) {
            entry.stopped = true;  // it ends when it yields
        } else {
            EndRoutine(i);
        }
        return true;
    }
    return false;
}

void AsyncLoop::StopAllRoutines(const Component* owner) {
    // Ids are gathered first because ending a routine runs destructors that may change the list.
    // An id that has ended meanwhile is simply not found by StopRoutine.
    std::vector<std::uint64_t> ids;
    for (const RoutineEntry& entry : m_routines) {
        if (entry.handle && entry.owner.Get() == owner) ids.push_back(entry.id);
    }
    for (const std::uint64_t id : ids) StopRoutine(id);
}

// ---- Invocations by name ------------------------------------------------------------------------

void AsyncLoop::Invoke(Component* owner, std::string methodName, double delaySeconds) {
    // A negative delay counts as zero. The stored frame still holds the call back: invoked in
    // frame 10, it runs in frame 11 at the earliest.
    const double delay = std::max(0.0, delaySeconds);
    m_invocations.push_back({Ref<Component>(owner), std::move(methodName),
                             Now(TimeBase::Scaled) + delay, Time::frameCount(), false});
}

void AsyncLoop::CancelInvoke(const Component* owner, const std::string* methodName) {
    for (Invocation& call : m_invocations) {
        if (call.owner.Get() == owner && (methodName == nullptr || call.method == *methodName)) {
            call.done = true;
        }
    }
}

bool AsyncLoop::IsInvoking(const Component* owner, const std::string* methodName) const {
    return std::any_of(m_invocations.begin(), m_invocations.end(), [&](const Invocation& call) {
        return !call.done && call.owner.Get() == owner &&
               (methodName == nullptr || call.method == *methodName);
    });
}

void AsyncLoop::RunInvokes(int frame) {
    if (m_invocations.empty()) return;
    const double now = Now(TimeBase::Scaled);
    struct Due {
        double deadline;
        Ref<Component> owner;
        std::string method;
    };
    // Due calls are moved out before any of them runs, since an invoked method may itself call
    // Invoke and reallocate m_invocations.
    std::vector<Due> due;
    for (Invocation& call : m_invocations) {
        if (call.done || call.frame >= frame || !Reached(now, call.deadline)) continue;
        call.done = true;
        due.push_back({call.deadline, call.owner, std::move(call.method)});
    }
    std::erase_if(m_invocations, [](const Invocation& c) { return c.done || !c.owner; });
    // A long frame can make several calls due together. With deadlines 1.2 and 1.1 both passed at
    // 1.3, the one for 1.1 runs first; equal deadlines keep the order they were invoked in.
    std::stable_sort(due.begin(), due.end(),
                     [](const Due& a, const Due& b) { return a.deadline < b.deadline; });
    for (const Due& call : due) {
        // Looked up at its turn, because an earlier call in this list may have destroyed the
        // owner.
        Component* owner = call.owner.Get();
        if (owner == nullptr) continue;
        const TypeInfo* type = owner->GetType();
        const TypeInfo::Method* method = type != nullptr ? type->FindMethod(call.method) : nullptr;
        if (method == nullptr) continue;  // checked when invoked; a reloaded type may lack it
        try {
            method->call(*owner);
        } catch (...) {
            Log::Error("Invoke of " + call.method + " on " + Describe(owner) +
                           " failed: " + ExceptionText(std::current_exception()),
                       owner);
        }
    }
}

}  // namespace engine::detail
