// Data values and events of the UI binding against plain loops over `std::function`s (goal for
// both: 1.5 times at most):
// - `SetValue` of a changing value on an int cell with three typed listeners, against comparing,
//   storing and calling the same three lambdas (new value, old value) held in a
//   `std::vector<std::function>`. The cell also checks its (empty) list of untyped listeners.
// - `Invoke` of an event of two parameters (int, float) with ten handlers, against calling the
//   same ten lambdas from such a vector. The event also catches each handler's exceptions.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "bench/support/Compare.h"
#include "ui/binding/UIDataValues.h"
#include "ui/binding/UIEvent.h"

namespace {

// Operations per measured call: one takes a few nanoseconds to a few dozen.
constexpr int kBatch = 1000;

void BM_SetValueOnAnIntCellWithThreeListeners(benchmark::State& state) {
    constexpr int kListeners = 3;
    long sum = 0;
    LumoBind::UIDataValueInt cell;
    std::vector<std::function<void(std::int32_t, std::int32_t)>> functions;
    for (int i = 0; i < kListeners; ++i) {
        cell.AddValueChangeAction([&sum, i](std::int32_t n, std::int32_t o) { sum += n - o + i; });
        functions.emplace_back([&sum, i](std::int32_t n, std::int32_t o) { sum += n - o + i; });
    }
    std::int32_t stored = 0;
    std::int32_t value = 0;
    {
        stg::bench::Comparison compare(
            state, {"comparing, storing and a loop over a std::vector<std::function>", 1.5},
            kBatch);
        for (auto _ : state) {
            compare.Measure(stg::bench::Repeat(kBatch, [&] { cell.SetValue(++value); }),
                            stg::bench::Repeat(kBatch, [&] {
                                const std::int32_t next = ++value;
                                if (next == stored) return;
                                const std::int32_t old = stored;
                                stored = next;
                                for (const auto& function : functions) function(next, old);
                            }));
        }
    }
    benchmark::DoNotOptimize(sum);
    benchmark::DoNotOptimize(stored);
}

void BM_InvokeATwoParameterEventWithTenHandlers(benchmark::State& state) {
    constexpr int kHandlers = 10;
    double sum = 0;
    LumoBind::UIEventP2<std::int32_t, float> event("u_EventBench");
    std::vector<std::function<void(std::int32_t, float)>> functions;
    for (int i = 0; i < kHandlers; ++i) {
        event.Add([&sum, i](std::int32_t n, float f) { sum += (n ^ i) * f; });
        functions.emplace_back([&sum, i](std::int32_t n, float f) { sum += (n ^ i) * f; });
    }
    std::int32_t value = 0;
    {
        stg::bench::Comparison compare(
            state, {"a loop over a std::vector<std::function> of the same handlers", 1.5}, kBatch);
        for (auto _ : state) {
            compare.Measure(stg::bench::Repeat(kBatch, [&] { event.Invoke(++value, 0.5f); }),
                            stg::bench::Repeat(kBatch, [&] {
                                ++value;
                                for (const auto& function : functions) function(value, 0.5f);
                            }));
        }
    }
    benchmark::DoNotOptimize(sum);
}

BENCHMARK(BM_SetValueOnAnIntCellWithThreeListeners)
    ->Apply(stg::bench::Paired)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InvokeATwoParameterEventWithTenHandlers)
    ->Apply(stg::bench::Paired)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
