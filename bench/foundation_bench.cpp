// The foundation's pools, queue, manager centre, countdown and scheduler passes, each against a
// baseline in the same loop (bench/support/Compare.h):
// - ListPool get/put and RefPool get/put against new/delete of the same object; RefPool with
//   0, 1,000 and 100,000 idle records queued, since its cost must not grow with them, in a
//   program with one thread and (last) with more;
// - PriorityQueue against std::priority_queue (push every item, then pop them all), and its
//   Contains against std::unordered_set::contains over the same items;
// - the centre's tick pass against a plain loop of virtual calls of the same managers;
// - the countdown pass against a plain loop doing the same timer arithmetic and callbacks;
// - the scheduler's idle pass against a plain loop calling the listeners and comparing the due
//   times, and a delay's round trip against queuing and running the action in a vector;
// - filling a text template full of malformed spots against filling a well-formed one of the
//   same size.

#include "bench/support/Compare.h"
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
#include "foundation/StrUtil.h"

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <queue>
#include <random>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

using namespace LumoFramework;
using stg::bench::Comparison;
using stg::bench::Paired;
using stg::bench::Repeat;

// Short operations are timed this many at a time.
constexpr std::int64_t kBatch = 1000;

// One get and put per item, with one element written so that the list's room is used.
void BM_ListPoolGetPut(benchmark::State& state) {
    Comparison compare(state, {"new/delete of a std::vector"}, kBatch);
    for (auto _ : state) {
        compare.Measure(Repeat(kBatch,
                               [] {
                                   auto list = ListPool<int>::Get();
                                   list->push_back(1);
                                   benchmark::DoNotOptimize(list->data());
                                   ListPool<int>::Put(std::move(list));
                               }),
                        Repeat(kBatch, [] {
                            auto list = std::make_unique<std::vector<int>>();
                            list->push_back(1);
                            benchmark::DoNotOptimize(list->data());
                        }));
    }
}
BENCHMARK(BM_ListPoolGetPut)->Apply(Paired);

struct BenchRecord : IRefPool {
    void Recycle() override { value = 0; }
    int value = 0;
};

// One get and put per item, with `range(0)` other records idle in the queue.
void RefPoolGetPut(benchmark::State& state) {
    RefPool::RemoveAll<BenchRecord>();
    RefPool::Add<BenchRecord>(static_cast<std::int32_t>(state.range(0)));
    Comparison compare(state, {"new/delete of the record", 1.0}, kBatch);
    for (auto _ : state) {
        compare.Measure(Repeat(kBatch,
                               [] {
                                   auto record = RefPool::Get<BenchRecord>();
                                   record->value = 1;
                                   benchmark::DoNotOptimize(record.get());
                                   RefPool::Put(std::move(record));
                               }),
                        Repeat(kBatch, [] {
                            auto record = std::make_unique<BenchRecord>();
                            record->value = 1;
                            benchmark::DoNotOptimize(record.get());
                        }));
    }
    RefPool::RemoveAll<BenchRecord>();
}
// While the program has a single thread; see BM_RefPoolGetPutWithThreads for the cost once it
// has others.
void BM_RefPoolGetPut(benchmark::State& state) {
    RefPoolGetPut(state);
}
BENCHMARK(BM_RefPoolGetPut)->Apply(Paired)->Arg(0)->Arg(1000)->Arg(100000);

// `count` random items, the same ones for every benchmark.
const std::vector<int>& Items(std::size_t count) {
    static std::map<std::size_t, std::vector<int>> made;
    std::vector<int>& items = made[count];
    if (items.empty()) {
        std::mt19937 random(42);
        items.resize(count);
        for (int& v : items) v = static_cast<int>(random());
    }
    return items;
}

// Pushes `range(0)` items, then pops them all.
void BM_PriorityQueuePushPop(benchmark::State& state) {
    const std::vector<int>& items = Items(static_cast<std::size_t>(state.range(0)));
    Comparison compare(state, {"std::priority_queue", 1.5}, state.range(0));
    for (auto _ : state) {
        compare.Measure(
            [&] {
                PriorityQueue<int> queue;
                for (int v : items) queue.Push(v);
                while (queue.Count() > 0) benchmark::DoNotOptimize(queue.Pop());
            },
            [&] {
                std::priority_queue<int> queue;
                for (int v : items) queue.push(v);
                while (!queue.empty()) {
                    benchmark::DoNotOptimize(queue.top());
                    queue.pop();
                }
            });
    }
}
BENCHMARK(BM_PriorityQueuePushPop)
    ->Apply(Paired)
    ->Arg(100000)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

