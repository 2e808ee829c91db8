#include "foundation/SchedulerMgr.h"

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "foundation/Logger.h"
#include "foundation/ObjectPools.h"

namespace LumoFramework {

namespace {

struct SchedulerState {
    // Keyed by handle id: ids only grow, so the map's order is the order added, and a walk that
    // looks up the next id after the last one called survives any change to the map.
    std::map<std::uint64_t, SchedulerAction> frameTasks;
    std::uint64_t lastListenerId = 0;

    std::vector<SchedulerAction> executing;  // reused pass after pass

    std::mutex postLock;
    std::vector<SchedulerAction> postTasks;  // under postLock

    std::vector<SchedulerAction> nextFrameTasks;
    std::vector<std::unique_ptr<DelayTime>> delayTasks;
    std::vector<std::unique_ptr<DelayTime>> delayTasksWithScale;
    ObjectPool<DelayTime> DelayTimePool;

    std::vector<IntervalTime> intervalTasks;
    std::int32_t lastLoopId = 0;
};

// Never destroyed, so that work may be queued from other static objects' destructors and from
// threads that outlive main().
SchedulerState& State() {
    static auto* state = new SchedulerState();
    return *state;
}

bool Refused(std::string_view operation, const SchedulerAction& task) {
    if (task) return false;
    engine::Log::Error("SchedulerMgr." + std::string(operation) + ": the task is empty");
    return true;
}

bool Refused(std::string_view operation, const SchedulerAction& task, float time) {
    if (Refused(operation, task)) return true;
    if (!std::isnan(time)) return false;
    engine::Log::Error("SchedulerMgr." + std::string(operation) + ": the time is not a number");
    return true;
}

void LogTaskException() {
    Logger::LogError(engine::detail::ExceptionText(std::current_exception()));
}

void Queue(std::vector<std::unique_ptr<DelayTime>>& list, SchedulerAction task, float time) {
    std::unique_ptr<DelayTime> record = State().DelayTimePool.Get();
    record->Time = time;
    record->Task = std::move(task);
    list.push_back(std::move(record));
}

// Moves the task of every due record, latest added first, to `executing`; the records go back
// to the pool, and the list closes up once, keeping the order of the rest.
template <class Due>
void GatherDue(std::vector<std::unique_ptr<DelayTime>>& list, Due due) {
    SchedulerState& s = State();
    bool gathered = false;
    for (std::size_t i = list.size(); i-- > 0;) {
        if (!due(*list[i])) continue;
        s.executing.push_back(std::exchange(list[i]->Task, {}));
        s.DelayTimePool.Release(std::move(list[i]));
        gathered = true;
    }
    if (gathered) std::erase(list, nullptr);
}

void ReleaseAll(std::vector<std::unique_ptr<DelayTime>>& list) {
    for (std::unique_ptr<DelayTime>& record : list) {
        record->Task = {};
        State().DelayTimePool.Release(std::move(record));
    }
    list.clear();
}

void RunFrameListeners() {
    SchedulerState& s = State();
    // Listeners added during the walk have higher ids and wait for the next pass.
    const std::uint64_t last = s.lastListenerId;
    std::uint64_t cursor = 0;
    for (auto it = s.frameTasks.upper_bound(cursor); it != s.frameTasks.end() && it->first <= last;
         it = s.frameTasks.upper_bound(cursor)) {
        cursor = it->first;
        // A copy: the listener may remove itself, and its entry with it, while it runs.
        const SchedulerAction listener = it->second;
        try {
            listener();
        } catch (...) {
            LogTaskException();
            s.frameTasks.erase(cursor);
        }
    }
}

}  // namespace

// ---- Queuing ------------------------------------------------------------------------------------

FrameListenerHandle SchedulerMgr::AddFrameListener(SchedulerAction action) {
    if (Refused("AddFrameListener", action)) return {};
    SchedulerState& s = State();
    const std::uint64_t id = ++s.lastListenerId;
    s.frameTasks.emplace(id, std::move(action));
    return FrameListenerHandle(id);
}

void SchedulerMgr::RemoveFrameListener(FrameListenerHandle handle) {
    State().frameTasks.erase(handle.id());
}

void SchedulerMgr::PostTask(SchedulerAction task) {
    if (Refused("PostTask", task)) return;
    SchedulerState& s = State();
    const std::lock_guard lock(s.postLock);
    s.postTasks.push_back(std::move(task));
}

void SchedulerMgr::Delay(SchedulerAction task) {
    if (Refused("Delay", task)) return;
    State().nextFrameTasks.push_back(std::move(task));
}

void SchedulerMgr::Delay(SchedulerAction task, float time) {
    if (Refused("Delay", task, time)) return;
    const float due = engine::Time::realtimeSinceStartup() + time;
    Queue(State().delayTasks, std::move(task), due);
}

void SchedulerMgr::DelayWithScale(SchedulerAction task, float time) {
    if (Refused("DelayWithScale", task, time)) return;
    Queue(State().delayTasksWithScale, std::move(task), time);
}

std::int32_t SchedulerMgr::Loop(SchedulerAction task, float interval) {
    if (Refused("Loop", task, interval)) return 0;
    SchedulerState& s = State();
    std::int32_t id = 0;
    for (const IntervalTime& loop : s.intervalTasks) {
        if (loop.Task == task) {
            id = loop.Id;
            break;
        }
    }
    if (id == 0) {
        // 0 stays free for "no loop"; the ids wrap long before they could repeat in practice.
        s.lastLoopId = s.lastLoopId == INT32_MAX ? 1 : s.lastLoopId + 1;
        id = s.lastLoopId;
    }
    s.intervalTasks.push_back(IntervalTime{id, interval, interval, std::move(task)});
    return id;
}

void SchedulerMgr::StopLoop(std::int32_t id) {
    std::vector<IntervalTime>& loops = State().intervalTasks;
    for (auto it = loops.begin(); it != loops.end(); ++it) {
        if (it->Id == id) {
            loops.erase(it);
            return;
        }
    }
}

engine::RoutineHandle SchedulerMgr::RunRoutine(engine::Routine routine) {
    SchedulerMgr* inst = Inst();
    if (inst == nullptr) return {};
    return engine::StartRoutine(inst, std::move(routine));
}

void SchedulerMgr::KillRoutine(engine::RoutineHandle handle) {
    engine::StopRoutine(handle);
}

// ---- The pass -----------------------------------------------------------------------------------

void SchedulerMgr::Update() {
    if (Held() != this || Disposed()) return;
    SchedulerState& s = State();
    const float now = engine::Time::realtimeSinceStartup();

    RunFrameListeners();
    if (Disposed()) return;  // a listener disposed the scheduler: its queues are gone

    {
        const std::lock_guard lock(s.postLock);
        for (SchedulerAction& task : s.postTasks) s.executing.push_back(std::move(task));
        s.postTasks.clear();
    }
    for (SchedulerAction& task : s.nextFrameTasks) s.executing.push_back(std::move(task));
    s.nextFrameTasks.clear();

    GatherDue(s.delayTasks, [now](const DelayTime& record) { return record.Time <= now; });
    const float scaledFrame = engine::Time::deltaTime();
    GatherDue(s.delayTasksWithScale, [scaledFrame](DelayTime& record) {
        record.Time -= scaledFrame;
        return record.Time < 0.f;
    });
    const float unscaledFrame = engine::Time::unscaledDeltaTime();
    for (IntervalTime& loop : s.intervalTasks) {
        loop.LeftTime -= unscaledFrame;
        if (loop.LeftTime > 0.f) continue;
        s.executing.push_back(loop.Task);
        loop.LeftTime = loop.Interval;  // the overshoot is dropped: at most one run per pass
    }

    // Taken out before it runs: a task that disposes the scheduler empties the list, which ends
    // the walk, without destroying the task under way.
    for (std::size_t i = 0; i < s.executing.size(); ++i) {
        const SchedulerAction task = std::exchange(s.executing[i], {});
        try {
            task();
        } catch (...) {
            LogTaskException();
        }
    }
    s.executing.clear();
}

void SchedulerMgr::OnInitSingleton() {
    ClearAll();
}

void SchedulerMgr::OnDispose() {
    // A second scheduler added by hand never owned the queues.
    if (Held() == this) ClearAll();
}

void SchedulerMgr::ClearAll() {
    SchedulerState& s = State();
    s.frameTasks.clear();
    s.executing.clear();
    std::vector<SchedulerAction> posted;
    {
        const std::lock_guard lock(s.postLock);
        posted.swap(s.postTasks);
    }
    // Dropped outside the lock: a task's destructor may post again.
    posted.clear();
    s.nextFrameTasks.clear();
    s.intervalTasks.clear();
    ReleaseAll(s.delayTasks);
    ReleaseAll(s.delayTasksWithScale);
}

}  // namespace LumoFramework

STG_REGISTER_TYPE(LumoFramework::SchedulerMgr, engine::Component, "LumoFramework.SchedulerMgr");
