#pragma once
// Internal: the loop that resumes a Player's tasks and routines, once per frame in the Tasks stage
// (after Update, before the tweens and LateUpdate). The facility of that stage (Facility.h), made
// on first use.
//
// Each frame, in this order: waits that are over (frame, time, predicate, cancellation) and
// timers that are due; the coroutines ready to resume, until none is left (what they make ready
// runs in the same pass); invocations by name that are due; routines whose wait is over; the ready
// coroutines again.
//
// When its Player ends, the loop ends its routines without resuming them, drops its timers and
// invocations, and resumes every pending wait as cancelled, so that the coroutines behind them
// unwind and free their frames; waits begun while it closes end at once, quietly.

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <string>
#include <vector>

#include "engine/async/Cancellation.h"
#include "engine/async/Routine.h"
#include "engine/async/detail/TimeBase.h"
#include "engine/core/Player.h"
#include "engine/core/Ref.h"

namespace engine {
class Component;
}

namespace engine::detail {

// How a loop wait ended; written into the waiting awaiter before it resumes.
enum class WaitEnd : std::uint8_t { Pending, Done, Canceled, Failed };
struct WaitOutcome {
    WaitEnd end = WaitEnd::Pending;
    std::exception_ptr error;
};

// A pending wait. What it points to lives in the awaiter, inside the suspended frame, so the
// entry itself is a few plain words (the loop moves many of them every frame).
struct LoopWait {
    std::coroutine_handle<> handle;
    WaitOutcome* outcome = nullptr;
    const CancellationToken* token = nullptr;
    const std::function<bool()>* until = nullptr;  // polled once per frame when set
    double deadline = 0.0;
    int frame = 0;  // the frame it began in: never over in it
    bool timed = false;
    TimeBase base = TimeBase::Scaled;
};

class AsyncLoop {
public:
    static constexpr FrameStage kStage = FrameStage::Tasks;

    AsyncLoop() = default;
    ~AsyncLoop();
    AsyncLoop(const AsyncLoop&) = delete;
    AsyncLoop& operator=(const AsyncLoop&) = delete;

    // The loop of this thread's Player (made on first use); none without a Player.
    static AsyncLoop* Current();
    // True while a loop of this thread is closing: waits then end at once, without a log line.
    static bool Closing();

    // ---- Coroutines -----------------------------------------------------------------------------
    // Resumes `handle` in the Tasks stage: this frame's if it has not passed yet, else the next.
    void Schedule(std::coroutine_handle<> handle) { m_ready.push_back(handle); }
    void AddWait(LoopWait wait) { m_waits.push_back(std::move(wait)); }
    // Runs `fire` once `seconds` of `base` have passed, checked in the Tasks stage; 0: not set.
    std::uint64_t AddTimer(TimeBase base, double seconds, std::function<void()> fire);
    void CancelTimer(std::uint64_t id);
    // Resumes what is ready now (for facilities that end waits from their own frame hooks).
    void DrainReady();

    // ---- Routines and invocations (Routine.h) ---------------------------------------------------
    RoutineHandle StartRoutine(Component* owner, std::coroutine_handle<RoutinePromise> routine);
    bool IsRoutineRunning(std::uint64_t id) const;
    bool StopRoutine(std::uint64_t id);
    void StopAllRoutines(const Component* owner);
    void Invoke(Component* owner, std::string methodName, double delaySeconds);
    void CancelInvoke(const Component* owner, const std::string* methodName);
    bool IsInvoking(const Component* owner, const std::string* methodName) const;

    // The stage's work.
    void RunFrame();

private:
    struct Timer {
        std::uint64_t id;
        TimeBase base;
        double deadline;
        std::function<void()> fire;
        bool done;
    };
    struct RoutineEntry {
        std::uint64_t id;
        Ref<Component> owner;
        std::coroutine_handle<RoutinePromise> handle;  // none once ended
        bool running;                                  // being resumed right now
        bool stopped;                                  // asked to stop while running
    };
    struct Invocation {
        Ref<Component> owner;
        std::string method;
        double deadline;
        int frame;
        bool done;
    };

    void PollWaits(int frame);
    void FireTimers();
    void RunInvokes(int frame);
    void StepRoutines(int frame);
    // Resumes the routine at `index` and ends it when it finished, failed or was stopped.
    void ResumeRoutine(std::size_t index);
    void EndRoutine(std::size_t index);

    std::vector<LoopWait> m_waits;
    std::vector<std::coroutine_handle<>> m_ready;
    std::vector<std::coroutine_handle<>> m_resuming;  // reused by DrainReady
    bool m_draining = false;
    std::vector<Timer> m_timers;
    std::uint64_t m_lastTimerId = 0;
    std::vector<RoutineEntry> m_routines;
    std::uint64_t m_lastRoutineId = 0;
    std::vector<Invocation> m_invocations;
};

// Resumes `handle` through this thread's loop, or at once when there is none (a loop closing).
void ScheduleResume(std::coroutine_handle<> handle);

}  // namespace engine::detail
