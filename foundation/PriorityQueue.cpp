/*
 * Hands out raw storage for tables, aligned to 2 MiB or to a cache line depending on size; both
 * paths use std::aligned_alloc, so std::free releases either.
 */
#include "foundation/PriorityQueue.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <new>

namespace LumoFramework::detail {
namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;

}  // namespace

void* AllocateTable(std::size_t bytes) {
    void* table = nullptr;
    if (bytes >= kHugePage) {
        const std::size_t rounded = (bytes + kHugePage - 1) / kHugePage * kHugePage;
        table = std::aligned_alloc(kHugePage, rounded);
        // Only advice: without huge pages the table works the same.
        if (table != nullptr) ::madvise(table, rounded, MADV_HUGEPAGE);
    } else {
        // Rounds up to whole lines, so 65 bytes become 128; the max turns a request for 0 bytes
        // into 64.
        const std::size_t rounded =
            std::max<std::size_t>(kLine, (bytes + kLine - 1) / kLine * kLine);
        table = std::aligned_alloc(kLine, rounded);
    }
    if (table == nullptr) throw std::bad_alloc();
    return table;
}

void FreeTable(void* table) noexcept {
    std::free(table);
}

}  // namespace LumoFramework::detail
