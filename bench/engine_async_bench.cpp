// Speed of the engine's task loop and tweens: how long one frame takes to resume many suspended
// tasks, and to advance many running tweens.

#include <benchmark/benchmark.h>

#include <vector>

#include "engine/async/Task.h"
#include "engine/async/Wait.h"
#include "engine/core/Player.h"
#include "engine/core/SceneObject.h"
#include "engine/tween/Tween.h"

namespace {

engine::Task<void> WaitOneFrame() {
    co_await engine::NextFrame();
}

// One frame that resumes 100,000 tasks, each suspended on the next frame.
void BM_FrameResuming100000SuspendedTasks(benchmark::State& state) {
    constexpr int kTasks = 100000;
    engine::Player player;
    std::vector<engine::Task<void>> tasks;
    tasks.reserve(kTasks);
    for (auto _ : state) {
        state.PauseTiming();
        tasks.clear();
        for (int i = 0; i < kTasks; ++i) tasks.push_back(WaitOneFrame());
        state.ResumeTiming();
        player.StepFrames(1);
    }
    state.SetItemsProcessed(state.iterations() * kTasks);
}
BENCHMARK(BM_FrameResuming100000SuspendedTasks)->Unit(benchmark::kMillisecond);

// One frame that advances 1,000 endless scale tweens.
void BM_FrameAdvancing1000Tweens(benchmark::State& state) {
    constexpr int kTweens = 1000;
    engine::Player player;
    for (int i = 0; i < kTweens; ++i) {
        engine::Transform* target = engine::SceneObject::Create("Tweened")->transform();
        engine::ScaleTo(target, 2.0f, 1.0).SetEase(engine::Ease::OutElastic).SetLoops(-1);
    }
    player.StepFrames(1);
    for (auto _ : state) player.StepFrames(1);
    state.SetItemsProcessed(state.iterations() * kTweens);
}
BENCHMARK(BM_FrameAdvancing1000Tweens)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
