/*
 * Counts up from 1, leaving 0 to delegates without an id.
 */
#include "engine/core/Delegate.h"

#include <atomic>

namespace engine::detail {

std::uint64_t NextDelegateId() noexcept {
    static std::atomic<std::uint64_t> last{0};
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

}  // namespace engine::detail
