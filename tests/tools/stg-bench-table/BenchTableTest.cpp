/*
 * Runs hand-made benchmark reports through the table tool's steps: JSON text is parsed, its
 * entries are reduced to rows, and rows and durations are formatted as text. Failure is checked as
 * well, since a document that is no report must leave a message and no rows.
 */
#include "tools/stg-bench-table/BenchTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using stg::benchtable::FormatDuration;
using stg::benchtable::FormatTable;
using stg::benchtable::ReadReport;
using stg::benchtable::Row;
using Json = nlohmann::json;

// Builds one report entry; update() lets a key in extra replace one of the three set here.
Json Entry(const char* runName, const char* runType, Json extra) {
    Json entry = {{"name", runName}, {"run_name", runName}, {"run_type", runType}};
    entry.update(extra);
    return entry;
}

TEST(BenchTable, TakesTheMedianOfRepetitionsAndTheSingleRunOfOthers) {
    const Json paired = {{"project_ns", 10.0}, {"baseline_ns", 8.0}, {"label", "vs std::heap"}};
    // Each entry gets a different ratio, so 1.25 can come only from the median, not from a
    // repetition (1.1, 1.5) or from the mean (9.0), which stands before the median in the report.
    Json first = paired, second = paired, median = paired, mean = paired;
    first["ratio"] = 1.1;
    second["ratio"] = 1.5;
    median.update({{"ratio", 1.25}, {"goal", 1.5}, {"aggregate_name", "median"}});
    mean.update({{"ratio", 9.0}, {"aggregate_name", "mean"}});
    const Json report = {
        {"benchmarks",
         {Entry("BM_Queue/100/repeats:5/manual_time", "iteration", first),
          Entry("BM_Queue/100/repeats:5/manual_time", "iteration", second),
          Entry("BM_Queue/100/repeats:5/manual_time", "aggregate", mean),
          Entry("BM_Queue/100/repeats:5/manual_time", "aggregate", median),
          Entry("BM_Frame", "iteration", {{"real_time", 4.5}, {"time_unit", "us"}}),
          Entry("BM_Skipped", "iteration",
                {{"error_occurred", true}, {"error_message", "no plug-in"}})}}};

    std::vector<Row> rows;
    std::string error;
    ASSERT_TRUE(ReadReport(report, "foundation_bench", rows, error)) << error;
    // Six entries, three rows: the four that share a run name become one.
    ASSERT_EQ(rows.size(), 3u);

    // The repeats and manual_time parts of the run name are dropped.
    EXPECT_EQ(rows[0].path, "foundation_bench/BM_Queue/100");
    // Taken from the label "vs std::heap" without its first word.
    EXPECT_EQ(rows[0].baseline, "std::heap");
    EXPECT_EQ(rows[0].ratio, 1.25);
    EXPECT_EQ(rows[0].goal, 1.5);
    EXPECT_EQ(rows[0].projectNs, 10.0);
    EXPECT_EQ(rows[0].baselineNs, 8.0);

    EXPECT_EQ(rows[1].path, "foundation_bench/BM_Frame");
    // This entry has no project_ns counter, so the time is real_time brought to nanoseconds: 4.5
    // us * 1000.
    EXPECT_EQ(rows[1].projectNs, 4500.0);
    EXPECT_FALSE(rows[1].ratio);
    EXPECT_TRUE(rows[1].baseline.empty());

    EXPECT_EQ(rows[2].error, "no plug-in");
    EXPECT_FALSE(rows[2].projectNs);
}

TEST(BenchTable, CountersThatAreNoNumberReadAsNull) {
    // These bare words are no JSON, so a strict parse would reject the text; ParseReport has to
    // read them as null and leave the quoted ones alone.
    const Json report = stg::benchtable::ParseReport(
        R"({"benchmarks": [{"name": "NaN inf", "a": NaN, "b": -nan, "c": Infinity, "d": -inf, "e": 1}]})");
    ASSERT_FALSE(report.is_discarded());
    const Json& entry = report["benchmarks"][0];
    EXPECT_EQ(entry["name"], "NaN inf");  // words inside texts stay
    for (const char* key : {"a", "b", "c", "d"}) EXPECT_TRUE(entry[key].is_null()) << key;
    EXPECT_EQ(entry["e"], 1);
    EXPECT_TRUE(stg::benchtable::ParseReport("{\"benchmarks\": [").is_discarded());
}

TEST(BenchTable, RefusesADocumentThatIsNoReport) {
    // An array, an object without benchmarks, and one whose benchmarks is a number.
    for (const Json& document : {Json::array(), Json{{"context", {}}}, Json{{"benchmarks", 3}}}) {
        std::vector<Row> rows;
        std::string error;
        EXPECT_FALSE(ReadReport(document, "p", rows, error)) << document.dump();
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(rows.empty());
    }
}

// The decimals shrink as the integer part grows: 4312 ns is 4.31 us, 12.04 ms is 12.0 ms, and 812
// ns has none.
TEST(BenchTable, DurationsKeepThreeSignificantDigits) {
    const std::vector<std::pair<double, std::string>> cases = {
        {0.5, "0.50 ns"},     {812.0, "812 ns"}, {4312.0, "4.31 us"},
        {12.04e6, "12.0 ms"}, {1.2e9, "1.20 s"}, {999.4, "999 ns"},
    };
    for (const auto& [ns, text] : cases) EXPECT_EQ(FormatDuration(ns), text) << ns;
}

TEST(BenchTable, MarksEachGoalMetOrNot) {
    Row met{"p/BM_A", 10.0, "bare", 9.0, 1.11, 1.3, ""};
    Row missed{"p/BM_B", 20.0, "bare", 10.0, 2.0, 1.5, ""};
    Row plain{"p/BM_C", 5.0, "", std::nullopt, std::nullopt, std::nullopt, ""};
    Row failed{"p/BM_D", std::nullopt, "", std::nullopt, std::nullopt, std::nullopt, "skipped"};
    const std::string table = FormatTable({met, missed, plain, failed});
    // Gives the text from the path to the end of its line; an unknown path gives an empty string,
    // on which the searches below fail.
    const auto lineOf = [&table](const std::string& path) {
        const auto start = table.find(path);
        return start == std::string::npos ? std::string()
                                          : table.substr(start, table.find('\n', start) - start);
    };
    EXPECT_TRUE(table.starts_with("path"));
    EXPECT_NE(lineOf("p/BM_A").find("bare 9.00 ns"), std::string::npos);
    EXPECT_TRUE(lineOf("p/BM_A").ends_with("1.11  <= 1.30 met"));
    EXPECT_TRUE(lineOf("p/BM_B").ends_with("2.00  <= 1.50 NOT met"));
    EXPECT_NE(lineOf("p/BM_C").find("none"), std::string::npos);
    EXPECT_NE(lineOf("p/BM_D").find("skipped"), std::string::npos);
}

}  // namespace
