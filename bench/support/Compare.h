#pragma once
// Benchmarks against a baseline, measured in the same program.
//
// A comparison times the project's path and its baseline in turns inside one benchmark loop:
// every iteration runs one call of each, and the order swaps from one iteration to the next, so
// that neither side always meets a warm cache or the other's garbage, and a burst of load from
// elsewhere on the machine hits both. The benchmark's own time is the project's (manual time);
// the counters carry what the table of `make bench` prints (tools/stg-bench-table):
//
//   project_ns   the project's mean time per item
//   baseline_ns  the baseline's mean time per item
//   ratio        the median of the per-iteration ratios project / baseline
//   goal         the largest ratio the project's path is allowed (absent: reported only)
//
// and the label names the baseline ("vs std::priority_queue"). Register such a benchmark with
// `->Apply(stg::bench::Paired)`: manual time, five repetitions, and the console shows their
// mean, median and spread (the JSON output keeps every repetition).
//
//     void BM_PushPop(benchmark::State& state) {
//         stg::bench::Comparison compare(state, {"std::priority_queue", 1.5}, kItems);
//         for (auto _ : state) {
//             compare.Measure([&] { ProjectPushPop(); }, [&] { StdPushPop(); });
//         }
//     }
//     BENCHMARK(BM_PushPop)->Apply(stg::bench::Paired);
//
// Work that must stay out of both timings (making the next batch, destroying a copy) goes
// between the Measure calls. For operations of a few nanoseconds, time a batch of them per call
// (`Repeat`), so that reading the clock does not weigh in.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace stg::bench {

// What the project's path is compared with, and the ratio it must hold (0: none set).
struct Baseline {
    std::string_view name;
    double goal = 0.0;
};

// Manual time and five repetitions, reported as mean, median and spread.
void Paired(benchmark::internal::Benchmark* benchmark);

class Comparison {
public:
    // `itemsPerCall`: how many items one call of either side handles (for the per-item times).
    Comparison(benchmark::State& state, Baseline baseline, std::int64_t itemsPerCall = 1);
    // Sets the counters and the label; a comparison whose benchmark was skipped sets nothing.
    ~Comparison();
    Comparison(const Comparison&) = delete;
    Comparison& operator=(const Comparison&) = delete;

    // Times one call of each, in this iteration's order, and records the pair.
    template <class Project, class Base>
    void Measure(Project&& project, Base&& base) {
        double projectSeconds = 0.0;
        double baseSeconds = 0.0;
        if (m_projectFirst) {
            projectSeconds = Time(project);
            baseSeconds = Time(base);
        } else {
            baseSeconds = Time(base);
            projectSeconds = Time(project);
        }
        m_projectFirst = !m_projectFirst;
        Record(projectSeconds, baseSeconds);
    }

private:
    using Clock = std::chrono::steady_clock;

    template <class F>
    static double Time(F& f) {
        const auto start = Clock::now();
        f();
        benchmark::ClobberMemory();
        return std::chrono::duration<double>(Clock::now() - start).count();
    }

    void Record(double projectSeconds, double baseSeconds);

    benchmark::State& m_state;
    Baseline m_baseline;
    std::int64_t m_itemsPerCall;
    bool m_projectFirst = true;
    double m_projectTotal = 0.0;
    double m_baseTotal = 0.0;
    std::vector<double> m_ratios;
};

// Calls `f` `times` times: a batch of short operations as one measured call.
template <class F>
auto Repeat(std::int64_t times, F f) {
    return [times, f]() mutable {
        for (std::int64_t i = 0; i < times; ++i) f();
    };
}

}  // namespace stg::bench
