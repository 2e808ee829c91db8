#pragma once
// A binary-heap priority queue with a membership set. Main thread only.
//
// The comparer answers like a three-way compare: Compare(x, y) > 0 means x ranks higher, so the
// default comparer (by operator<) pops the largest item first. Items of equal rank never pass
// each other on the way up. Contains() answers from a set, not a count: an item pushed twice and
// popped once is no longer "contained" while its copy is still queued. T needs std::hash and
// operator== for that set.
//
// The set is flat (open addressing, detail::FlatSet), so a push or a pop adds one probe of it to
// the heap's work instead of a node allocation, and a pop's probe is fetched while the heap is
// sifted.

#include "engine/core/Log.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace LumoFramework {

namespace detail {

// Room for a large table: from 2 MiB on, aligned to 2 MiB and offered to the kernel for huge
// pages (where it has them), since the random probes of a large table otherwise miss the address
// translation cache at almost every step; smaller tables come from the ordinary heap.
void* AllocateTable(std::size_t bytes);
void FreeTable(void* table) noexcept;

template <class T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <class U>
    TableAllocator(const TableAllocator<U>&) noexcept {}
    T* allocate(std::size_t count) { return static_cast<T*>(AllocateTable(count * sizeof(T))); }
    void deallocate(T* table, std::size_t) noexcept { FreeTable(table); }
    template <class U>
    bool operator==(const TableAllocator<U>&) const noexcept {
        return true;
    }
};

// A set of T in two flat arrays: a control byte per slot (empty, deleted, or 7 bits of the item's
// hash) and the items. Probing is linear from a multiplicative hash and reads the control bytes,
// which are small enough to stay in cache; an item is compared only where its 7 bits match. A
// removal leaves a deleted mark that later inserts reuse, so it reads nothing beyond the item's
// own slot. The table is kept at most half used (items and deleted marks), so probes stay short.
// Prefetch() asks for an item's slot early, for a caller that has other work to do meanwhile.
template <class T>
class FlatSet {
public:
    bool contains(const T& v) const { return Find(Hash(v), v) != kNone; }

    void insert(const T& v) {
        if (2 * (m_count + m_deleted + 1) > m_values.size()) Grow();
        const std::uint64_t h = Hash(v);
        const std::uint8_t tag = Tag(h);
        std::size_t free = kNone;
        std::size_t i = Home(h);
        for (;; i = (i + 1) & m_mask) {
            const std::uint8_t control = m_control[i];
            if (control == kEmpty) break;
            if (control == kDeleted) {
                if (free == kNone) free = i;
            } else if (control == tag && m_values[i] == v) {
                return;
            }
        }
        if (free != kNone) {
            i = free;
            --m_deleted;
        }
        m_control[i] = tag;
        m_values[i] = v;
        ++m_count;
    }

    void erase(const T& v) {
        const std::size_t i = Find(Hash(v), v);
        if (i == kNone) return;
        // A slot followed by an empty one ends every probe that reaches it, so it may be empty
        // too; otherwise a later item may have been probed past it.
        m_control[i] = m_control[(i + 1) & m_mask] == kEmpty ? kEmpty : kDeleted;
        if (m_control[i] == kDeleted) ++m_deleted;
        m_values[i] = T();
        --m_count;
    }

    void clear() {
        if (m_count == 0 && m_deleted == 0) return;
        std::fill(m_control.begin(), m_control.end(), kEmpty);
        std::fill(m_values.begin(), m_values.end(), T());
        m_count = 0;
        m_deleted = 0;
    }

    // Asks for the cache lines where `v` would be probed first.
    void Prefetch(const T& v) const {
        if (m_values.empty()) return;
        const std::size_t i = Home(Hash(v));
        __builtin_prefetch(&m_control[i]);
        __builtin_prefetch(&m_values[i]);
    }

private:
    static constexpr std::uint8_t kEmpty = 0x80;
    static constexpr std::uint8_t kDeleted = 0xFE;
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    // Fibonacci hashing: the product spreads std::hash's (often identity) values; its top bits
    // pick the home slot and the 7 bits below them are the tag.
    static std::uint64_t Hash(const T& v) {
        return static_cast<std::uint64_t>(std::hash<T>{}(v)) * 0x9E3779B97F4A7C15ull;
    }
    std::size_t Home(std::uint64_t h) const { return static_cast<std::size_t>(h >> m_shift); }
    std::uint8_t Tag(std::uint64_t h) const {
        return static_cast<std::uint8_t>((h >> (m_shift - 7)) & 0x7F);
    }

    std::size_t Find(std::uint64_t h, const T& v) const {
        if (m_count == 0) return kNone;
        const std::uint8_t tag = Tag(h);
        for (std::size_t i = Home(h);; i = (i + 1) & m_mask) {
            const std::uint8_t control = m_control[i];
            if (control == kEmpty) return kNone;
            if (control == tag && m_values[i] == v) return i;
        }
    }

    // Doubles the table, or rebuilds it at its size when deleted marks fill half of what is used.
    void Grow() {
        const std::size_t size =
            m_values.empty() ? 16 : (m_deleted > m_count ? m_values.size() : 2 * m_values.size());
        std::vector<std::uint8_t, TableAllocator<std::uint8_t>> control(size, kEmpty);
        std::vector<T, TableAllocator<T>> values(size);
        std::swap(control, m_control);
        std::swap(values, m_values);
        m_mask = size - 1;
        m_shift = 64 - static_cast<int>(std::bit_width(m_mask));
        m_count = 0;
        m_deleted = 0;
        for (std::size_t i = 0; i < values.size(); ++i) {
            if (control[i] < kEmpty) Place(std::move(values[i]));
        }
    }

