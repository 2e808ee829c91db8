/*
 * Gathers the pairs of times that Measure takes and turns them into a benchmark's counters and
 * label. Record stores each pair as it comes, and the destructor sums up, so a Comparison has to
 * be destroyed after its loop but while the State it refers to still exists.
 */
#include "bench/support/Compare.h"

#include <algorithm>

namespace stg::bench {

void Paired(benchmark::internal::Benchmark* benchmark) {
    benchmark->UseManualTime()->Repetitions(5)->DisplayAggregatesOnly(true);
}

Comparison::Comparison(benchmark::State& state, Baseline baseline, std::int64_t itemsPerCall)
    : m_state(state),
      m_baseline(baseline),
      m_itemsPerCall(std::max<std::int64_t>(1, itemsPerCall)) {
    // One slot per expected iteration, at least 1 and at most 1,048,576; past that the vector
    // grows as needed.
    m_ratios.reserve(static_cast<std::size_t>(std::max<benchmark::IterationCount>(
        1, std::min<benchmark::IterationCount>(state.max_iterations, 1 << 20))));
}

void Comparison::Record(double projectSeconds, double baseSeconds) {
    m_state.SetIterationTime(projectSeconds);
    m_projectTotal += projectSeconds;
    m_baseTotal += baseSeconds;
    if (baseSeconds > 0.0) m_ratios.push_back(projectSeconds / baseSeconds);
}

Comparison::~Comparison() {
    if (m_state.error_occurred() || m_ratios.empty()) return;
    const auto middle = m_ratios.begin() + static_cast<std::ptrdiff_t>(m_ratios.size() / 2);
    std::nth_element(m_ratios.begin(), middle, m_ratios.end());
    double median = *middle;
    // For 1.2, 0.9, 1.5, 1.0 the middle is index 2, which holds 1.2 after nth_element; the largest
    // before it is 1.0, so the median is 1.1.
    if (m_ratios.size() % 2 == 0) {
        median = (median + *std::max_element(m_ratios.begin(), middle)) / 2.0;
    }
    const double items = static_cast<double>(m_ratios.size()) * static_cast<double>(m_itemsPerCall);
    m_state.counters["project_ns"] = m_projectTotal / items * 1e9;
    m_state.counters["baseline_ns"] = m_baseTotal / items * 1e9;
    m_state.counters["ratio"] = median;
    if (m_baseline.goal > 0.0) m_state.counters["goal"] = m_baseline.goal;
    m_state.SetLabel("vs " + std::string(m_baseline.name));
    m_state.SetItemsProcessed(static_cast<std::int64_t>(items));
}

}  // namespace stg::bench
