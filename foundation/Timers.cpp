#include "foundation/Timers.h"

#include <exception>
#include <utility>

#include "engine/async/Task.h"
#include "engine/core/Time.h"
#include "foundation/Logger.h"

namespace LumoFramework {

namespace detail {

void FrameTimer::Dispose() {
    if (!updateHandle) return;
    // Removing the listener may drop the last owner of this timer.
    const std::shared_ptr<FrameTimer> keep = shared_from_this();
    SchedulerMgr::RemoveFrameListener(std::exchange(updateHandle, {}));
    // A task that holds its own timer would otherwise keep both alive for good.
    task = {};
}

void FrameTimer::Register() {
    updateHandle = SchedulerMgr::AddFrameListener([self = shared_from_this()] { self->Step(); });
}

void FrameTimer::RunTask() {
    if (!task) return;
    // A copy: the task may dispose its timer, which drops the timer's own.
    const SchedulerAction run = task;
    try {
        run();
    } catch (...) {
        Logger::LogError(engine::detail::ExceptionText(std::current_exception()));
    }
}

}  // namespace detail

// ---- DelayTimer ---------------------------------------------------------------------------------

DelayTimer::DelayTimer(float delay, SchedulerAction action)
    : FrameTimer(std::move(action)), leftTime(delay) {}

std::shared_ptr<DelayTimer> DelayTimer::Delay(float delay, SchedulerAction task) {
    std::shared_ptr<DelayTimer> timer(new DelayTimer(delay, std::move(task)));
    timer->Register();
    return timer;
}

void DelayTimer::Step() {
    leftTime -= engine::Time::deltaTime();
    if (leftTime > 0.f) return;
    RunTask();
    Dispose();
}

// ---- RepeatedTimer ------------------------------------------------------------------------------

RepeatedTimer::RepeatedTimer(float delay, float interval, SchedulerAction action)
    : FrameTimer(std::move(action)), leftTime(delay), repeatTime(interval) {}

std::shared_ptr<RepeatedTimer> RepeatedTimer::Repeat(float interval, SchedulerAction task) {
    return Repeat(interval, interval, std::move(task));
}

std::shared_ptr<RepeatedTimer> RepeatedTimer::Repeat(float delay, float interval,
                                                     SchedulerAction task) {
    std::shared_ptr<RepeatedTimer> timer(new RepeatedTimer(delay, interval, std::move(task)));
    timer->Register();
    return timer;
}

void RepeatedTimer::Step() {
    leftTime -= engine::Time::deltaTime() * speed;
    if (leftTime > 0.f) return;
    RunTask();
    leftTime = repeatTime;  // the overshoot is dropped: at most one run per frame
}

}  // namespace LumoFramework