    // Puts an item known to be absent into a table without deleted marks.
    void Place(T v) {
        const std::uint64_t h = Hash(v);
        std::size_t i = Home(h);
        while (m_control[i] != kEmpty) i = (i + 1) & m_mask;
        m_control[i] = Tag(h);
        m_values[i] = std::move(v);
        ++m_count;
    }

    std::vector<std::uint8_t, TableAllocator<std::uint8_t>> m_control;
    std::vector<T, TableAllocator<T>> m_values;
    std::size_t m_mask = 0;
    int m_shift = 64;
    std::size_t m_count = 0;
    std::size_t m_deleted = 0;
};

}  // namespace detail

// Top() or Pop() on an empty queue.
class PriorityQueueEmptyError : public std::logic_error {
public:
    PriorityQueueEmptyError() : std::logic_error("The PriorityQueue is empty.") {}
};

template <class T>
struct DefaultComparer {
    int operator()(const T& x, const T& y) const {
        return static_cast<int>(y < x) - static_cast<int>(x < y);
    }
};

template <class T, class Comparer = DefaultComparer<T>>
class PriorityQueue {
public:
    static constexpr int32_t kDefaultCapacity = 16;

    // Walks the first Count array entries in array order (not priority order).
    class Enumerator {
    public:
        bool MoveNext() { return ++index < count; }
        const T& Current() const { return (*heap)[static_cast<std::size_t>(index)]; }

    private:
        friend class PriorityQueue;
        Enumerator(const std::vector<T>& items, int32_t itemCount)
            : heap(&items), count(itemCount) {}

        const std::vector<T>* heap;
        int32_t count;
        int32_t index = -1;
    };

    PriorityQueue() : PriorityQueue(kDefaultCapacity, Comparer()) {}
    explicit PriorityQueue(int32_t capacity) : PriorityQueue(capacity, Comparer()) {}
    explicit PriorityQueue(Comparer comparer)
        : PriorityQueue(kDefaultCapacity, std::move(comparer)) {}
    // A capacity of 0 is allowed (the first Push makes room for one); a negative one is logged
    // and taken as 0.
    PriorityQueue(int32_t capacity, Comparer comparer) : comparer(std::move(comparer)) {
        if (capacity < 0) {
            engine::Log::Error("PriorityQueue: capacity " + std::to_string(capacity) +
                               " is below 0; 0 is used");
            capacity = 0;
        }
        heap.resize(static_cast<std::size_t>(capacity));
    }

    int32_t Count() const { return m_count; }
    // Clamped to the array, so that no later operation can reach past it.
    void SetCount(int32_t count) { m_count = std::clamp(count, 0, Capacity()); }
    int32_t Capacity() const { return static_cast<int32_t>(heap.size()); }

    // The array entry at `index`, not checked against Count; outside the array: std::out_of_range.
    const T& operator[](int32_t index) const { return heap.at(static_cast<std::size_t>(index)); }

    bool Contains(const T& v) const { return fastFinder.contains(v); }

    void Push(T v) {
        if (m_count == Capacity()) heap.resize(static_cast<std::size_t>(std::max(1, 2 * m_count)));
        fastFinder.insert(v);
        const int32_t at = m_count++;
        heap[static_cast<std::size_t>(at)] = std::move(v);
        SiftUp(at);
    }

    T Pop() {
        if (m_count == 0) throw PriorityQueueEmptyError();
        T top = std::move(heap[0]);
        fastFinder.Prefetch(top);  // fetched while the heap is sifted
        --m_count;
        if (m_count > 0) {
            heap[0] = std::move(heap[static_cast<std::size_t>(m_count)]);
            SiftDown(0);
        }
        fastFinder.erase(top);
        return top;
    }

    const T& Top() const {
        if (m_count == 0) throw PriorityQueueEmptyError();
        return heap[0];
    }

    // Empties the queue; the array keeps its entries.
    void Clear() {
        m_count = 0;
        fastFinder.clear();
    }

    Enumerator GetEnumerator() const { return Enumerator(heap, m_count); }
    // The same walk for range-for.
    const T* begin() const { return heap.data(); }
    const T* end() const { return heap.data() + m_count; }

private:
    // Index 0 has the single child 1; every n >= 1 has the children 2n and 2n + 1.
    void SiftUp(int32_t n) {
        T item = std::move(At(n));
        while (n > 0) {
            const int32_t parent = n / 2;
            if (comparer(item, At(parent)) <= 0) break;
            At(n) = std::move(At(parent));
            n = parent;
        }
        At(n) = std::move(item);
    }

    void SiftDown(int32_t n) {
        T item = std::move(At(n));
        int32_t child = n * 2;
        if (n == 0) {
            // The first "child" of 0 is the emptied slot 0 itself, so only child 1 can move up.
            if (m_count < 2 || comparer(At(1), item) <= 0 || comparer(item, At(1)) >= 0) {
                At(0) = std::move(item);
                return;
            }
            At(0) = std::move(At(1));
            n = 1;
            child = 2;
        }
        for (; child < m_count; n = child, child *= 2) {
            // The second child when it ranks higher (ties go to the first), chosen without a
            // jump: which one wins is a coin toss for a branch predictor.
            if (child + 1 < m_count) {
                child += static_cast<int32_t>(comparer(At(child + 1), At(child)) > 0);
            }
            if (comparer(item, At(child)) >= 0) break;
            At(n) = std::move(At(child));
        }
        At(n) = std::move(item);
    }

    T& At(int32_t index) { return heap[static_cast<std::size_t>(index)]; }

    Comparer comparer;
    std::vector<T> heap;
    detail::FlatSet<T> fastFinder;
    int32_t m_count = 0;
};

}  // namespace LumoFramework
