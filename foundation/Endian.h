/*
 * Swaps bytes by shifts and masks, independent of the host's byte order; the 64-bit form builds on
 * the 32-bit one.
 */
#pragma once
// Byte-order reversal of unsigned integers.

#include <cstdint>

namespace LumoFramework {

class Endian {
public:
    Endian() = delete;

    static constexpr uint16_t ReverseBytes(uint16_t value) {
        // The shift is done in int, so the cast must drop the high bits: 0x1234 gives 0x123412,
        // then 0x3412.
        return static_cast<uint16_t>((value >> 8) | (value << 8));
    }
    static constexpr uint32_t ReverseBytes(uint32_t value) {
        return (value >> 24) | ((value >> 8) & 0x0000FF00u) | ((value << 8) & 0x00FF0000u) |
               (value << 24);
    }
    static constexpr uint64_t ReverseBytes(uint64_t value) {
        // The reversed low half becomes the high half: 0x0102030405060708 gives
        // 0x0807060504030201.
        return (static_cast<uint64_t>(ReverseBytes(static_cast<uint32_t>(value))) << 32) |
               ReverseBytes(static_cast<uint32_t>(value >> 32));
    }
};

}  // namespace LumoFramework
