// Pools against plain allocation, the priority queue against std::priority_queue, the manager
// centre's tick pass, one pass of the countdown manager, and the frame scheduler's pass.

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Player.h"
#include "foundation/CollectionPools.h"
#include "foundation/CountDownMgr.h"
#include "foundation/MgrCenter.h"
#include "foundation/MgrSingleton.h"
#include "foundation/PriorityQueue.h"
#include "foundation/RefPool.h"
#include "foundation/SchedulerMgr.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <queue>
#include <random>
#include <utility>
#include <vector>

namespace {

using namespace LumoFramework;

// One get and put per iteration, with one element written so that the list's room is used.
void BM_ListPoolGetPut(benchmark::State& state) {
    for (auto _ : state) {
        auto list = ListPool<int>::Get();
        list->push_back(1);
        benchmark::DoNotOptimize(list->data());
        ListPool<int>::Put(std::move(list));
    }
}
BENCHMARK(BM_ListPoolGetPut);

void BM_NewDeleteVector(benchmark::State& state) {
    for (auto _ : state) {
        auto list = std::make_unique<std::vector<int>>();
        list->push_back(1);
        benchmark::DoNotOptimize(list->data());
    }
}
BENCHMARK(BM_NewDeleteVector);

struct BenchRecord : IRefPool {
    void Recycle() override { value = 0; }
    int value = 0;
};

void BM_RefPoolGetPut(benchmark::State& state) {
    for (auto _ : state) {
        auto record = RefPool::Get<BenchRecord>();
        record->value = 1;
        benchmark::DoNotOptimize(record.get());
        RefPool::Put(std::move(record));
    }
}
BENCHMARK(BM_RefPoolGetPut);

constexpr int kItems = 100000;

const std::vector<int>& Items() {
    static const std::vector<int> items = [] {
        std::mt19937 random(42);
        std::vector<int> values(kItems);
        for (int& v : values) v = static_cast<int>(random());
        return values;
    }();
    return items;
}

// Pushes 100,000 items, then pops them all.
void BM_PriorityQueuePushPop(benchmark::State& state) {
    for (auto _ : state) {
        PriorityQueue<int> queue;
        for (int v : Items()) queue.Push(v);
        while (queue.Count() > 0) benchmark::DoNotOptimize(queue.Pop());
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_PriorityQueuePushPop)->Unit(benchmark::kMillisecond);

void BM_StdPriorityQueuePushPop(benchmark::State& state) {
    for (auto _ : state) {
        std::priority_queue<int> queue;
        for (int v : Items()) queue.push(v);
        while (!queue.empty()) {
            benchmark::DoNotOptimize(queue.top());
            queue.pop();
        }
    }
    state.SetItemsProcessed(state.iterations() * kItems);
}
BENCHMARK(BM_StdPriorityQueuePushPop)->Unit(benchmark::kMillisecond);

// One manager class per index: managers are singletons, one instance per class.
template <int N>
class TickedMgr : public MgrSingleton<TickedMgr<N>>, public IManagerUpdate {
public:
    void ManagerUpdate() override { ++ticks; }
    int ticks = 0;
};

template <int... N>
std::vector<IManager*> MakeManagers(std::integer_sequence<int, N...>) {
    std::vector<IManager*> managers;
    (managers.push_back([] {
        auto manager = TickedMgr<N>::Inst();
        manager->SetEnabled(true);
        return manager.get();
    }()),
     ...);
    return managers;
}

// One every-frame pass of the centre over 100 registered, enabled managers (and its sweep for
// disposed ones), without the rest of the frame.
void BM_MgrCenterTickPass100(benchmark::State& state) {
    engine::Log::SetStderrEnabled(false);  // the registration lines
    {
        engine::Player player;
        SingletonMgr::Initialize();
        MgrCenter* center = MgrCenter::Inst();
        for (IManager* manager : MakeManagers(std::make_integer_sequence<int, 100>())) {
            engine::Task<bool> registering = center->Register(manager);
            if (!registering.IsCompleted() || !registering.Result()) {
                state.SkipWithError("a manager did not register");
                break;
            }
        }
        for (auto _ : state) center->Update();
        state.SetItemsProcessed(state.iterations() * 100);
        SingletonMgr::Dispose();
    }
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_MgrCenterTickPass100);

// One pass over 1,000 running timers, each due for an interval callback: the elapsed time of
// every timer and one callback each. The virtual clock moves one pass interval (33 ms) per pass,
// a little more than the timers' interval, so that every timer is due at every pass.
void BM_CountDownPass1000(benchmark::State& state) {
    engine::Player player;
    SingletonMgr::Initialize();
    {
        std::shared_ptr<CountDownMgr> timers = CountDownMgr::Inst();
        std::int64_t calls = 0;
        const TimerCallback count = [&calls](double, double, double) { ++calls; };
        for (int i = 0; i < 1000; ++i) timers->Add(0.0, 0.03, count);
        timers->ManagerUpdate();  // the pending timers start running
        for (auto _ : state) {
            player.virtualClock()->Advance(0.033);
            timers->ManagerUpdate();
        }
        if (calls < static_cast<std::int64_t>(state.iterations()) * 1000) {
            state.SkipWithError("a timer missed its callback");
        }
        state.SetItemsProcessed(state.iterations() * 1000);
    }
    SingletonMgr::Dispose();
}
BENCHMARK(BM_CountDownPass1000);

// One scheduler pass with 100 listeners that do nothing and 100 each of real-time delays, scaled
// delays and loops that are not due: the cost of a frame in which nothing is due.
void BM_SchedulerIdlePass(benchmark::State& state) {
    engine::Player player;
    SingletonMgr::Initialize();
    SchedulerMgr* scheduler = SchedulerMgr::Inst();
    for (int i = 0; i < 100; ++i) {
        SchedulerMgr::AddFrameListener([] {});
        SchedulerMgr::Delay([] {}, 1e9f);
        SchedulerMgr::DelayWithScale([] {}, 1e9f);
        SchedulerMgr::Loop([] {}, 1e9f);
    }
    player.StepFrames(1);  // a frame time for the pass to count down with
    for (auto _ : state) scheduler->Update();
    state.SetItemsProcessed(state.iterations() * 400);
    SingletonMgr::Dispose();
}
BENCHMARK(BM_SchedulerIdlePass);

// A real-time delay of 0 queued and run by the next pass: its record comes from the pool and
// goes back to it.
void BM_SchedulerDelayRoundTrip(benchmark::State& state) {
    engine::Player player;
    SingletonMgr::Initialize();
    SchedulerMgr* scheduler = SchedulerMgr::Inst();
    int runs = 0;
    const SchedulerAction task = [&runs] { ++runs; };
    for (auto _ : state) {
        SchedulerMgr::Delay(task, 0.f);
        scheduler->Update();
    }
    benchmark::DoNotOptimize(runs);
    SingletonMgr::Dispose();
}
BENCHMARK(BM_SchedulerDelayRoundTrip);

}  // namespace

BENCHMARK_MAIN();
