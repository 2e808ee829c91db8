#pragma once
// Shared pieces of the hot-update runtime tests: the built test modules and a fresh runtime and
// player per test.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "engine/core/Player.h"
#include "engine/hotload/Runtime.h"

namespace hotloadtest {

using Bytes = std::vector<std::uint8_t>;

inline Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "missing test file " << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A test module's bytes by variant ("alpha", "clash"; tests/engine/hotload/CMakeLists.txt).
inline Bytes ModuleBytes(const std::string& variant) {
    return ReadFile(std::string(HOTLOAD_TEST_MODULE_DIR) + "/" + variant + ".so");
}

class RuntimeTest : public ::testing::Test {
protected:
    // Declared before the player, so that the player (and every object made from a module's
    // classes) is gone before the runtime takes the classes away.
    engine::hotload::Runtime runtime;
    engine::Player player;
};

}  // namespace hotloadtest
