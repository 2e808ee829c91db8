// Player::Step with 10,000 live components: every one updating, or only a few of them.
// "allocs/frame" counts the heap allocations of one frame (it should stay at zero).

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>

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

// Steps one frame per iteration and reports the allocations a frame makes.
void StepMeasured(benchmark::State& state, engine::Player& player) {
    long allocations = 0;
    for (auto _ : state) {
        player.virtualClock()->Advance(engine::Player::kDefaultFrameSeconds);
        const long before = g_allocations.load(std::memory_order_relaxed);
        player.Step();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    state.counters["allocs/frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}

void StepWith(benchmark::State& state, int updatingEvery) {
    constexpr int kComponents = 10000;
    engine::Player player;
    for (int i = 0; i < kComponents; ++i) {
        engine::SceneObject* object = engine::SceneObject::Create("Object");
        if (i % updatingEvery == 0) {
            object->AddComponent<Ticking>();
        } else {
            object->AddComponent<Idle>();
        }
    }
    player.StepFrames(2);  // everything started and listed
    StepMeasured(state, player);
    state.SetItemsProcessed(state.iterations() * kComponents);
}

void BM_StepAllUpdating(benchmark::State& state) {
    StepWith(state, 1);
}
void BM_StepOneInHundredUpdating(benchmark::State& state) {
    StepWith(state, 100);
}

// Player::Step with no components and one frame hook in each phase (as the task loop and the
// tween manager add): running the hooks must not allocate either.
void BM_StepWithFrameHooks(benchmark::State& state) {
    engine::Player player;
    long calls = 0;
    for (engine::FramePhase phase :
         {engine::FramePhase::AfterPostedWork, engine::FramePhase::AfterUpdate,
          engine::FramePhase::AfterLateUpdate, engine::FramePhase::EndOfFrame}) {
        player.AddFrameHook(phase, [&calls] { ++calls; });
    }
    player.StepFrames(1);
    StepMeasured(state, player);
    benchmark::DoNotOptimize(calls);
}

BENCHMARK(BM_StepAllUpdating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepOneInHundredUpdating)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StepWithFrameHooks)->Unit(benchmark::kMicrosecond);

}  // namespace

// Counts allocations for "allocs/frame". The heap calls sit behind functions the compiler does not
// look into, so that it does not pair this operator new with the C library's free.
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