// Contains for 1,000 values, half of them queued, in a queue of 100,000 items.
void BM_PriorityQueueContains(benchmark::State& state) {
    const std::vector<int>& items = Items(100000);
    PriorityQueue<int> queue;
    std::unordered_set<int> set;
    for (int v : items) {
        queue.Push(v);
        set.insert(v);
    }
    std::vector<int> probes;
    std::mt19937 random(9);
    for (std::size_t i = 0; i < 1000; ++i) {
        probes.push_back(i % 2 == 0 ? items[random() % items.size()] : static_cast<int>(random()));
    }
    Comparison compare(state, {"std::unordered_set::contains", 1.0},
                       static_cast<std::int64_t>(probes.size()));
    for (auto _ : state) {
        compare.Measure(
            [&] {
                for (int v : probes) benchmark::DoNotOptimize(queue.Contains(v));
            },
            [&] {
                for (int v : probes) benchmark::DoNotOptimize(set.contains(v));
            });
    }
}
BENCHMARK(BM_PriorityQueueContains)->Apply(Paired);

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
// disposed ones), without the rest of the frame; 100 passes per measured call.
void BM_MgrCenterTickPass100(benchmark::State& state) {
    constexpr int kPasses = 100;
    engine::Log::SetStderrEnabled(false);  // the registration lines
    {
        engine::Player player;
        SingletonMgr::Initialize();
        MgrCenter* center = MgrCenter::Inst();
        std::vector<IManagerUpdate*> ticked;
        for (IManager* manager : MakeManagers(std::make_integer_sequence<int, 100>())) {
            engine::Task<bool> registering = center->Register(manager);
            if (!registering.IsCompleted() || !registering.Result()) {
                state.SkipWithError("a manager did not register");
                break;
            }
            ticked.push_back(dynamic_cast<IManagerUpdate*>(manager));
        }
        {
            Comparison compare(state, {"a plain loop of virtual calls"}, kPasses);
            for (auto _ : state) {
                compare.Measure(Repeat(kPasses, [center] { center->Update(); }),
                                Repeat(kPasses, [&ticked] {
                                    for (IManagerUpdate* manager : ticked) manager->ManagerUpdate();
                                }));
            }
        }
        SingletonMgr::Dispose();
    }
    engine::Log::SetStderrEnabled(true);
}
BENCHMARK(BM_MgrCenterTickPass100)->Apply(Paired);

// One pass over 1,000 running timers, each due for an interval callback: the elapsed time of
// every timer and one callback each. The virtual clock moves one pass interval (33 ms) per pass,
// a little more than the timers' interval, so that every timer is due at every pass.
void BM_CountDownPass1000(benchmark::State& state) {
    constexpr int kTimers = 1000;
    constexpr double kInterval = 0.03;
    constexpr double kPass = 0.033;
    engine::Player player;
    SingletonMgr::Initialize();
    {
        std::shared_ptr<CountDownMgr> timers = CountDownMgr::Inst();
        std::int64_t calls = 0;
        std::int64_t plainCalls = 0;
        const TimerCallback count = [&calls](double, double, double) { ++calls; };
        const TimerCallback plainCount = [&plainCalls](double, double, double) { ++plainCalls; };
        for (int i = 0; i < kTimers; ++i) timers->Add(0.0, kInterval, count);
        timers->ManagerUpdate();  // the pending timers start running

        // The baseline's timers: the same fields and the same arithmetic, in a plain vector.
        struct PlainTimer {
            double start = 0;
            double total = 0;
            double elapsed = 0;
            double lastCall = 0;
            TimerCallback callback;
        };
        std::vector<PlainTimer> plain(kTimers, PlainTimer{0, 0, 0, 0, plainCount});
        double plainNow = 0.0;
        {
            Comparison compare(state, {"a plain loop over the timers"}, kTimers);
            for (auto _ : state) {
                compare.Measure(
                    [&] {
                        player.virtualClock()->Advance(kPass);
                        timers->ManagerUpdate();
                    },
                    [&] {
                        plainNow += kPass;
                        for (PlainTimer& timer : plain) {
                            timer.elapsed = plainNow - timer.start;
                            if (timer.total != 0 && timer.elapsed >= timer.total) {
                                timer.callback(0, timer.total, timer.total);
                            } else if (plainNow - timer.lastCall >= kInterval) {
                                timer.lastCall += kInterval;
                                timer.callback(timer.total - timer.elapsed, timer.elapsed,
                                               timer.total);
                            }
                        }
                    });
            }
        }
        if (calls < static_cast<std::int64_t>(state.iterations()) * kTimers) {
            state.SkipWithError("a timer missed its callback");
        }
        benchmark::DoNotOptimize(plainCalls);
    }
    SingletonMgr::Dispose();
}
BENCHMARK(BM_CountDownPass1000)->Apply(Paired);

