#pragma once
// Countdown timers in real time. Main thread only.
//
// A timer has a total duration and an interval: it calls back every interval with the remaining,
// elapsed and total seconds, and once more with (0, total, total) when the total has elapsed;
// a forever timer then starts over, any other is removed. A total of 0 never ends. Timers are
// named by a guid (never 0) or, in the second family of operations, by their callback.
//
// The manager ticks itself: its start-up (when it is registered with MgrCenter) starts a loop
// that runs one pass, ManagerUpdate(), then waits 33 ms of scaled game time. So no timer runs
// before the manager is registered, and no pass runs while the time scale is 0; the timers
// measure real time, so after such a pause the timers whose total has passed end at the first
// pass. At most 1000 timers run at once.
//
//     auto timers = CountDownMgr::Inst();
//     std::int32_t guid = 0;
//     timers->Add(&guid, 5.0, 1.0, TimerCallback(this, &Panel::OnTick), true);
//     ...
//     timers->Remove(&guid);   // guid is 0 afterwards
//
// A timer added or removed (by anyone, in a callback too) takes effect at the next pass: until
// then a new timer is pending, known to Remove() but not to the queries. An exception thrown by
// a callback during a pass is logged and the pass goes on with the next timer.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/async/Task.h"
#include "engine/core/Delegate.h"
#include "foundation/MgrSingleton.h"
#include "foundation/RefPool.h"

namespace LumoFramework {

// (residueTime, elapseTime, totalTime), in seconds. Two callbacks are the same when they name the
// same method of the same object (or the same function, or carry equal keys).
using TimerCallback = engine::Delegate<void(double, double, double)>;

class CountDownMgr : public MgrSingleton<CountDownMgr> {
public:
    class CountDownData final : public IRefPool {
    public:
        std::int32_t Guid = 0;
        double TotalTime = 0;
        double Interval = 0;
        double ElapseTime = 0;
        double StartTime = 0;
        double LastCallBackTime = 0;
        double EndTime = 0;
        bool Forver = false;
        LumoFramework::TimerCallback TimerCallback;

        // Every field but Guid, from the arguments and the current real time.
        void Reset(double totalTime, double interval, LumoFramework::TimerCallback timerCallback,
                   bool forver);
        void Recycle() override;
    };

    // ---- Guid-keyed ---------------------------------------------------------------------------
    // Each answers false when the limit of running timers is reached (logged; *guid becomes 0).
    // `guid`, when given, receives the new guid. `startCallback` calls back at once with
    // (total, 0, total). A timer without a callback runs silently.
    bool Add(std::int32_t* guid, double totalTime, double interval, TimerCallback timerCallback,
             bool startCallback = false);
    bool Add(double totalTime, double interval, TimerCallback timerCallback,
             bool startCallback = false);
    // The interval is the total.
    bool Add(std::int32_t* guid, double totalTime, TimerCallback timerCallback,
             bool startCallback = false);
    bool Add(double totalTime, TimerCallback timerCallback, bool startCallback = false);
    bool Add(std::int32_t* guid, double totalTime, double interval, TimerCallback timerCallback,
             bool forever, bool startCallback);

    // True for guid 0 (nothing to do) and for a pending or running timer, which is removed at the
    // next pass; false for any other guid.
    bool Remove(std::int32_t guid);
    // The same; on true *guid becomes 0.
    bool Remove(std::int32_t* guid);

    // On running timers only: false (0 for GetRemainTime) for any other guid, a timer added since
    // the last pass included.
    // The timer is `elapseTime` seconds in from now on; its next interval callback is an interval
    // from now.
    bool SetElapseTime(std::int32_t guid, double elapseTime);
    double GetRemainTime(std::int32_t guid) const;
    // Calls back at once with (0, total, total) and removes the timer.
    bool ForceToEndTime(std::int32_t guid);
    // Starts the timer over from now.
    bool Restart(std::int32_t guid);

    // ---- Callback-keyed: one timer per callback -----------------------------------------------
    // False, with an error line, for an empty callback or one that has a timer already (the
    // mapping stays after the timer ends, until Remove(timerCallback)).
    bool Add(TimerCallback timerCallback, double totalTime, double interval,
             bool startCallback = false);
    bool Add(TimerCallback timerCallback, double totalTime, bool startCallback = false);
    bool Add(TimerCallback timerCallback, double totalTime, double interval, bool forever,
             bool startCallback);
    // Removes the callback's timer and mapping; false when the callback has none.
    bool Remove(const TimerCallback& timerCallback);
    bool ExistTimerCallback(const TimerCallback& timerCallback) const;
    // 0 when the callback has no timer.
    std::int32_t GetTimerCallbackGuid(const TimerCallback& timerCallback) const;
    bool SetElapseTime(const TimerCallback& timerCallback, double elapseTime);
    double GetRemainTime(const TimerCallback& timerCallback) const;
    bool ForceToEndTime(const TimerCallback& timerCallback);
    bool Restart(const TimerCallback& timerCallback);

    // One pass: pending timers start running, removals take effect, then every running timer
    // gets at most one callback. Run by the manager's own loop; a pass started from inside a
    // pass's callback does nothing.
    void ManagerUpdate();

    // The number of running timers.
    std::int32_t AtCount() const { return m_AtCount; }

protected:
    void OnDispose() override {}
    // Discards every timer added so far and starts the loop.
    engine::Task<bool> MgrAsyncInit() override;

private:
    // Timers by guid, walked in the order they were added.
    class TimerTable {
    public:
        CountDownData* Find(std::int32_t guid) const;
        void Add(std::unique_ptr<CountDownData> data);
        // Takes out every timer whose guid is listed; hands each to `removed`.
        template <class F>
        void RemoveAll(const std::vector<std::int32_t>& guids, F removed);
        std::vector<std::unique_ptr<CountDownData>> TakeAll();
        const std::vector<CountDownData*>& Order() const { return m_Order; }
        std::size_t Size() const { return m_ByGuid.size(); }
        void Clear();

    private:
        std::unordered_map<std::int32_t, std::unique_ptr<CountDownData>> m_ByGuid;
        std::vector<CountDownData*> m_Order;
    };

    static double Now();
    engine::Task<void> RunLoop();
    // A guid that is not 0 and names no pending or running timer.
    std::int32_t NewGuid() const;
    CountDownData* FindRunning(std::int32_t guid) const { return m_AllCountDown.Find(guid); }
    void Call(CountDownData& data, double residue, double elapsed);
    std::int32_t MappedGuid(const TimerCallback& timerCallback) const;
    bool AddByCallback(TimerCallback timerCallback, double totalTime, double interval, bool forever,
                       bool startCallback);

    TimerTable m_AllCountDown;
    TimerTable m_ToAddCountDown;
    std::vector<std::pair<TimerCallback, std::int32_t>> m_CallbackGuidDic;
    std::vector<std::int32_t> m_RemoveGuid;
    std::int32_t m_MaxCount = 1000;
    std::int32_t m_AtCount = 0;
    std::int32_t m_UpdataAsyncDelay = 33;
    bool m_InPass = false;
};

}  // namespace LumoFramework
