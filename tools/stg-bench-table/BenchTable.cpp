/*
 * Turns the text of a benchmark report into rows and the rows into an aligned text table.
 * ParseReport makes the text valid JSON, ReadReport picks one entry per benchmark and has RowOf
 * convert it, and FormatTable lays out the rows of all reports together. Times are held in
 * nanoseconds until FormatDuration picks a unit. A value that is missing or null stays an empty
 * optional throughout and ends up as a dash or is left out, not as a zero.
 */
#include "tools/stg-bench-table/BenchTable.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>

namespace stg::benchtable {
namespace {

using Json = nlohmann::json;

// A null, which is what ParseReport makes of NaN and Infinity, is no number and so reads the same
// as a missing key.
std::optional<double> NumberAt(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    if (it == entry.end() || !it->is_number()) return std::nullopt;
    return it->get<double>();
}

std::string TextAt(const Json& entry, const char* key) {
    const auto it = entry.find(key);
    return it != entry.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// An unknown or empty unit gives no factor, and RowOf then leaves the time out instead of showing
// it at a wrong scale.
std::optional<double> NanosecondsPer(std::string_view unit) {
    if (unit == "ns") return 1.0;
    if (unit == "us") return 1e3;
    if (unit == "ms") return 1e6;
    if (unit == "s") return 1e9;
    return std::nullopt;
}

// Sorts an entry into one of three shapes, tested in this order: failed, compared with a baseline
// (it has a ratio), or timed alone. Only the last reads real_time, so 4.31 with the unit "us"
// becomes 4310 ns.
Row RowOf(const Json& entry, std::string path) {
    Row row;
    row.path = std::move(path);
    if (entry.value("error_occurred", false)) {
        row.error = TextAt(entry, "error_message");
        // FormatTable knows a failed row by its non-empty error, so a missing message needs a
        // substitute.
        if (row.error.empty()) row.error = "failed";
        return row;
    }
    row.ratio = NumberAt(entry, "ratio");
    if (row.ratio) {
        row.projectNs = NumberAt(entry, "project_ns");
        row.baselineNs = NumberAt(entry, "baseline_ns");
        row.goal = NumberAt(entry, "goal");
        row.baseline = TextAt(entry, "label");
        if (row.baseline.starts_with("vs ")) row.baseline.erase(0, 3);
        if (row.baseline.empty()) row.baseline = "baseline";
        return row;
    }
    const std::optional<double> time = NumberAt(entry, "real_time");
    const std::optional<double> scale = NanosecondsPer(TextAt(entry, "time_unit"));
    if (time && scale) row.projectNs = *time * *scale;
    return row;
}

// The benchmark's name without the pieces that only say how it was run ("/repeats:5",
// "/manual_time").
std::string BaseName(const std::string& name) {
    // Splits at each slash and joins the kept pieces again: "Push/64/repeats:5/manual_time"
    // becomes "Push/64".
    std::string base;
    std::size_t start = 0;
    while (start <= name.size()) {
        std::size_t end = name.find('/', start);
        if (end == std::string::npos) end = name.size();
        const std::string_view piece(name.data() + start, end - start);
        if (!piece.starts_with("repeats:") && piece != "manual_time" && piece != "real_time") {
            if (!base.empty()) base += '/';
            base += piece;
        }
        start = end + 1;
    }
    return base;
}

std::string Fixed(double value, int decimals) {
    char text[64];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

std::string Pad(const std::string& text, std::size_t width, bool right) {
    if (text.size() >= width) return text;
    const std::string fill(width - text.size(), ' ');
    return right ? fill + text : text + fill;
}

}  // namespace

// Copies the text character by character and replaces the bare number words by null, but only
// outside strings, so that a benchmark name containing "inf" or "nan" stays whole.
Json ParseReport(std::string_view text) {
    std::string cleaned;
    cleaned.reserve(text.size());
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            cleaned.push_back(c);
            // An escaped character is copied along with its backslash; otherwise the quote in \"
            // would be taken for the end of the string.
            if (c == '\\' && i + 1 < text.size()) {
                cleaned.push_back(text[++i]);
            } else if (c == '"') {
                inString = false;
            }
            continue;
        }
        if (c == '"') inString = true;
        std::size_t skip = 0;
        // The signed forms match at the minus sign, so "-nan" becomes "null" and not "-null".
        for (const std::string_view word :
             {"-Infinity", "Infinity", "-NaN", "NaN", "-nan", "nan", "-inf", "inf"}) {
            if (text.substr(i).starts_with(word)) {
                skip = word.size();
                break;
            }
        }
        if (skip > 0) {
            cleaned += "null";
            // The loop adds the last step itself: for "NaN", i moves by 2 here and by 1 there.
            i += skip - 1;
        } else {
            cleaned.push_back(c);
        }
    }
    return Json::parse(cleaned, nullptr, false);
}

bool ReadReport(const Json& report, std::string_view program, std::vector<Row>& rows,
                std::string& error) {
    // On a value that is not an object, such as a discarded one, find gives end(), and the test
    // below stops before it dereferences the iterator.
    const auto list = report.find("benchmarks");
    if (!report.is_object() || list == report.end() || !list->is_array()) {
        error = "not a benchmark report: no \"benchmarks\" list";
        return false;
    }
    // Per benchmark: its median over the repetitions, else its first run.
    std::vector<std::string> order;
    // Points into the report, which outlives this call. A null means that so far only aggregates
    // other than the median were seen under the name; if that stays so, the benchmark gets no row.
    std::map<std::string, const Json*> chosen;
    for (const Json& entry : *list) {
        if (!entry.is_object()) continue;
        // The run name is the same for the repetitions and their aggregates, whereas "name"
        // carries a suffix such as "_median" on an aggregate.
        std::string name = TextAt(entry, "run_name");
        if (name.empty()) name = TextAt(entry, "name");
        name = BaseName(name);
        const bool median =
            TextAt(entry, "run_type") == "aggregate" && TextAt(entry, "aggregate_name") == "median";
        const bool single = TextAt(entry, "run_type") != "aggregate";
        auto [it, added] = chosen.try_emplace(name, nullptr);
        if (added) order.push_back(name);
        // A median replaces whatever is there, while a single run only fills an empty place. The
        // result is the same whether the median comes before or after the runs.
        if (median || (single && it->second == nullptr)) it->second = &entry;
    }
    // Walks the order list because the map would sort the benchmarks by name. Rows are appended,
    // so those of earlier reports stay.
    for (const std::string& name : order) {
        if (const Json* entry = chosen[name]) {
            rows.push_back(RowOf(*entry, std::string(program) + "/" + name));
        }
    }
    return true;
}

std::string FormatDuration(double ns) {
    struct Unit {
        const char* name;
        double ns;
    };
    // Largest unit first: the first one that gives at least 1 is taken, and ns takes all that is
    // left. 4310 ns is 0.00431 ms but 4.31 us, so it prints as "4.31 us".
    static constexpr Unit kUnits[] = {{"s", 1e9}, {"ms", 1e6}, {"us", 1e3}, {"ns", 1.0}};
    for (const Unit& unit : kUnits) {
        const double value = ns / unit.ns;
        if (std::fabs(value) >= 1.0 || unit.ns == 1.0) {
            const int decimals = std::fabs(value) >= 100.0 ? 0 : std::fabs(value) >= 10.0 ? 1 : 2;
            return Fixed(value, decimals) + " " + unit.name;
        }
    }
    return Fixed(ns, 2) + " ns";
}

std::string FormatTable(const std::vector<Row>& rows) {
    const std::vector<std::string> heading = {"path", "project", "baseline", "ratio", "goal"};
    std::vector<std::vector<std::string>> cells;
    for (const Row& row : rows) {
        std::vector<std::string> line(heading.size());
        line[0] = row.path;
        if (!row.error.empty()) {
            line[1] = "-";
            line[2] = row.error;
            line[3] = "-";
            line[4] = "-";
            cells.push_back(std::move(line));
            continue;
        }
        line[1] = row.projectNs ? FormatDuration(*row.projectNs) : "-";
        if (row.ratio) {
            line[2] = row.baseline;
            if (row.baselineNs) line[2] += " " + FormatDuration(*row.baselineNs);
            line[3] = Fixed(*row.ratio, 2);
        } else {
            line[2] = "none";
            line[3] = "-";
        }
        // The goal is an upper limit that may be reached: ratio 1.5 against goal 1.5 is met. The
        // unrounded values are compared, so a ratio of 1.504 shows as 1.50 and still does not meet
        // it.
        if (row.goal && row.ratio) {
            line[4] = "<= " + Fixed(*row.goal, 2) + (*row.ratio <= *row.goal ? " met" : " NOT met");
        } else {
            line[4] = "-";
        }
        cells.push_back(std::move(line));
    }
    // Measured over the heading and all finished rows, which is why every cell is built before the
    // first line is formatted.
    std::vector<std::size_t> widths(heading.size());
    for (std::size_t c = 0; c < heading.size(); ++c) {
        widths[c] = heading[c].size();
        for (const auto& line : cells) widths[c] = std::max(widths[c], line[c].size());
    }
    // Times and ratios line up on the right; names and goals on the left.
    const auto format = [&widths](const std::vector<std::string>& line) {
        std::string text;
        for (std::size_t c = 0; c < line.size(); ++c) {
            if (c > 0) text += "  ";
            const bool right = c == 1 || c == 3;
            // The last column is not padded, so lines have no trailing blanks.
            text += c + 1 == line.size() ? line[c] : Pad(line[c], widths[c], right);
        }
        return text + "\n";
    };
    std::string table = format(heading);
    for (const auto& line : cells) table += format(line);
    return table;
}

}  // namespace stg::benchtable