// One scheduler pass with 100 listeners that do nothing and 100 each of real-time delays, scaled
// delays and loops that are not due: the cost of a frame in which nothing is due.
void BM_SchedulerIdlePass(benchmark::State& state) {
    constexpr int kPasses = 100;
    engine::Player player;
    SingletonMgr::Initialize();
    SchedulerMgr* scheduler = SchedulerMgr::Inst();
    std::vector<SchedulerAction> listeners;
    std::vector<double> dueTimes;
    for (int i = 0; i < 100; ++i) {
        SchedulerMgr::AddFrameListener([] {});
        SchedulerMgr::Delay([] {}, 1e9f);
        SchedulerMgr::DelayWithScale([] {}, 1e9f);
        SchedulerMgr::Loop([] {}, 1e9f);
        listeners.emplace_back([] {});
        for (int kind = 0; kind < 3; ++kind) dueTimes.push_back(1e9);
    }
    player.StepFrames(1);  // a frame time for the pass to count down with
    double now = 0.0;
    {
        Comparison compare(state, {"a plain loop over listeners and due times"}, kPasses);
        for (auto _ : state) {
            compare.Measure(Repeat(kPasses, [scheduler] { scheduler->Update(); }),
                            Repeat(kPasses, [&] {
                                for (const SchedulerAction& listener : listeners) listener();
                                now += engine::Player::kDefaultFrameSeconds;
                                for (const double due : dueTimes) {
                                    benchmark::DoNotOptimize(now >= due);
                                }
                            }));
        }
    }
    SingletonMgr::Dispose();
}
BENCHMARK(BM_SchedulerIdlePass)->Apply(Paired);

// A real-time delay of 0 queued and run by the next pass: its record comes from the pool and
// goes back to it.
void BM_SchedulerDelayRoundTrip(benchmark::State& state) {
    constexpr int kRounds = 100;
    engine::Player player;
    SingletonMgr::Initialize();
    SchedulerMgr* scheduler = SchedulerMgr::Inst();
    int runs = 0;
    const SchedulerAction task = [&runs] { ++runs; };
    std::vector<SchedulerAction> queued;
    {
        Comparison compare(state, {"queuing and running the action in a std::vector"}, kRounds);
        for (auto _ : state) {
            compare.Measure(Repeat(kRounds,
                                   [&] {
                                       SchedulerMgr::Delay(task, 0.f);
                                       scheduler->Update();
                                   }),
                            Repeat(kRounds, [&] {
                                queued.push_back(task);
                                for (const SchedulerAction& action : queued) action();
                                queued.clear();
                            }));
        }
    }
    benchmark::DoNotOptimize(runs);
    SingletonMgr::Dispose();
}
BENCHMARK(BM_SchedulerDelayRoundTrip)->Apply(Paired);

void BM_ReplaceTextMalformed(benchmark::State& state) {
    const auto repeated = [](std::string_view piece, std::size_t size) {
        std::string text;
        while (text.size() < size) text += piece;
        text.resize(size);
        return text;
    };
    const std::string malformed = repeated("{A", 1u << 18);
    const std::string wellFormed = repeated("ab{text1}", malformed.size());
    const std::vector<std::string> values = {"v"};
    Comparison compare(state, {"filling a well-formed template of the same size", 2.0});
    for (auto _ : state) {
        compare.Measure(
            [&] { benchmark::DoNotOptimize(StrUtil::ReplaceText(malformed, values)); },
            [&] { benchmark::DoNotOptimize(StrUtil::ReplaceText(wellFormed, values)); });
    }
}
BENCHMARK(BM_ReplaceTextMalformed)->Apply(Paired);

// RefPool get/put once the program has started a second thread: from then on the pool's lock
// takes an atomic operation, which a program with a single thread spares (and so does malloc's
// per-thread cache for new/delete). Last in the program, since a program never goes back to a
// single thread and the benchmarks before it measure that case.
void BM_RefPoolGetPutWithThreads(benchmark::State& state) {
    std::thread([] {}).join();
    RefPoolGetPut(state);
}
BENCHMARK(BM_RefPoolGetPutWithThreads)->Apply(Paired)->Arg(0)->Arg(1000)->Arg(100000);

}  // namespace

BENCHMARK_MAIN();
