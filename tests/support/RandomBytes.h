#pragma once
// Reproducible test content: the same size and seed give the same bytes.

#include <cstddef>
#include <random>
#include <string>

namespace stg_test {

inline std::string RandomBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string out(size, '\0');
    for (char& c : out) c = static_cast<char>(random() & 0xff);
    return out;
}

}  // namespace stg_test
