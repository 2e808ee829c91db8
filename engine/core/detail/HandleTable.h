#pragma once
// Internal: a table of slots with generations, the ground of every weak handle in the engine
// (objects for `Ref<T>`, listener lists for `Connection`).
//
// Fixed-size chunks that are never moved or freed, so that a handle resolves without a lock, even
// from another thread and even during static destruction. A slot's generation is odd while
// something lives in it and even while it is free, so a handle to what has gone reads as none.

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace engine::detail {

// `Handle` is an aggregate of `std::uint32_t index, generation`; index 0 is never handed out, so
// a default handle names nothing.
template <class T, class Handle>
class HandleTable {
public:
    // A handle for `item`, or the default handle when the table is full.
    Handle Acquire(T* item) {
        std::lock_guard lock(m_mutex);
        std::uint32_t index;
        if (!m_freeSlots.empty()) {
            index = m_freeSlots.back();
            m_freeSlots.pop_back();
        } else {
            if (m_used >= kChunkSize * kMaxChunks) return {};
            index = m_used++;
            auto& chunk = m_chunks[index >> kChunkBits];
            if (chunk.load(std::memory_order_relaxed) == nullptr) {
                chunk.store(new Slot[kChunkSize], std::memory_order_release);
            }
        }
        Slot& slot = SlotAt(index);
        slot.item.store(item, std::memory_order_relaxed);
        const std::uint32_t generation = slot.generation.load(std::memory_order_relaxed) + 1;
        slot.generation.store(generation, std::memory_order_release);
        return {index, generation};
    }

    void Release(Handle handle) {
        if (handle.index == 0) return;
        std::lock_guard lock(m_mutex);
        Slot& slot = SlotAt(handle.index);
        slot.generation.store(handle.generation + 1, std::memory_order_release);
        slot.item.store(nullptr, std::memory_order_relaxed);
        m_freeSlots.push_back(handle.index);
    }

    // What `handle` names, or none once it was released. An index into a chunk and one compare.
    T* Resolve(Handle handle) const noexcept {
        if (handle.index == 0) return nullptr;
        const std::uint32_t chunkIndex = handle.index >> kChunkBits;
        if (chunkIndex >= kMaxChunks) return nullptr;
        Slot* chunk = m_chunks[chunkIndex].load(std::memory_order_acquire);
        if (chunk == nullptr) return nullptr;
        Slot& slot = chunk[handle.index & (kChunkSize - 1)];
        if (slot.generation.load(std::memory_order_acquire) != handle.generation) return nullptr;
        return slot.item.load(std::memory_order_relaxed);
    }

private:
    static constexpr std::uint32_t kChunkBits = 12;
    static constexpr std::uint32_t kChunkSize = 1u << kChunkBits;
    static constexpr std::uint32_t kMaxChunks = 1u << 12;

    struct Slot {
        std::atomic<std::uint32_t> generation{0};
        std::atomic<T*> item{nullptr};
    };

    Slot& SlotAt(std::uint32_t index) const {
        return m_chunks[index >> kChunkBits].load(
            std::memory_order_acquire)[index & (kChunkSize - 1)];
    }

    std::mutex m_mutex;
    std::array<std::atomic<Slot*>, kMaxChunks> m_chunks{};
    std::uint32_t m_used = 1;  // slot 0 stays empty
    std::vector<std::uint32_t> m_freeSlots;
};

}  // namespace engine::detail
