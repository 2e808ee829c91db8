// Writes a hot-update metadata file (engine/hotload/Metadata.h) for the sample package:
//
//     sample_write_metadata <output file> <module name> <payload file>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <vector>

#include "engine/hotload/Metadata.h"

int main(int argc, char** argv) {
    // The program name counts as an argument, so three operands make four. Wrong usage exits with
    // 2, later failures with 1.
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s <output file> <module name> <payload file>\n", argv[0]);
        return 2;
    }
    std::ifstream in(argv[3], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[3]);
        return 1;
    }
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::vector<std::uint8_t> payload((std::istreambuf_iterator<char>(in)),
                                            std::istreambuf_iterator<char>());
    const std::vector<std::uint8_t> file = engine::hotload::WriteMetadata(argv[2], payload);
    // Leaves before the output is opened, so an existing file isn't truncated when there is
    // nothing to write.
    if (file.empty()) return 1;
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(file.data()),
              static_cast<std::streamsize>(file.size()));
    // Flushing pushes out buffered bytes, so a failed open or write shows here and not after a 0
    // exit.
    if (!out.flush()) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
