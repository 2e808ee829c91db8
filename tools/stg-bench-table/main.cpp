// stg-bench-table REPORT.json...: prints one table over the JSON reports of benchmark programs
// (BenchTable.h). Each report's program is named after its file ("engine_jni_bench.json").
// Exit status 1 when a report cannot be read; a benchmark that missed its goal is shown, not
// turned into a failure, since speed depends on the machine.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/stg-bench-table/BenchTable.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: stg-bench-table REPORT.json...\n");
        return 2;
    }
    std::vector<stg::benchtable::Row> rows;
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        const std::filesystem::path file = argv[i];
        std::ifstream in(file, std::ios::binary);
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const nlohmann::json report = stg::benchtable::ParseReport(text);
        std::string error;
        if (!in || report.is_discarded()) {
            error = "cannot be read as JSON";
        } else if (stg::benchtable::ReadReport(report, file.stem().string(), rows, error)) {
            continue;
        }
        std::fprintf(stderr, "stg-bench-table: %s: %s\n", file.string().c_str(), error.c_str());
        status = 1;
    }
    std::fputs(stg::benchtable::FormatTable(rows).c_str(), stdout);
    return status;
}
