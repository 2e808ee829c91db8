#pragma once
// Timers on the scheduler's per-frame listeners (SchedulerMgr.h), counting scaled frame time.
// Main thread only; they run only while the scheduler's component exists.
//
// A timer is kept alive by its listener while it is registered, so the pointer a factory returns
// may be dropped: a DelayTimer still fires. Dispose() unregisters the timer for good; a second
// call does nothing. An exception of a timer's task is logged at error level.
//
//     LumoFramework::DelayTimer::Delay(1.5f, [] { ShowHint(); });         // once, after 1.5 s
//     auto blink = LumoFramework::RepeatedTimer::Repeat(0.5f, [] { Blink(); });
//     blink->SetSpeed(2.f);                                                // twice as often
//     blink->Dispose();

#include <memory>

#include "foundation/SchedulerMgr.h"

namespace LumoFramework {

namespace detail {

// What both timers share: the registration as a frame listener and its once-only removal.
class FrameTimer : public std::enable_shared_from_this<FrameTimer> {
public:
    FrameTimer(const FrameTimer&) = delete;
    FrameTimer& operator=(const FrameTimer&) = delete;
    virtual ~FrameTimer() = default;

    // Removes the frame listener and forgets the task; nothing the second time.
    void Dispose();

protected:
    explicit FrameTimer(SchedulerAction action) : task(std::move(action)) {}

    // Registers Step() as a frame listener that keeps this timer alive.
    void Register();
    // Runs the task when there is one; its exception is logged.
    void RunTask();

    virtual void Step() = 0;

    FrameListenerHandle updateHandle;
    SchedulerAction task;
};

}  // namespace detail

// Runs its task once, after `delay` seconds of scaled frame time (in the first frame that brings
// what is left to 0 or below), then disposes itself.
class DelayTimer final : public detail::FrameTimer {
public:
    static std::shared_ptr<DelayTimer> Delay(float delay, SchedulerAction task);

private:
    DelayTimer(float delay, SchedulerAction task);
    void Step() override;

    float leftTime;
};

// Runs its task every `interval` seconds of scaled frame time times its speed, at most once per
// frame (the overshoot is dropped), until disposed.
class RepeatedTimer final : public detail::FrameTimer {
public:
    [[nodiscard]] static std::shared_ptr<RepeatedTimer> Repeat(float interval,
                                                               SchedulerAction task);
    // The first run after `delay`, then every `interval`.
    [[nodiscard]] static std::shared_ptr<RepeatedTimer> Repeat(float delay, float interval,
                                                               SchedulerAction task);

    // 1 at creation; 2 runs twice as often, 0 never.
    float Speed() const { return speed; }
    void SetSpeed(float value) { speed = value; }
    float LeftTime() const { return leftTime; }
    float RepeatTime() const { return repeatTime; }

private:
    RepeatedTimer(float delay, float interval, SchedulerAction task);
    void Step() override;

    float leftTime;
    float repeatTime;
    float speed = 1.f;
};

}  // namespace LumoFramework
