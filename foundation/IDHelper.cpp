#include "foundation/IDHelper.h"

#include <array>
#include <random>

namespace LumoFramework {

namespace {

// 16 random bytes with the marks of a random (version 4, RFC 4122 variant) GUID.
std::array<std::uint8_t, 16> NewGuidBytes() {
    // One generator per thread, seeded from the system's entropy source.
    thread_local std::mt19937_64 generator = [] {
        std::random_device device;
        std::seed_seq seed{device(), device(), device(), device()};
        return std::mt19937_64(seed);
    }();
    std::array<std::uint8_t, 16> bytes{};
    for (std::size_t i = 0; i < bytes.size(); i += 8) {
        std::uint64_t word = generator();
        for (std::size_t j = 0; j < 8; ++j)
            bytes[i + j] = static_cast<std::uint8_t>(word >> (8 * j));
    }
    bytes[7] = static_cast<std::uint8_t>((bytes[7] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    return bytes;
}

}  // namespace

std::int32_t IDHelper::GetGuid() {
    const std::array<std::uint8_t, 16> bytes = NewGuidBytes();
    std::uint32_t folded = 0;
    for (std::size_t word = 0; word < 4; ++word) {
        std::uint32_t value = 0;
        for (std::size_t j = 0; j < 4; ++j) value |= std::uint32_t{bytes[word * 4 + j]} << (8 * j);
        folded ^= value;
    }
    return static_cast<std::int32_t>(folded);
}

}  // namespace LumoFramework
