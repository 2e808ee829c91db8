#pragma once
// The frame scheduler: small pieces of work run on the main thread, once per frame.
//
// Its queues are static, so work can be queued without touching the component, but they are
// worked off only while the component exists: SchedulerMgr is a component singleton
// (MonoSingleton.h) whose Update() runs one pass per frame. Creating the component (the first
// Inst(), for example through RunRoutine) empties every queue, and so does disposing it; work
// queued while there is no component waits and is then discarded by the creation.
//
// One pass, in this order:
//   1. the per-frame listeners, in the order added;
//   2. the due work is gathered: posted tasks (in posting order), next-pass tasks (in order),
//      real-time delays that are due (latest added first), scaled delays that are due (latest
//      added first), loops that are due (in order of creation);
//   3. the gathered work runs in that order.
// Work queued by a running task lands in the queues and runs in a later pass; work queued by a
// listener is gathered in the same pass, since listeners run first. An exception of a
// listener or a task is logged at error level and never leaves the pass; a throwing listener is
// removed, a throwing task is not retried.
//
// Listeners may add and remove listeners while they run: a listener removed during the walk is
// not called later in it, one added first runs in the next pass.
//
// PostTask is safe from any thread (the posted tasks have a lock of their own); everything else,
// and every task, runs on the main thread.
//
//     LumoFramework::SchedulerMgr::Delay([] { ... }, 0.5f);         // half a second of real time
//     LumoFramework::SchedulerMgr::DelayWithScale([] { ... }, 2.f);  // two seconds of game time
//     int32_t loop = LumoFramework::SchedulerMgr::Loop(Tick, 1.f);   // every second, unscaled
//     LumoFramework::SchedulerMgr::StopLoop(loop);
//     worker: LumoFramework::SchedulerMgr::PostTask([result] { Show(result); });

#include <cstdint>

#include "engine/async/Routine.h"
#include "engine/core/Delegate.h"
#include "foundation/MonoSingleton.h"

namespace LumoFramework {

// A piece of work. Delegates know what they call, so that loops of an equal task share an id.
using SchedulerAction = engine::Delegate<void()>;

// Names one per-frame listener; a default one names none. Handles are never reused.
class FrameListenerHandle {
public:
    FrameListenerHandle() = default;
    explicit operator bool() const { return m_id != 0; }
    std::uint64_t id() const { return m_id; }

private:
    friend class SchedulerMgr;
    explicit FrameListenerHandle(std::uint64_t id) : m_id(id) {}
    std::uint64_t m_id = 0;
};

// A delayed task (pooled): for a real-time delay `Time` is the real time it is due at, for a
// scaled delay the seconds of scaled time still to pass.
struct DelayTime {
    float Time = 0.f;
    SchedulerAction Task;
};

// A repeating loop on unscaled time.
struct IntervalTime {
    std::int32_t Id = 0;
    float LeftTime = 0.f;  // seconds until the next run
    float Interval = 0.f;
    SchedulerAction Task;
};

class SchedulerMgr final : public MonoSingleton<SchedulerMgr> {
public:
    // ---- Per-frame listeners ------------------------------------------------------------------
    // Called at the start of every pass until removed. An empty action is refused (logged) with
    // an empty handle.
    static FrameListenerHandle AddFrameListener(SchedulerAction action);
    // Nothing when the handle names no listener (any more).
    static void RemoveFrameListener(FrameListenerHandle handle);

    // ---- Tasks --------------------------------------------------------------------------------
    // Runs the task in the next pass. Safe from any thread.
    static void PostTask(SchedulerAction task);
    // Runs the task in the next pass.
    static void Delay(SchedulerAction task);
    // Runs the task in the first pass that starts at least `time` seconds of real time after
    // the call (`time` 0 or below: the next pass).
    static void Delay(SchedulerAction task, float time);
    // Runs the task once more than `time` seconds of scaled frame time have passed; never while
    // the time scale is 0. `time` 0 runs it in the next pass with a non-zero frame time.
    static void DelayWithScale(SchedulerAction task, float time);

    // ---- Loops --------------------------------------------------------------------------------
    // Runs the task every `interval` seconds of unscaled frame time, first after one interval,
    // at most once per pass (a shorter interval runs it every pass). The id is shared by loops
    // of an equal task: a loop of a task equal to one still looping gets that loop's id.
    static std::int32_t Loop(SchedulerAction task, float interval);
    // Removes the oldest loop with this id; nothing when none has it.
    static void StopLoop(std::int32_t id);

    // ---- Routines -----------------------------------------------------------------------------
    // Starts an engine routine on the scheduler's component, creating the component when there
    // is none; an empty handle when it cannot be created (logged by Inst()).
    static engine::RoutineHandle RunRoutine(engine::Routine routine);
    static void KillRoutine(engine::RoutineHandle handle);

    // The pass; only the live instance runs it, and not once it has been disposed.
    void Update() override;

protected:
    void OnInitSingleton() override;
    void OnDispose() override;

private:
    // Empties every queue and gives the delay records back to their pool.
    static void ClearAll();
};

}  // namespace LumoFramework
