#include "foundation/CollectionHelpers.h"

namespace LumoFramework::detail {

std::mt19937& ShuffleRandom() {
    // One per thread, so that no two threads share its state.
    thread_local std::mt19937 random{std::random_device{}()};
    return random;
}

}  // namespace LumoFramework::detail
