#pragma once
// Internal: the drawing of the panel manager's input block codes.

#include <cstdint>
#include <unordered_set>

namespace LumoFramework::detail {

// A code drawn from `draw` that is neither 0 (which releases nothing) nor one that `held` holds
// (its return would lift the other holder's block): draws again until one fits.
template <class Draw>
std::int32_t DrawBlockCode(const std::unordered_set<std::int32_t>& held, Draw&& draw) {
    std::int32_t code = 0;
    do {
        code = draw();
    } while (code == 0 || held.contains(code));
    return code;
}

}  // namespace LumoFramework::detail
