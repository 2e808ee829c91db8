#pragma once
// Identifiers for the framework's timers and UI objects.

#include <cstdint>

namespace LumoFramework {

class IDHelper {
public:
    IDHelper() = delete;

    // A new random 128-bit GUID folded to 32 bits (the XOR of its four little-endian 32-bit
    // words). Callers take 0 as "no identifier"; the result can be 0, and can repeat, both
    // rarely. Safe from any thread.
    static std::int32_t GetGuid();
};

}  // namespace LumoFramework
