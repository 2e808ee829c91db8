#pragma once
// The table that `make bench` ends with: one row per benchmark of every program, read from the
// JSON reports that Google Benchmark writes (`--benchmark_out_format=json`).
//
// A benchmark measured against a baseline (bench/support/Compare.h) carries the counters
// project_ns, baseline_ns, ratio and, when it has one, goal, and its label names the baseline
// ("vs std::priority_queue"); its row takes the median over the repetitions. A benchmark without
// a baseline shows its own time per iteration and no ratio. A benchmark that failed or was
// skipped shows its message in place of the times.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace stg::benchtable {

struct Row {
    std::string path;                 // "program/benchmark"
    std::optional<double> projectNs;  // per item; per iteration without a baseline
    std::string baseline;             // the baseline's name; empty: none
    std::optional<double> baselineNs;
    std::optional<double> ratio;
    std::optional<double> goal;
    std::string error;  // why there are no times
};

// Parses a report's text. Google Benchmark writes a counter that is not a number (the spread of a
// counter that is always 0) as a bare NaN or Infinity, which JSON has no word for: those read as
// null.
// A discarded value when the text is no JSON.
nlohmann::json ParseReport(std::string_view text);

// The rows of one report, in the order the benchmarks ran. False, with `error` set, when the
// document is no benchmark report.
bool ReadReport(const nlohmann::json& report, std::string_view program, std::vector<Row>& rows,
                std::string& error);

// "812 ns", "4.31 us", "12.0 ms", "1.20 s": three significant digits.
std::string FormatDuration(double ns);

// The aligned table with a heading line; a goal is marked "met" or "NOT met".
std::string FormatTable(const std::vector<Row>& rows);

}  // namespace stg::benchtable
