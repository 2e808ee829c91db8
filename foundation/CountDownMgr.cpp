/*
 * Runs countdown timers from one periodic pass that compares the clock with each record's start
 * time and calls its callback. Changes are deferred: adding puts a record into a pending table and
 * removing only queues a guid, and the next ManagerUpdate() applies both before it walks the
 * running timers. Callbacks may therefore add and remove timers during the walk. The
 * callback-keyed methods are a layer over the guid-keyed ones, translating a callback to its guid
 * through m_CallbackGuidDic. RunLoop() repeats the pass with a delay in between.
 */
#include "foundation/CountDownMgr.h"

#include <algorithm>
#include <exception>
#include <string>
#include <unordered_set>

#include "engine/async/Wait.h"
#include "engine/core/Time.h"
#include "foundation/IDHelper.h"
#include "foundation/Logger.h"

namespace LumoFramework {

// ---- CountDownData ----------------------------------------------------------------------------

void CountDownMgr::CountDownData::Reset(double totalTime, double interval,
                                        LumoFramework::TimerCallback timerCallback, bool forver) {
    // The guid is not set here; Add() assigns it afterwards. LastCallBackTime starts at now, so
    // the first interval call is due one full interval later. The pass decides the end from
    // ElapseTime and TotalTime, not from EndTime.
    const double now = Now();
    TotalTime = totalTime;
    Interval = interval;
    ElapseTime = 0;
    StartTime = now;
    LastCallBackTime = now;
    EndTime = now + totalTime;
    Forver = forver;
    TimerCallback = std::move(timerCallback);
}

// Guid 0 stands for no timer, so a blank record matches no real one. Emptying the callback also
// lets go of whatever it captured.
void CountDownMgr::CountDownData::Recycle() {
    Guid = 0;
    TotalTime = 0;
    Interval = 0;
    ElapseTime = 0;
    StartTime = 0;
    LastCallBackTime = 0;
    EndTime = 0;
    Forver = false;
    TimerCallback = {};
}

// ---- TimerTable -------------------------------------------------------------------------------

CountDownMgr::CountDownData* CountDownMgr::TimerTable::Find(std::int32_t guid) const {
    // The table keeps ownership. The pointer stays good while other timers come and go, because
    // each record has its own heap allocation, and ends with the removal of its own record.
    const auto found = m_ByGuid.find(guid);
    return found != m_ByGuid.end() ? found->second.get() : nullptr;
}

void CountDownMgr::TimerTable::Add(std::unique_ptr<CountDownData> data) {
    // The guid must not be in the table yet: emplace would keep the old record, and the pointer
    // just stored in m_Order would name a freed one. NewGuid() and the check in ManagerUpdate()
    // uphold this.
    m_Order.push_back(data.get());
    const std::int32_t guid = data->Guid;
    m_ByGuid.emplace(guid, std::move(data));
}

template <class F>
void CountDownMgr::TimerTable::RemoveAll(const std::vector<std::int32_t>& guids, F removed) {
    std::unordered_set<const CountDownData*> gone;
    // Unknown guids are skipped, and so is the second mention of the same guid, so `removed` runs
    // once for each record and receives its ownership. With guids {7, 7, 9} and only 7 in the
    // table it runs once.
    for (const std::int32_t guid : guids) {
        const auto found = m_ByGuid.find(guid);
        if (found == m_ByGuid.end()) continue;
        std::unique_ptr<CountDownData> data = std::move(found->second);
        m_ByGuid.erase(found);
        gone.insert(data.get());
        removed(std::move(data));
    }
    // m_Order is swept once for the whole batch rather than once for each guid.
    if (gone.empty()) return;
    // The pointers are compared, never followed: their records may be pooled already.
    std::erase_if(m_Order, [&gone](const CountDownData* data) { return gone.contains(data); });
}

std::vector<std::unique_ptr<CountDownMgr::CountDownData>> CountDownMgr::TimerTable::TakeAll() {
    std::vector<std::unique_ptr<CountDownData>> all;
    all.reserve(m_Order.size());
    // Follows m_Order because the map has no useful order; records come out in the order they were
    // added. The moved-from map entries are null until Clear() drops them.
    for (CountDownData* data : m_Order) all.push_back(std::move(m_ByGuid[data->Guid]));
    Clear();
    return all;
}

void CountDownMgr::TimerTable::Clear() {
    m_ByGuid.clear();
    m_Order.clear();
}

// ---- Guid-keyed -------------------------------------------------------------------------------

double CountDownMgr::Now() {
    return engine::Time::realtimeSinceStartupAsDouble();
}

bool CountDownMgr::Add(std::int32_t* guid, double totalTime, double interval,
                       TimerCallback timerCallback, bool startCallback) {
    return Add(guid, totalTime, interval, std::move(timerCallback), false, startCallback);
}

bool CountDownMgr::Add(double totalTime, double interval, TimerCallback timerCallback,
                       bool startCallback) {
    return Add(nullptr, totalTime, interval, std::move(timerCallback), false, startCallback);
}

bool CountDownMgr::Add(std::int32_t* guid, double totalTime, TimerCallback timerCallback,
                       bool startCallback) {
    // The interval equals the total, and the pass tests for the end first, so a non-zero total
    // normally gives just the final call.
    return Add(guid, totalTime, totalTime, std::move(timerCallback), false, startCallback);
}

bool CountDownMgr::Add(double totalTime, TimerCallback timerCallback, bool startCallback) {
    return Add(nullptr, totalTime, totalTime, std::move(timerCallback), false, startCallback);
}

bool CountDownMgr::Add(std::int32_t* guid, double totalTime, double interval,
                       TimerCallback timerCallback, bool forever, bool startCallback) {
    if (m_AtCount >= m_MaxCount) {
        Logger::LogError("已经达到可同时倒计时上限 请确认");
        // A refused timer leaves 0 in the caller's variable, which Remove() accepts as nothing to
        // do.
        if (guid != nullptr) *guid = 0;
        return false;
    }
    std::unique_ptr<CountDownData> data = RefPool::Get<CountDownData>();
    data->Reset(totalTime, interval, std::move(timerCallback), forever);
    data->Guid = NewGuid();
    // Written before the start callback runs, so that the callback can already use the guid.
    if (guid != nullptr) *guid = data->Guid;
    // Moving the unique_ptr into the table does not move the record, so this reference stays good
    // after the next line.
    CountDownData& added = *data;
    m_ToAddCountDown.Add(std::move(data));
    if (startCallback && added.TimerCallback) {
        // The start call happens inside Add(), before the first pass: all time remaining, none
        // elapsed.
        added.TimerCallback(added.TotalTime, 0, added.TotalTime);
    }
    return true;
}

std::int32_t CountDownMgr::NewGuid() const {
    // GetGuid() can give 0 (no timer) or a guid in use, both rarely: draw again.
    std::int32_t guid = 0;
    // Both tables are searched because a pending timer is not in the running one yet, and a shared
    // guid would collide when the pass merges them.
    do {
        guid = IDHelper::GetGuid();
    } while (guid == 0 || m_AllCountDown.Find(guid) != nullptr ||
             m_ToAddCountDown.Find(guid) != nullptr);
    return guid;
}

bool CountDownMgr::Remove(std::int32_t guid) {
    if (guid == 0) return true;
    if (m_ToAddCountDown.Find(guid) == nullptr && FindRunning(guid) == nullptr) return false;
    // Only queued: the record stays in its table until the next pass, so a callback can remove its
    // own timer while it is running. Queuing a guid twice does no harm, since RemoveAll() skips
    // the second.
    m_RemoveGuid.push_back(guid);
    return true;
}

bool CountDownMgr::Remove(std::int32_t* guid) {
    if (guid == nullptr) return true;
    // The caller's variable is cleared only after a successful removal; an unknown guid leaves it
    // as it was.
    if (!Remove(*guid)) return false;
    *guid = 0;
    return true;
}

bool CountDownMgr::SetElapseTime(std::int32_t guid, double elapseTime) {
    CountDownData* data = FindRunning(guid);
    if (data == nullptr) return false;
    const double now = Now();
    data->ElapseTime = elapseTime;
    // The pass measures the elapsed time from the start, so the start moves with it.
    data->StartTime = now - elapseTime;
    // With now at 100, a total of 10 and an elapsed time of 4, the start becomes 96 and the end
    // 106. The next interval call is counted afresh from now.
    data->EndTime = data->StartTime + data->TotalTime;
    data->LastCallBackTime = now;
    return true;
}

double CountDownMgr::GetRemainTime(std::int32_t guid) const {
    const CountDownData* data = FindRunning(guid);
    // ElapseTime changes in the pass, not with the clock, so the result is as fresh as the last
    // pass. An unknown guid gives 0, the same as a finished timer.
    return data != nullptr ? data->TotalTime - data->ElapseTime : 0;
}

bool CountDownMgr::ForceToEndTime(std::int32_t guid) {
    CountDownData* data = FindRunning(guid);
    if (data == nullptr) return false;
    data->ElapseTime = data->TotalTime;
    // The callback gets the same arguments as at a natural end: nothing remaining, everything
    // elapsed. The record is still in the table then, as removal is only queued afterwards.
    if (data->TimerCallback) data->TimerCallback(0, data->TotalTime, data->TotalTime);
    return Remove(guid);
}

bool CountDownMgr::Restart(std::int32_t guid) {
    return SetElapseTime(guid, 0);
}

// ---- Callback-keyed ---------------------------------------------------------------------------

bool CountDownMgr::Add(TimerCallback timerCallback, double totalTime, double interval,
                       bool startCallback) {
    return AddByCallback(std::move(timerCallback), totalTime, interval, false, startCallback);
}

bool CountDownMgr::Add(TimerCallback timerCallback, double totalTime, bool startCallback) {
    return AddByCallback(std::move(timerCallback), totalTime, totalTime, false, startCallback);
}

bool CountDownMgr::Add(TimerCallback timerCallback, double totalTime, double interval, bool forever,
                       bool startCallback) {
    return AddByCallback(std::move(timerCallback), totalTime, interval, forever, startCallback);
}

bool CountDownMgr::AddByCallback(TimerCallback timerCallback, double totalTime, double interval,
                                 bool forever, bool startCallback) {
    if (!timerCallback) {
        Logger::LogError("<color=red> 必须有callback </color>");
        return false;
    }
    // One callback maps to at most one guid; the lookups below rely on this when they stop at the
    // first match.
    if (ExistTimerCallback(timerCallback)) {
        Logger::LogError("当前回调已存在 不能重复添加 如果想重复添加请使用另外一个API 使用GUID");
        return false;
    }
    std::int32_t guid = 0;
    // Copied first, because the callback itself is moved into the timer's record.
    const TimerCallback key = timerCallback;
    if (!Add(&guid, totalTime, interval, std::move(timerCallback), forever, startCallback)) {
        return false;
    }
    m_CallbackGuidDic.emplace_back(key, guid);
    return true;
}

std::int32_t CountDownMgr::MappedGuid(const TimerCallback& timerCallback) const {
    // A linear search, needing nothing from callbacks but equality. No match gives 0, which the
    // callers treat as no timer.
    for (const auto& [callback, guid] : m_CallbackGuidDic) {
        if (callback == timerCallback) return guid;
    }
    return 0;
}

bool CountDownMgr::Remove(const TimerCallback& timerCallback) {
    const auto found =
        std::find_if(m_CallbackGuidDic.begin(), m_CallbackGuidDic.end(),
                     [&timerCallback](const auto& entry) { return entry.first == timerCallback; });
    if (found == m_CallbackGuidDic.end()) return false;
    // Read before the erase, which invalidates `found`.
    const std::int32_t guid = found->second;
    m_CallbackGuidDic.erase(found);
    Remove(guid);
    return true;
}

bool CountDownMgr::ExistTimerCallback(const TimerCallback& timerCallback) const {
    // A mapped guid is never 0: only a timer that was added is mapped.
    return MappedGuid(timerCallback) != 0;
}

std::int32_t CountDownMgr::GetTimerCallbackGuid(const TimerCallback& timerCallback) const {
    return MappedGuid(timerCallback);
}

bool CountDownMgr::SetElapseTime(const TimerCallback& timerCallback, double elapseTime) {
    const std::int32_t guid = MappedGuid(timerCallback);
    return guid != 0 && SetElapseTime(guid, elapseTime);
}

double CountDownMgr::GetRemainTime(const TimerCallback& timerCallback) const {
    const std::int32_t guid = MappedGuid(timerCallback);
    return guid != 0 ? GetRemainTime(guid) : 0;
}

bool CountDownMgr::ForceToEndTime(const TimerCallback& timerCallback) {
    const std::int32_t guid = MappedGuid(timerCallback);
    return guid != 0 && ForceToEndTime(guid);
}

bool CountDownMgr::Restart(const TimerCallback& timerCallback) {
    const std::int32_t guid = MappedGuid(timerCallback);
    return guid != 0 && Restart(guid);
}

// ---- The pass and the loop --------------------------------------------------------------------

void CountDownMgr::Call(CountDownData& data, double residue, double elapsed) {
    if (!data.TimerCallback) return;
    // An exception stops here, so the pass still restarts or retires this timer and goes on to the
    // others.
    try {
        data.TimerCallback(residue, elapsed, data.TotalTime);
    } catch (...) {
        Logger::LogError("倒计时回调异常 guid=" + std::to_string(data.Guid) +
                         ", err=" + engine::detail::ExceptionText(std::current_exception()));
    }
}

void CountDownMgr::ManagerUpdate() {
    // A callback that calls ManagerUpdate() returns at once; a nested pass would change the table
    // being walked. EndPass clears the flag on every way out, exceptions included.
    if (m_InPass) return;
    m_InPass = true;
    struct EndPass {
        bool& inPass;
        ~EndPass() { inPass = false; }
    } endPass{m_InPass};

    // One reading serves the whole pass, so all timers are measured against the same moment.
    const double now = Now();

    // Additions come before removals, so a timer added and removed between two passes is adopted
    // and then dropped before the walk can call it.
    for (std::unique_ptr<CountDownData>& data : m_ToAddCountDown.TakeAll()) {
        if (m_AllCountDown.Find(data->Guid) != nullptr) {
            Logger::LogError("<color=red> 添加的这个已经存在 :{0}</color>", data->Guid);
            continue;
        }
        m_AllCountDown.Add(std::move(data));
        ++m_AtCount;
    }

    // The queue is swapped out for an empty one; guids queued by callbacks during the walk wait
    // for the next pass.
    const std::vector<std::int32_t> removals = std::exchange(m_RemoveGuid, {});
    m_AllCountDown.RemoveAll(removals, [this](std::unique_ptr<CountDownData> data) {
        RefPool::Put(std::move(data));
        --m_AtCount;
    });

    // Callbacks change only the pending lists and the fields of records, never this walk's.
    for (CountDownData* data : m_AllCountDown.Order()) {
        data->ElapseTime = now - data->StartTime;
        // A total of 0 never ends by itself and only gets interval calls. The end is tested before
        // the interval, so with a total of 3 and an interval of 1, the call at 3 is the final one
        // alone.
        if (data->TotalTime != 0 && data->ElapseTime >= data->TotalTime) {
            data->ElapseTime = data->TotalTime;
            Call(*data, 0, data->TotalTime);
            if (data->Forver) {
                // Starts from the current time, so any lateness of this round is not carried into
                // the next.
                Restart(data->Guid);
            } else {
                // Erasing here would break the walk. The next pass removes the record before its
                // own walk, so the final call is not repeated.
                m_RemoveGuid.push_back(data->Guid);
            }
        } else if (now - data->LastCallBackTime >= data->Interval) {
            // Advances by one interval rather than to now, so missed calls are caught up one per
            // pass. With an interval of 1 and 2.5 elapsed since the last call, this pass and the
            // next both call, leaving 0.5.
            data->LastCallBackTime += data->Interval;
            Call(*data, data->TotalTime - data->ElapseTime, data->ElapseTime);
        }
    }
}

engine::Task<bool> CountDownMgr::MgrAsyncInit() {
    // Timers added before the start-up never run; their records are dropped.
    m_AllCountDown.Clear();
    m_ToAddCountDown.Clear();
    m_RemoveGuid.clear();
    m_CallbackGuidDic.clear();
    m_AtCount = 0;
    // Started after the tables are emptied and not awaited, since the loop lasts as long as the
    // manager does.
    RunLoop().Forget();
    co_return true;
}

engine::Task<void> CountDownMgr::RunLoop() {
    // The loop holds only a weak reference, so it does not keep the manager alive. The manager
    // must be owned by a shared_ptr, or the first lock() fails and the loop ends.
    const std::weak_ptr<CountDownMgr> self = weak_from_this();
    // Milliseconds to seconds: 50 becomes 0.05. Read once, so a later change does not affect a
    // loop already running.
    const double delay = m_UpdataAsyncDelay / 1000.0;
    while (true) {
        {
            // The strong reference lives in this inner block and is released before the wait. A
            // manager destroyed or disposed meanwhile is noticed on the next wake-up, before its
            // members are touched.
            const std::shared_ptr<CountDownMgr> mgr = self.lock();
            if (!mgr || mgr->Disposed()) co_return;
            mgr->ManagerUpdate();
        }
        co_await engine::Delay(delay);
    }
}

}  // namespace LumoFramework
