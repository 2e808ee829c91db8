// Player::Step with 10,000 live components, every one updating or only a few of them, against
// the baseline of a plain loop of virtual calls: the same components' Update() called through a
// list of the ones that update. The gap is what the frame loop costs beyond the calls it makes.
// "allocs/frame" counts the heap allocations of one frame (it should stay at zero).
//
// Events: raising an event of 10 listeners against the baseline of calling the same 10 lambdas
// held as `std::function`s in a `std::vector` (goal: 1.5 times at most), and a subscriber adding
// its member function beside 10 listeners and removing it through its connection, against
// pushing a `std::function` onto such a vector and erasing it (reported only: the vector
// searches for no equal listener and hands out no handle). "allocs/op" counts our heap
// allocations per operation (raises make none).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

#include <functional>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/core/Event.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"

namespace {

std::atomic<long> g_allocations{0};

class Ticking : public engine::Component {
public:
    void Update() override { ++ticks; }
    long ticks = 0;
};

// Has only hooks that run on activation, never per frame.
class Idle : public engine::Component {
public:
    void Awake() override { ++awake; }
    long awake = 0;
};

// Steps `frames` frames per measured call, against `baseline` (which handles as many frames),
// and reports the allocations a frame makes.
template <class Baseline>
void StepMeasured(benchmark::State& state, engine::Player& player, int frames,
                  stg::bench::Baseline name, Baseline baseline) {
    long allocations = 0;
    stg::bench::Comparison compare(state, name, frames);
    for (auto _ : state) {
        compare.Measure(
            [&] {
                for (int i = 0; i < frames; ++i) {
                    player.virtualClock()->Advance(engine::Player::kDefaultFrameSeconds);
                    const long before = g_allocations.load(std::memory_order_relaxed);
                    player.Step();
                    allocations += g_allocations.load(std::memory_order_relaxed) - before;
                }
            },
            baseline);
    }
    state.counters["allocs/frame"] =
        static_cast<double>(allocations) /
        static_cast<double>(
            std::max<std::int64_t>(1, static_cast<std::int64_t>(state.iterations()) * frames));
}

void StepWith(benchmark::State& state, int updatingEvery) {
    constexpr int kComponents = 10000;
    engine::Player player;
    std::vector<engine::Component*> updating;
    for (int i = 0; i < kComponents; ++i) {
        engine::SceneObject* object = engine::SceneObject::Create("Object");
        if (i % updatingEvery == 0) {
            updating.push_back(object->AddComponent<Ticking>());
        } else {
            object->AddComponent<Idle>();
        }
    }
    player.StepFrames(2);  // everything started and listed
    StepMeasured(state, player, 1, {"a plain loop of virtual Update calls"}, [&updating] {
        for (engine::Component* component : updating) component->Update();
    });
}

void BM_StepAllUpdating(benchmark::State& state) {
    StepWith(state, 1);
}
void BM_StepOneInHundredUpdating(benchmark::State& state) {
    StepWith(state, 100);
}

// Player::Step with no components and one frame hook in each of four stages, against calling the
// four hooks in a plain loop: running the hooks must not allocate either. A frame this short is
// timed 100 at a time.
void BM_StepWithFrameHooks(benchmark::State& state) {
    constexpr int kFrames = 100;
    engine::Player player;
    long calls = 0;
    std::vector<std::function<void()>> hooks;
    for (const engine::FrameStage stage :
         {engine::FrameStage::PostedWork, engine::FrameStage::Update,
          engine::FrameStage::LateUpdate, engine::FrameStage::EndOfFrame}) {
        player.AddFrameHook(stage, [&calls] { ++calls; });
        hooks.emplace_back([&calls] { ++calls; });
    }
    player.StepFrames(1);
    StepMeasured(state, player, kFrames, {"a plain loop calling the four hooks"}, [&hooks] {
        for (int i = 0; i < kFrames; ++i) {
            for (const auto& hook : hooks) hook();
        }
    });
    benchmark::DoNotOptimize(calls);
}

// ---- Events -----------------------------------------------------------------------------------

constexpr int kListeners = 10;
// Operations per measured call: one raise takes a few dozen nanoseconds.
constexpr int kBatch = 1000;

// Counts the allocations of `f` into `allocations`.
template <class F>
auto CountingAllocations(long& allocations, F f) {
    return [&allocations, f]() mutable {
        const long before = g_allocations.load(std::memory_order_relaxed);
        f();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    };
}

void ReportAllocationsPerOperation(benchmark::State& state, long allocations) {
    state.counters["allocs/op"] = static_cast<double>(allocations) /
                                  static_cast<double>(std::max<std::int64_t>(
                                      1, static_cast<std::int64_t>(state.iterations()) * kBatch));
}

void BM_RaiseTenListeners(benchmark::State& state) {
    long sum = 0;
    engine::Event<void(int)> event;
    std::vector<std::function<void(int)>> functions;
    for (int i = 0; i < kListeners; ++i) {
        event.Add([&sum, i](int value) { sum += value ^ i; });
        functions.emplace_back([&sum, i](int value) { sum += value ^ i; });
    }
    long allocations = 0;
    int value = 0;
    {
        stg::bench::Comparison compare(
            state, {"a loop over a std::vector<std::function> of the same listeners", 1.5}, kBatch);
        for (auto _ : state) {
            compare.Measure(
                CountingAllocations(allocations,
                                    stg::bench::Repeat(kBatch, [&] { event.Raise(++value); })),
                stg::bench::Repeat(kBatch, [&] {
                    ++value;
                    for (const auto& function : functions) function(value);
                }));
        }
    }
    benchmark::DoNotOptimize(sum);
    ReportAllocationsPerOperation(state, allocations);
}

void BM_AddAndRemoveListener(benchmark::State& state) {
    struct Subscriber {
        long calls = 0;
        void On(int) { ++calls; }
    } subscriber, others[kListeners];
    engine::Event<void(int)> event;
    std::vector<std::function<void(int)>> functions;
    for (Subscriber& other : others) {
        event.Add({&other, &Subscriber::On});
        functions.emplace_back([&other](int value) { other.On(value); });
    }
    long allocations = 0;
    {
        stg::bench::Comparison compare(
            state, {"a push and an erase on a std::vector<std::function>"}, kBatch);
        for (auto _ : state) {
            compare.Measure(
                CountingAllocations(allocations,
                                    stg::bench::Repeat(kBatch,
                                                       [&] {
                                                           const engine::Connection connection =
                                                               event.Add(
                                                                   {&subscriber, &Subscriber::On});
                                                           event.Remove(connection);
                                                       })),
                stg::bench::Repeat(kBatch, [&] {
                    functions.emplace_back([&subscriber](int value) { subscriber.On(value); });
                    functions.erase(functions.end() - 1);
                }));
        }
    }
    benchmark::DoNotOptimize(event.Count());
    ReportAllocationsPerOperation(state, allocations);
}

BENCHMARK(BM_StepAllUpdating)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepOneInHundredUpdating)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWithFrameHooks)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaiseTenListeners)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddAndRemoveListener)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts allocations for "allocs/frame" and "allocs/op". The heap calls sit behind functions the
// compiler does not look into, so that it does not pair this operator new with the C library's
// free.
[[gnu::noinline]] static void* TakeMemory(std::size_t size) {
    return std::malloc(size ? size : 1);
}
[[gnu::noinline]] static void GiveMemory(void* p) {
    std::free(p);
}

void* operator new(std::size_t size) {
    g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = TakeMemory(size)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    GiveMemory(p);
}
void operator delete(void* p, std::size_t) noexcept {
    GiveMemory(p);
}

BENCHMARK_MAIN();
