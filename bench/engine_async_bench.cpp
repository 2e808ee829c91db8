// Speed of the engine's task loop and tweens, each against the bare work in a plain loop:
// - one frame that resumes 100,000 tasks suspended on the next frame, against resuming 100,000
//   raw coroutines (a bare promise type, suspended on an awaiter that keeps their handles) in a
//   loop over their handles;
// - one frame that advances 1,000 endless scale tweens, against a loop that computes the same
//   eased scales and sets them on the same transforms.
// Both project sides run a whole frame, so their ratios include the frame's own fixed cost.

#include <benchmark/benchmark.h>

#include <cmath>
#include <coroutine>
#include <exception>
#include <vector>

#include "bench/support/Compare.h"
#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace {

engine::Task<void> WaitOneFrame() {
    co_await engine::NextFrame();
}

// The baseline's coroutine: it starts at once, suspends on `Park`, and keeps its frame after the
// end until its handle is destroyed.
struct RawCoroutine {
    struct promise_type {
        RawCoroutine get_return_object() {
            return {std::coroutine_handle<promise_type>::from_promise(*this)};
        }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
    std::coroutine_handle<promise_type> handle;
};

// Suspends the coroutine and files its handle for the baseline's "frame" to resume.
struct Park {
    std::vector<std::coroutine_handle<>>* parked;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle) const { parked->push_back(handle); }
    void await_resume() const noexcept {}
};

RawCoroutine WaitParked(std::vector<std::coroutine_handle<>>* parked) {
    co_await Park{parked};
}

void BM_FrameResuming100000SuspendedTasks(benchmark::State& state) {
    constexpr int kTasks = 100000;
    engine::Player player;
    std::vector<engine::Task<void>> tasks;
    tasks.reserve(kTasks);
    std::vector<std::coroutine_handle<>> parked;
    std::vector<RawCoroutine> raw;
    parked.reserve(kTasks);
    raw.reserve(kTasks);
    stg::bench::Comparison compare(state, {"raw coroutine resumption"}, kTasks);
    for (auto _ : state) {
        tasks.clear();
        for (RawCoroutine& coroutine : raw) coroutine.handle.destroy();
        raw.clear();
        parked.clear();
        for (int i = 0; i < kTasks; ++i) tasks.push_back(WaitOneFrame());
        for (int i = 0; i < kTasks; ++i) raw.push_back(WaitParked(&parked));
        compare.Measure([&] { player.StepFrames(1); },
                        [&] {
                            for (std::coroutine_handle<> handle : parked) handle.resume();
                        });
    }
    for (RawCoroutine& coroutine : raw) coroutine.handle.destroy();
}
BENCHMARK(BM_FrameResuming100000SuspendedTasks)
    ->Apply(stg::bench::Paired)
    ->Unit(benchmark::kMillisecond);

void BM_FrameAdvancing1000Tweens(benchmark::State& state) {
    constexpr int kTweens = 1000;
    constexpr double kDuration = 1.0;
    engine::Player player;
    std::vector<engine::Transform*> tweened;
    std::vector<engine::Transform*> plain;
    for (int i = 0; i < kTweens; ++i) {
        engine::Transform* target = engine::SceneObject::Create("Tweened")->transform();
        engine::ScaleTo(target, 2.0f, kDuration).SetEase(engine::Ease::OutElastic).SetLoops(-1);
        tweened.push_back(target);
        plain.push_back(engine::SceneObject::Create("Plain")->transform());
    }
    player.StepFrames(1);
    double elapsed = 0.0;
    const engine::Vector3 from(1.0f, 1.0f, 1.0f);
    const engine::Vector3 to(2.0f, 2.0f, 2.0f);
    stg::bench::Comparison compare(state, {"a plain loop setting eased scales"}, kTweens);
    for (auto _ : state) {
        compare.Measure([&] { player.StepFrames(1); },
                        [&] {
                            // Every tween keeps its own time; here they all share one.
                            elapsed += engine::Player::kDefaultFrameSeconds;
                            for (engine::Transform* target : plain) {
                                const double cycle = std::fmod(elapsed, kDuration) / kDuration;
                                const auto eased = static_cast<float>(
                                    engine::ApplyEase(engine::Ease::OutElastic, cycle));
                                target->SetLocalScale(from + (to - from) * eased);
                            }
                        });
    }
}
BENCHMARK(BM_FrameAdvancing1000Tweens)->Apply(stg::bench::Paired)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
